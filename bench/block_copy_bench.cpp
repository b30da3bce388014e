// CopyFile against the system's cp, onto a new file (cp as it is) and onto
// an existing one (cp followed by a sync of the target: CopyFile makes a
// copy that replaces a file reach the disk before it takes the name), for
// files of 1 and 100 MiB in a scratch directory.
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "common/files/block_copy.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace {

using namespace zq;

const platform::TempDir* gDir = nullptr;

std::filesystem::path Scratch(const char* name) { return gDir->path() / name; }

// The source of the given size in MiB, made once.
std::string Source(std::int64_t mebibytes) {
  const std::string name = "SRC" + std::to_string(mebibytes) + ".DAT";
  if (!std::filesystem::exists(Scratch(name.c_str()))) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(mebibytes) << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 >> 2);
    bench::WriteBytes(Scratch(name.c_str()), bytes);
  }
  return name;
}

void Copy(benchmark::State& state, bool existing) {
  const std::string source = Source(state.range(0));
  const std::filesystem::path target = Scratch("TARGET.DAT");
  const std::filesystem::path cpTarget = Scratch("CP.DAT");
  if (existing) {
    common::CopyFile(source, "TARGET.DAT");
    bench::RunProcess({"cp", Scratch(source.c_str()).string(), cpTarget.string()});
  }
  bench::PairedTimer timer;
  for (auto _ : state) {
    if (!existing) {
      std::filesystem::remove(target);
      std::filesystem::remove(cpTarget);
    }
    int status = 0;
    timer.Subject(state, [&] { status = common::CopyFile(source, "TARGET.DAT"); });
    if (status != common::copy_status::kCopied) {
      state.SkipWithError(("CopyFile status " + std::to_string(status)).c_str());
      break;
    }
    timer.Baseline([&] {
      status = bench::RunProcess({"cp", Scratch(source.c_str()).string(), cpTarget.string()});
      if (existing) bench::SyncFile(cpTarget);
    });
    if (status != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  timer.Report(state);
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const platform::TempDir dir;
  gDir = &dir;
  platform::Drives().MapDrive('C', dir.path());
  platform::Drives().SetCurrentDrive('C');
  for (const auto& [name, existing] :
       {std::pair{"CopyFile onto a new file vs cp", false},
        std::pair{"CopyFile onto an existing file vs cp + sync", true}}) {
    benchmark::RegisterBenchmark(name,
                                 [existing](benchmark::State& state) { Copy(state, existing); })
        ->ArgName("MiB")
        ->Arg(1)
        ->Arg(100)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
