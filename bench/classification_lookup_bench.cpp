// The classification lookup on a large classification file (15000 classes,
// a third with two continuation records and a third with one): the lookups
// of a full policy (206 lines) and of every class, each against one
// sequential read of the whole file.
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "fixtures/classification_fixture.hpp"
#include "formats/classification_file.hpp"
#include "glrate/classification_lookup.hpp"
#include "platform/record_file.hpp"
#include "platform/temp_dir.hpp"

namespace {

using namespace zq;

// Builds one classification file in a temporary directory, then times batches of class lookups in
// it. The path travels through gPath, which main sets before any benchmark runs and which points
// at a local of main, so that local must outlive the run. Lookups keeps one open
// ClassificationFile for all its rounds, while its baseline, ReadWholeFile, opens the file anew in
// each round.
constexpr int kClasses = 15000;
// Codes run from 10000 to 24999, whole numbers a float holds exactly, so a computed lookup code
// equals the one main stored.
constexpr float kFirstCode = 10000.0f;
const std::filesystem::path* gPath = nullptr;

void ReadWholeFile() {
  const platform::RecordFile raw = platform::RecordFile::Open(
      *gPath, formats::kClassificationRecordSize, platform::OpenMode::kReadOnly);
  std::vector<std::uint8_t> record(formats::kClassificationRecordSize);
  unsigned sum = 0;
  // Record numbers start at 1, so the last one equals RecordCount().
  for (std::int64_t r = 1; r <= raw.RecordCount(); ++r) {
    raw.Get(r, record);
    // Summing a byte of each record gives DoNotOptimize a result that depends on the reads.
    sum += record[2];
  }
  benchmark::DoNotOptimize(sum);
}

// Lookups of classes 0, step, 2 step, ... below count.
void Lookups(benchmark::State& state, int count, int step) {
  const formats::ClassificationFile file = formats::ClassificationFile::Open(*gPath);
  bench::PairedTimer timer;
  int found = 0;
  for (auto _ : state) {
    timer.Subject(state, [&] {
      for (int i = 0; i < count; ++i) {
        found +=
            glrate::FindClassRecord(file, kFirstCode + static_cast<float>(i * step)).classFound;
      }
    });
    timer.Baseline(ReadWholeFile);
  }
  timer.Report(state);
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const platform::TempDir dir;
  const std::filesystem::path path = dir.path() / "CLASS.TBL";
  gPath = &path;
  std::vector<fixtures::ClassEntry> classes;
  classes.reserve(kClasses);
  for (int i = 0; i < kClasses; ++i) {
    // Class 0 gets 250 characters, class 1 gets 150 and class 2 gets 60, then the pattern repeats.
    const std::size_t length = i % 3 == 0 ? 250 : i % 3 == 1 ? 150 : 60;
    classes.push_back(fixtures::MakeClass(kFirstCode + static_cast<float>(i), 1,
                                          static_cast<std::int16_t>(i % 1000),
                                          std::string(length, static_cast<char>('A' + i % 26))));
  }
  fixtures::WriteClassificationFile(path, classes);
  // Step 71 spreads the lookups over the file: the last is class 205 * 71 = 14555, still below
  // 15000.
  benchmark::RegisterBenchmark("206 lookups (a full policy) vs one read of the file",
                               [](benchmark::State& state) { Lookups(state, 206, 71); })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("15000 lookups (every class) vs one read of the file",
                               [](benchmark::State& state) { Lookups(state, kClasses, 1); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
