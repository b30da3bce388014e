// The multiplier program's sorts against the library's sorter on the same
// records: the index's entries in memory (10^5 entries, more than record
// numbers reach, so only the ordering), the whole index file at the most
// entries its record numbers allow, and a revision file at the most
// territory records its line table can number. Each baseline adds the same
// records to the library's sorter and writes the sorted file.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "common/files/record_sorter.hpp"
#include "formats/multiplier_index.hpp"
#include "formats/multiplier_revision.hpp"
#include "multipliers/multiplier_files.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace {

using namespace zq;
using formats::MultiplierIndexEntry;

// Generates index entries and territory records from fixed seeds, encodes them, and times the
// program's sorts and the library's sorter on the same bytes. Data is built once for each
// benchmark run, and whatever a sort consumes or reorders is restored before the next round,
// outside the timed part. The file benchmarks name their files by C: paths, so main must map that
// drive to its temporary directory before they run. LibrarySort is the baseline of all three
// benchmarks.
constexpr int kMostIndexEntries = 32767 - 5;
// One number goes to the header that RevisionFile writes ahead of the territory records.
constexpr int kMostTerritoryRecords = 32767 - 1;

// The seed is constant, so every run sorts the same entries and timings can be compared between
// runs.
std::vector<MultiplierIndexEntry> IndexEntries(std::size_t count) {
  std::mt19937 random(7);
  std::vector<MultiplierIndexEntry> entries(count);
  for (MultiplierIndexEntry& e : entries) {
    const auto& state = formats::kMultiplierStateTable[random() % 52];
    const int mm = 1 + static_cast<int>(random() % 12);
    // Days stop at 28, so the date exists in every month.
    const int dd = 1 + static_cast<int>(random() % 28);
    const int yy = static_cast<int>(random() % 100);
    char date[7];
    // Six digits and the terminator fill the buffer exactly: month 3, day 9, year 5 gives
    // "030905".
    std::snprintf(date, sizeof date, "%02d%02d%02d", mm, dd, yy);
    e.stateCode = std::string(state.code);
    e.effectiveDate = date;
    // The name is built while the state code is still set, so an entry blanked below keeps its
    // file name and date.
    e.fileName = formats::MultiplierRevisionFileName(e.stateCode, date, 'O',
                                                     1 + static_cast<int>(random() % 6));
    // A blanked entry now and then, as deletes leave them.
    if (random() % 20 == 0) e.stateCode = "  ";
  }
  return entries;
}

std::vector<std::string> Records(const std::vector<MultiplierIndexEntry>& entries) {
  std::vector<std::string> records;
  for (const MultiplierIndexEntry& e : entries) {
    const auto r = e.Encode();
    records.emplace_back(r.begin(), r.end());
  }
  return records;
}

// The library's sorter over the records: adds each and writes the file.
int LibrarySort(const std::vector<std::string>& records, std::size_t keyLength,
                const std::string& output) {
  common::SortControl control;
  // The first record sets the length for all, so the list must not be empty and its records must
  // be equally long.
  control.recordLength = static_cast<std::int16_t>(records.front().size());
  control.keyLength = static_cast<std::int16_t>(keyLength);
  // Generated keys do repeat: the revision data has at most 11000 combinations of line, territory
  // and fleet code for 32766 records.
  control.allowDuplicates = 1;
  control.sortOperation = common::sort_operation::kStart;
  common::RecordSortCommand(control, output);
  // sortOperation carries the command into the sorter and the status back out, with 0 for success.
  // It must therefore be set again before each call, and the first nonzero status ends the adding,
  // skips the finish and becomes the return value.
  for (std::size_t i = 0; i < records.size() && control.sortOperation == 0; ++i) {
    control.sortOperation = common::sort_operation::kAdd;
    common::RecordSortCommand(control, records[i]);
  }
  if (control.sortOperation == 0) {
    control.sortOperation = common::sort_operation::kFinish;
    common::RecordSortCommand(control, "");
  }
  return control.sortOperation;
}

