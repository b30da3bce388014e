// The run-length expander writing 64 MiB from mixed literal and repeat
// packets onto a new file, against two baselines of the expanded size onto
// a new file: a copy through a user-space buffer (read and write of the
// same bytes) and the system's cp.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "fixtures/run_length_fixture.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"
#include "revload/run_length.hpp"

namespace {

using namespace zq;

constexpr std::size_t kExpandedBytes = 64u << 20;
const platform::TempDir* gDir = nullptr;
double gPackedMiB = 0;

std::filesystem::path Scratch(const char* name) { return gDir->path() / name; }

// Rate tables: stretches of blanks and zeros between varied numbers.
void MakeFiles() {
  std::vector<std::uint8_t> data(kExpandedBytes);
  for (std::size_t i = 0; i < kExpandedBytes; ++i) {
    const std::size_t phase = (i / 48) % 4;
    data[i] = phase == 0   ? ' '
              : phase == 1 ? 0
                           : static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  }
  bench::WriteBytes(Scratch("EXPANDED.DAT"), data);
  const std::vector<std::uint8_t> packed = fixtures::EncodeRunLength(data);
  bench::WriteBytes(Scratch("PACKED.DAT"), packed);
  gPackedMiB = static_cast<double>(packed.size()) / (1 << 20);
}

// A copy through a buffer of cp's size, as a program without the kernel's
// copy would make it.
bool UserSpaceCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  std::vector<char> buffer(128 * 1024);
  bool ok = in >= 0 && out >= 0;
  while (ok) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = ::write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
  }
  if (in >= 0) ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  return ok;
}

void Expand(benchmark::State& state, bool againstCp) {
  const std::filesystem::path copy = Scratch("COPY.DAT");
  bench::PairedTimer timer;
  for (auto _ : state) {
    std::filesystem::remove(Scratch("OUT.DAT"));
    std::filesystem::remove(copy);
    int status = 0;
    timer.Subject(state, [&] { status = revload::ExpandRunLengthFile("PACKED.DAT", "OUT.DAT"); });
    if (status != revload::expand_status::kExpanded) {
      state.SkipWithError(("expander status " + std::to_string(status)).c_str());
      break;
    }
    bool ok = true;
    timer.Baseline([&] {
      ok = againstCp
               ? bench::RunProcess({"cp", Scratch("EXPANDED.DAT").string(), copy.string()}) == 0
               : UserSpaceCopy(Scratch("EXPANDED.DAT"), copy);
    });
    if (!ok) {
      state.SkipWithError("the baseline's copy failed");
      break;
    }
  }
  timer.Report(state);
  // The expander's bytes a second over its baseline's.
  state.counters["throughput_ratio"] = timer.Ratio() > 0 ? 1 / timer.Ratio() : 0;
  state.counters["packed_MiB"] = gPackedMiB;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kExpandedBytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const platform::TempDir dir;
  gDir = &dir;
  platform::Drives().MapDrive('C', dir.path());
  platform::Drives().SetCurrentDrive('C');
  MakeFiles();
  for (const auto& [name, againstCp] : {std::pair{"expand 64 MiB vs user-space copy", false},
                                        std::pair{"expand 64 MiB vs cp", true}}) {
    benchmark::RegisterBenchmark(name,
                                 [againstCp](benchmark::State& state) { Expand(state, againstCp); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
