// Merging an experience-rating generation into its base of 10^6 records
// (both read from their files, the merge in memory) against sorting the
// same base records with the library's sorter into a new file, which the
// update does after every merge. The merge looks up each generation record
// by its key, so it costs time linear in the two files: it must stay well
// below the sort at every size.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "common/files/record_sorter.hpp"
#include "fixtures/experience_rating_fixture.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"
#include "revload/experience_rating.hpp"

namespace {

using namespace zq;
constexpr std::size_t kRecord = 38;
const platform::TempDir* gDir = nullptr;

std::string Digits(std::uint64_t n, std::size_t width) {
  std::string s(width, '0');
  for (std::size_t i = width; i-- > 0; n /= 10) s[i] = static_cast<char>('0' + n % 10);
  return s;
}

const char* kStates[] = {"AL", "CA", "IL", "NJ", "NY", "PA", "TX", "WV"};

// A sorted base of `count` records and a generation of count / 10: half of
// them keys of the base with new data, half new keys.
void WriteFiles(std::size_t count) {
  std::vector<fixtures::ExperienceEntry> base;
  base.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t state = i * 8 / count;
    base.push_back({std::string(kStates[state]) + Digits(i % 100, 2), "KEPT" + Digits(i, 4),
                    Digits(i, 10), "OLD"});
  }
  std::sort(base.begin(), base.end(),
            [](const auto& a, const auto& b) { return a.key + a.kept < b.key + b.kept; });
  std::mt19937_64 random(7);
  std::vector<fixtures::ExperienceEntry> generation;
  for (std::size_t i = 0; i < count / 10; ++i) {
    if (i % 2 == 0) {
      fixtures::ExperienceEntry e = base[random() % count];
      e.data = "NEW";
      generation.push_back(e);
    } else {
      generation.push_back({"HO" + Digits(i % 100, 2), "KEPTNEW", Digits(count + i, 10), "NEW"});
    }
  }
  // A million records are more than the 16-bit index can number.
  platform::ReplaceFile(gDir->path() / "ECWVUX00.REV", fixtures::ExperienceFileBytes(base, false));
  platform::ReplaceFile(gDir->path() / "ECWVUX09.REV",
                        fixtures::ExperienceFileBytes(generation, false));
}

int SortRecords(const std::vector<std::uint8_t>& records) {
  common::RecordSorter sorter;
  common::SortControl control;
  control.recordLength = static_cast<std::int16_t>(kRecord);
  control.keyLength = 10;
  control.allowDuplicates = 1;
  control.sortOperation = 0;
  sorter.Command(control, "ECWVUX00.TMP");
  for (std::size_t at = 0; at + kRecord <= records.size() && control.sortOperation == 0;
       at += kRecord) {
    control.sortOperation = 1;
    sorter.Command(control,
                   std::string_view(reinterpret_cast<const char*>(records.data() + at), kRecord));
  }
  if (control.sortOperation == 0) {
    control.sortOperation = 2;
    sorter.Command(control, "");
  }
  return control.sortOperation;
}

void MergeAgainstSort(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  WriteFiles(count);
  bench::PairedTimer timer;
  const std::vector<std::uint8_t> sameRecords =
      platform::ReadWholeFile(gDir->path() / "ECWVUX00.REV");
  revload::ExperienceMergeCounts counts;
  for (auto _ : state) {
    timer.Subject(state, [&] {
      std::vector<std::uint8_t> base = platform::ReadWholeFile(gDir->path() / "ECWVUX00.REV");
      const std::vector<std::uint8_t> generation =
          platform::ReadWholeFile(gDir->path() / "ECWVUX09.REV");
      counts = revload::MergeExperienceGeneration(base, generation);
      benchmark::DoNotOptimize(base.data());
    });
    std::filesystem::remove(gDir->path() / "ECWVUX00.TMP");
    int status = 0;
    timer.Baseline([&] { status = SortRecords(sameRecords); });
    if (status != 0) {
      state.SkipWithError(("sorter status " + std::to_string(status)).c_str());
      break;
    }
  }
  timer.Report(state);
  state.counters["replaced"] = static_cast<double>(counts.replaced);
  state.counters["appended"] = static_cast<double>(counts.appended);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const platform::TempDir dir;
  gDir = &dir;
  platform::Drives().MapDrive('C', dir.path());
  platform::Drives().SetCurrentDrive('C');
  benchmark::RegisterBenchmark("experience merge vs sorter", MergeAgainstSort)
      ->ArgNames({"base_records"})
      ->Arg(100000)
      ->Arg(1000000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