void IndexEntriesInMemory(benchmark::State& state) {
  const std::vector<MultiplierIndexEntry> entries =
      IndexEntries(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string> records = Records(entries);
  bench::PairedTimer timer;
  for (auto _ : state) {
    // The timed sort takes its input by move, so each round needs a fresh copy, made here where it
    // is not timed.
    std::vector<MultiplierIndexEntry> copy = entries;
    timer.Subject(state,
                  [&] { benchmark::DoNotOptimize(formats::SortIndexEntries(std::move(copy))); });
    int status = 0;
    timer.Baseline([&] { status = LibrarySort(records, 8, "C:\\SORTED.TMP"); });
    if (status != 0) {
      state.SkipWithError(("sorter status " + std::to_string(status)).c_str());
      break;
    }
  }
  timer.Report(state);
}

void IndexFile(benchmark::State& state) {
  multipliers::MultiplierFiles files("C:", 0);
  const std::vector<MultiplierIndexEntry> entries = IndexEntries(kMostIndexEntries);
  // Five zeroed records of 32 bytes stand ahead of the entries; they are the 5 that
  // kMostIndexEntries subtracts, so 5 + 32762 gives 32767 records. The baseline's records leave
  // them out.
  std::vector<std::uint8_t> unsorted(5 * 32, 0);
  for (const MultiplierIndexEntry& e : entries) {
    const auto r = e.Encode();
    unsorted.insert(unsorted.end(), r.begin(), r.end());
  }
  const std::vector<std::string> records = Records(entries);
  const auto index = platform::HostPath(files.IndexPath());
  bench::PairedTimer timer;
  for (auto _ : state) {
    // Restores the unsorted order, since otherwise later rounds would time the sort on the file
    // the previous round had already sorted.
    bench::WriteBytes(index, unsorted);
    multipliers::IndexSortResult result{};
    timer.Subject(state, [&] { result = files.SortIndex(); });
    if (result != multipliers::IndexSortResult::kSorted) {
      state.SkipWithError("the index was not sorted");
      break;
    }
    timer.Baseline([&] { LibrarySort(records, 8, "C:\\SORTED.TMP"); });
  }
  timer.Report(state);
}

void RevisionFile(benchmark::State& state) {
  multipliers::MultiplierFiles files("C:", 0);
  // The state and date in the name agree with those given to NewRevisionHeader below.
  constexpr std::string_view kName = "NY010195.LO1";
  formats::CheckedArray<std::int16_t, 65> premiums;
  const auto header =
      formats::NewRevisionHeader("NY", "ACME", "12345ABCD", 1, "01/01/95", premiums);
  std::mt19937 random(11);
  std::vector<std::uint8_t> unsorted;
  const auto h = header.Encode();
  // The header goes into the file only; the baseline receives just the territory records.
  unsorted.insert(unsorted.end(), h.begin(), h.end());
  std::vector<std::string> records;
  for (int i = 0; i < kMostTerritoryRecords; ++i) {
    formats::TerritoryFactorRecord t;
    t.lineCode = static_cast<std::int16_t>(1 + random() % 10);
    char territory[4];
    // Three digits with leading zeros, so 7 becomes "007" and 999 still fits beside the
    // terminator.
    std::snprintf(territory, sizeof territory, "%03d", static_cast<int>(random() % 1000));
    t.territory = territory;
    // Only commercial auto lines get a fleet code, 1 or 2; the other lines carry 0.
    t.fleetCode = t.lineCode == formats::kCommercialAutoLineCode
                      ? static_cast<std::int16_t>(1 + random() % 2)
                      : std::int16_t{0};
    const auto r = t.Encode();
    unsorted.insert(unsorted.end(), r.begin(), r.end());
    records.emplace_back(r.begin(), r.end());
  }
  const auto path = platform::HostPath(files.RevisionPath(kName));
  bench::PairedTimer timer;
  for (auto _ : state) {
    bench::WriteBytes(path, unsorted);
    int status = 0;
    timer.Subject(state, [&] { status = files.SortRevisionRecords(kName); });
    if (status != 0) {
      state.SkipWithError(("sort status " + std::to_string(status)).c_str());
      break;
    }
    timer.Baseline([&] { LibrarySort(records, 7, "C:\\SORTED.TMP"); });
  }
  timer.Report(state);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const platform::TempDir dir;
  // WriteBytes creates a missing file but not a missing directory, so this one has to exist before
  // the benchmarks run.
  std::filesystem::create_directory(dir.path() / "LOSSCOST");
  platform::Drives().MapDrive('C', dir.path());
  platform::Drives().SetCurrentDrive('C');
  benchmark::RegisterBenchmark("index entries vs library sorter", IndexEntriesInMemory)
      ->ArgName("entries")
      ->Arg(100000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("index file vs library sorter", IndexFile)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("revision file vs library sorter", RevisionFile)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
