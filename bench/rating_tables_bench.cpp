// The rating-table loads of the pass's start-up on tables at their largest
// (index table of 100 data records, 30 class groups of 9 columns by 11
// lines, 100 code factors, 31 rate-reduction rows, 1000 rating rows)
// against reading the same files' bytes whole.
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "fixtures/rating_tables_fixture.hpp"
#include "formats/class_group_file.hpp"
#include "formats/code_factor_file.hpp"
#include "formats/index_table_file.hpp"
#include "formats/ny_rating_rows_file.hpp"
#include "formats/rate_reduction_file.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace {

using namespace zq;
namespace fx = zq::fixtures;
namespace fm = zq::formats;

// Writes five rating tables into a temporary directory, then times their loaders against plain
// reads of the same files. MakeTables and the baseline reach the files through gDir, the loaders
// through drive C:, so main must point both at the same directory. It sets gDir before calling
// MakeTables, and the tables are written once and only read afterwards.
const platform::TempDir* gDir = nullptr;
// Must name the same files that Loads hands to the loaders, or the ratio would compare different
// amounts of data.
constexpr const char* kFiles[] = {"INDEX.TBL", "GROUPS.TBL", "CODES.TBL", "REDUCE.TXT", "ROWS.TXT"};

void MakeTables() {
  const auto path = [](const char* name) { return gDir->path() / name; };
  // Row 0 is filled separately from the data records, which take rows 1 to 100.
  std::vector<std::array<std::int16_t, 30>> index(101);
  index[0][4] = 100;
  index[0][6] = 100;
  index[0][7] = 29;
  for (std::size_t r = 1; r <= 100; ++r) {
    // Every cell starts with its own value: row 2, column 3 holds 63, and the largest, 3029, fits
    // in 16 bits.
    for (std::size_t j = 0; j < 30; ++j) index[r][j] = static_cast<std::int16_t>(r * 30 + j);
    // Has to follow the fill, which would otherwise overwrite column 4; the column ends up holding
    // 0 to 99.
    index[r][4] = static_cast<std::int16_t>(r - 1);
  }
  fx::WriteIndexTableFile(path("INDEX.TBL"), index);
  std::vector<fx::ClassGroupEntry> groups(30, {1, "Group", 1, 1, std::vector<float>(9, 1.5f)});
  // The 9, 11, 7 and 32 appear again, in another order, in the ReadClassGroupFile call, so change
  // both together.
  fx::WriteClassGroupFile(path("GROUPS.TBL"), 9, 11, 7, 32, groups);
  std::vector<fx::CodeFactorEntry> codes(100, {5, {1, 2, 3}});
  fx::WriteCodeFactorFile(path("CODES.TBL"), {1, 1, 1}, codes);
  std::vector<std::vector<std::string>> reductionRows(30, {"10000", "19999", "0.95", "A"});
  // This single-cell row follows 30 full ones and brings the table to 31.
  reductionRows.push_back({"-1"});
  fx::WriteTextTable(path("REDUCE.TXT"), fx::RateReductionLines({{{0, 1, 2}, {1, 3, 4}, {2, 5, 6}}},
                                                                reductionRows, ""));
  fm::NyRatingRows rows(1000, {100001, 1.5f, 2.25f});
  fx::WriteTextTable(path("ROWS.TXT"), fx::NyRatingRowsLines(rows));
}

void Loads(benchmark::State& state) {
  fm::RatingMatrix matrix{};
  fm::RatingTableKeys keys{};
  fm::ClassGroupList list;
  fm::CodeFactorTables codeTables;
  fm::RateReductionTables reduction;
  fm::NyRatingRows loadedRows;
  bench::PairedTimer timer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    timer.Subject(state, [&] {
      fm::ReadIndexTableFile("C:", "INDEX.TBL", matrix, keys, false, {});
      fm::ReadClassGroupFile("GROUPS.TBL", "C:", 9, 11, list, 2, 32, 7);
      fm::ReadCodeFactorFile("C:", "CODES.TBL", codeTables);
      fm::ReadRateReductionFile("C:", "REDUCE.TXT", reduction);
      fm::ReadNyRatingRows("C:", "ROWS.TXT", loadedRows);
    });
    timer.Baseline([&] {
      // Starting from zero each round makes the counter report the size of one set of files, not a
      // sum over rounds.
      bytes = 0;
      for (const char* name : kFiles) bytes += platform::ReadWholeFile(gDir->path() / name).size();
    });
  }
  // The loaders fill the same objects every round, so the exact counts also catch a load that adds
  // to the previous round's rows instead of replacing them.
  if (list.Count() != 30 || loadedRows.size() != 1000) state.SkipWithError("tables not loaded");
  timer.Report(state);
  state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const platform::TempDir dir;
  gDir = &dir;
  platform::Drives().MapDrive('C', dir.path());
  MakeTables();
  benchmark::RegisterBenchmark("rating-table loads of a start-up vs reading the files whole", Loads)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
