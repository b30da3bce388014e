// REVLOAD loading a revision disk of many files (300 files of 16 KiB in 19
// revisions, from a plain disk and from a compressed one), against copying
// the same files into the program directory; onto a program directory
// without them (new files, which nothing syncs) and over them as installed
// by the same load before (replaced files, which are synced). The loader's
// own work over the copy is the list update, the sort at the end and, for
// the compressed disk, reading and checking the archives.
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "fixtures/revision_disk_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "platform/archive/archive_extractor.hpp"
#include "platform/dos_path.hpp"
#include "platform/screen.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"
#include "revload/revision_loader.hpp"

namespace {

using namespace zq;
namespace fs = std::filesystem;

constexpr int kFiles = 300;
constexpr std::size_t kFileBytes = 16 << 10;

struct Disks {
  std::vector<fixtures::DiskFile> files;
  std::vector<formats::RevisionRecord> revisions;
};

Disks MakeDisks() {
  Disks d;
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "F" + std::to_string(100000 + i).substr(1) + ".DAT";
    std::vector<std::uint8_t> bytes(kFileBytes);
    for (std::size_t b = 0; b < bytes.size(); ++b)
      bytes[b] = static_cast<std::uint8_t>((b * 31 + i) >> 3);
    d.files.push_back({name, std::move(bytes)});
    names.push_back(name);
    if (names.size() == 16 || i == kFiles - 1) {
      const int n = static_cast<int>(d.revisions.size());
      d.revisions.push_back(
          fixtures::DiskRevision("NY", 7, "GL" + std::to_string(1000 + n), "bench", names));
      names.clear();
    }
  }
  return d;
}

void Load(benchmark::State& state, bool compressed, bool overInstalled) {
  const platform::TempDir dir;
  const fixtures::SampleInstallation sample =
      fixtures::BuildSampleInstallation(dir.path() / "office");
  for (const auto& [name, value] : sample.environment) setenv(name.c_str(), value.c_str(), 1);
  unsetenv("KELVERR");
  platform::Drives() = sample.drives;
  const Disks d = MakeDisks();
  // The plain disk is also where the baseline copies from.
  const fs::path plain = dir.path() / "plain";
  const fs::path packed = dir.path() / "packed";
  fixtures::PlainDisk p;
  p.revisions = d.revisions;
  p.files = d.files;
  fixtures::WritePlainDisk(plain, p);
  if (compressed) {
    fixtures::CompressedDisk c;
    c.revisions = d.revisions;
    c.archives = {{"GL.NY", d.files}};
    fixtures::WriteCompressedDisk(packed, c);
  }
  const fs::path disk = plain;
  platform::Drives().MapDrive('A', compressed ? packed : plain);
  platform::InstallArchiveExtractor();
  const fs::path zq = sample.root / "C" / "ZQ";
  const std::vector<std::uint8_t> list = platform::ReadWholeFile(zq / "ZQREV");
  const fs::path copies = dir.path() / "copies";
  fs::create_directories(copies);
  const auto load = [&] {
    platform::Console console(platform::MakeScriptBackend({}, ""));
    return revload::RunRevisionLoader(console, "C:");
  };
  if (overInstalled && (load() != 0 || !fs::exists(zq / d.files.front().name))) {
    state.SkipWithError("the first REVLOAD did not install the files");
    return;
  }
  bench::PairedTimer timer;
  for (auto _ : state) {
    platform::ReplaceFile(zq / "ZQREV", list);
    if (!overInstalled) {
      for (const fixtures::DiskFile& f : d.files) fs::remove(zq / f.name);
    }
    int status = 0;
    timer.Subject(state, [&] { status = load(); });
    if (status != 0) {
      state.SkipWithError(("REVLOAD status " + std::to_string(status)).c_str());
      break;
    }
    timer.Baseline([&] {
      for (const fixtures::DiskFile& f : d.files) {
        fs::copy_file(disk / f.name, copies / f.name, fs::copy_options::overwrite_existing);
      }
    });
  }
  timer.Report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFiles * kFileBytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const bool compressed : {false, true}) {
    for (const bool overInstalled : {false, true}) {
      const std::string name =
          std::string("REVLOAD of a ") + (compressed ? "compressed" : "plain") + " disk " +
          (overInstalled ? "over its installed files" : "onto new files") + " vs copying its files";
      benchmark::RegisterBenchmark(
          name.c_str(),
          [compressed, overInstalled](benchmark::State& s) { Load(s, compressed, overInstalled); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
