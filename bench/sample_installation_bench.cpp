// Building the sample installation, as many tests do before they start:
// every stored quote with its revision, tables and multipliers, against
// writing the same files, bytes already at hand, into an empty tree. What
// the builder adds is laying the records out and writing each file beside
// its target and renaming it over.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.hpp"
#include "fixtures/sample_installation.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace {

using namespace zq;
namespace fs = std::filesystem;

// Every file of a built sample, by its path below the root.
std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> FilesOf(const fs::path& root) {
  std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files.emplace_back(fs::relative(entry.path(), root), platform::ReadWholeFile(entry.path()));
  }
  return files;
}

void Build(benchmark::State& state, std::size_t quotes) {
  fixtures::SampleOptions options;
  options.quotes.resize(quotes);
  const platform::TempDir dir;
  const auto files = FilesOf(fixtures::BuildSampleInstallation(dir.path() / "model", options).root);
  bench::PairedTimer timer;
  int round = 0;
  for (auto _ : state) {
    const fs::path root = dir.path() / ("sample" + std::to_string(round));
    const fs::path copy = dir.path() / ("copy" + std::to_string(round));
    ++round;
    timer.Subject(state, [&] { fixtures::BuildSampleInstallation(root, options); });
    timer.Baseline([&] {
      for (const auto& [name, bytes] : files) {
        fs::create_directories((copy / name).parent_path());
        bench::WriteBytes(copy / name, bytes);
      }
    });
    fs::remove_all(root);
    fs::remove_all(copy);
  }
  timer.Report(state);
  state.counters["files"] = static_cast<double>(files.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const auto& [name, quotes] :
       {std::pair{"BuildSampleInstallation, the New York quote alone vs writing its files", 1ul},
        std::pair{"BuildSampleInstallation, every stored quote vs writing its files",
                  fixtures::kSampleStoredQuotes.size()}}) {
    benchmark::RegisterBenchmark(name, [quotes](benchmark::State& state) { Build(state, quotes); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
