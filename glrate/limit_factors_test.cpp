#include "glrate/limit_factors.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/rating_tables_fixture.hpp"
#include "glrate/pass_step.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

// A rating matrix as the index table gives it: column 0 the header, keyed
// columns 1.. carrying each table's code (row 4), its entries less one (row
// 0) and the place of its cells (rows 6 and 7).
class SmallMatrix {
 public:
  void AddTable(int code, int firstColumn, int firstRow, int entriesLessOne = 0) {
    const int p = ++tables_;
    matrix_[4][0] = static_cast<std::int16_t>(tables_);
    matrix_[4][p] = static_cast<std::int16_t>(code);
    matrix_[0][p] = static_cast<std::int16_t>(entriesLessOne);
    matrix_[6][p] = static_cast<std::int16_t>(firstColumn);
    matrix_[7][p] = static_cast<std::int16_t>(firstRow);
    keys_[code] = static_cast<std::int16_t>(p);
  }
  void Set(int code, int column, int row, std::int16_t value) {
    const int p = keys_[code];
    matrix_[matrix_[7][p] + row][matrix_[6][p] + column] = value;
  }
  // A list of codes in one column: row 0 the count, rows 1.. the codes.
  void SetList(int code, int column, std::initializer_list<std::int16_t> codes) {
    Set(code, column, 0, static_cast<std::int16_t>(codes.size()));
    int row = 1;
    for (std::int16_t c : codes) Set(code, column, row++, c);
  }
  RatingMatrixTables Tables() const { return {matrix_, keys_}; }
  // The index-table records that hold the matrix: record 1 column 0, record
  // r + 1 column r, for the data columns 1 to `columns`.
  std::vector<std::array<std::int16_t, 30>> IndexTableRecords(int columns) const {
    formats::RatingMatrix m = matrix_;
    m[6][0] = static_cast<std::int16_t>(columns);
    m[7][0] = 29;
    std::vector<std::array<std::int16_t, 30>> records;
    for (int r = 0; r <= columns; ++r) {
      std::array<std::int16_t, 30> record{};
      for (int j = 0; j < 30; ++j) record[j] = m[j][r];
      records.push_back(record);
    }
    return records;
  }

 private:
  formats::RatingMatrix matrix_{};
  formats::RatingTableKeys keys_{};
  int tables_ = 0;
};

// Tables 1-3 give subline 0's and 2's factors, table 4 subline 1's lists,
// table 7 the premises deductibles and table 14 the yearly factors.
SmallMatrix RatingMatrixOfTheTests() {
  SmallMatrix m;
  m.AddTable(1, 20, 0);
  m.AddTable(2, 26, 0);
  m.AddTable(3, 32, 0);
  m.AddTable(4, 38, 0);
  m.AddTable(7, 44, 0, 2);
  m.AddTable(14, 50, 0);
  m.AddTable(10, 56, 0, 1);
  // Limit code 1 of table 1 in column 1, limit code 2 in column 0.
  m.SetList(1, 1, {100, 300, 500});
  m.SetList(1, 0, {200, 600});
  // Limit codes 300 and 600: row 2 - 1, column 2 x 2 (and + 1 for the
  // limit class code).
  m.Set(1, 4, 1, 137);
  m.Set(1, 5, 1, 7);
  m.Set(2, 4, 1, 112);
  m.Set(3, 4, 1, 0);
  // Limit codes 100 and 200 (limit set 1): row 0, column 2.
  m.Set(1, 2, 0, 120);
  m.Set(1, 3, 0, 9);
  m.Set(2, 2, 0, 105);
  m.Set(3, 2, 0, 0);
  // Subline 1's lists hold none of its codes.
  m.SetList(4, 1, {100});
  m.SetList(4, 0, {200});
  // Deductible codes in row 0, columns 0 to 2 (entries less one 2); column
  // 3 lies past them. Each code's column: class code, then 3 factors.
  m.Set(7, 0, 0, 250);
  m.Set(7, 1, 0, 500);
  m.Set(7, 2, 0, 1000);
  m.Set(7, 3, 0, 2000);
  m.Set(7, 1, 1, 42);
  m.Set(7, 1, 2, 950);
  m.Set(7, 1, 3, 975);
  m.Set(7, 1, 4, 990);
  // Table 10, the products deductibles of group word 2: codes 500 and 750.
  m.Set(10, 0, 0, 500);
  m.Set(10, 1, 0, 750);
  m.Set(10, 1, 1, 43);
  m.Set(10, 1, 2, 800);
  m.Set(10, 1, 3, 850);
  m.Set(10, 1, 4, 900);
  // Yearly factors of table 14: column y, rows 0-2.
  for (int y = 0; y < 5; ++y) m.Set(14, y, 2, 100);
  m.Set(14, 0, 0, 50);
  m.Set(14, 0, 1, 50);
  m.Set(14, 0, 2, 0);
  m.Set(14, 1, 0, 100);
  m.Set(14, 1, 1, 0);
  m.Set(14, 1, 2, 10);
  return m;
}

formats::PolicyHeaderRecord PolicyHeader(std::int16_t limitSets) {
  formats::PolicyHeaderRecord header;
  header.headerInts[0] = 1;  // subline statuses
  header.headerInts[1] = 4;
  header.headerInts[2] = 0;
  header.headerInts[12] = limitSets;
  header.headerInts[13] = 300;  // subline 0 and 2: set 0 codes 1 and 2
  header.headerInts[14] = 600;
  header.headerInts[15] = 100;  // set 1
  header.headerInts[16] = 200;
  header.headerInts[17] = 999;  // subline 1
  header.headerInts[18] = 999;
  header.headerInts[19] = 999;
  header.headerInts[20] = 999;
  for (int g = 0; g < 3; ++g) {
    const std::int16_t table = g == 1 ? 4 : 1;
    header.groups[g].twinInts[8] = {table, table};
    header.groups[g].reals = {1.0f, 1.0f, 1.0f};
  }
  header.groups[0].reals[1] = -1.5f;  // entered on the quote
  return header;
}

TEST(LimitFactorsTest, OneLimitSetRefreshesTheGroupRealsOfActiveSublines) {
  const SmallMatrix m = RatingMatrixOfTheTests();
  formats::PolicyHeaderRecord header = PolicyHeader(1);
  formats::MemoRecord memo;
  LimitFactorState state;
  state.limitFactorValues = {5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f};  // as the quote left them
  state.limitWork[0][1][3] = 77;  // a set-1 value of an earlier pass
  LimitFactors(m.Tables(), header, memo, state, 0);

  // Subline 0: 1.37 from the table, the entered -1.5 kept, a table factor of
  // 0 leaves the real.
  EXPECT_EQ(header.groups[0].reals[0], 1.37f);
  EXPECT_EQ(header.groups[0].reals[1], -1.5f);
  EXPECT_EQ(header.groups[0].reals[2], 1.0f);
  const auto& work = state.limitWork[0][0];
  EXPECT_EQ(work[1], 2);
  EXPECT_EQ(work[2], 2);
  EXPECT_EQ(work[3], 2);  // position of 300
  EXPECT_EQ(work[4], 2);  // position of 600
  EXPECT_EQ(work[5], 1);
  EXPECT_EQ(work[6], 1);
  EXPECT_EQ(work[8], 7);  // the limit class code
  // Only limit set 0 is computed; set 1's working integers are cleared.
  EXPECT_EQ(state.limitWork[0][1][3], 0);

  // Subline 1 finds neither code: nothing of subline 0's factors reaches it.
  EXPECT_EQ(header.groups[1].reals, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(state.limitWork[1][0][3], 2);  // n + 1
  EXPECT_EQ(state.limitWork[1][0][5], 2);
  EXPECT_EQ(state.limitFactorValues, (std::array<float, 6>{}));
  EXPECT_EQ(state.search.code, 999);
  EXPECT_EQ(state.search.constant, 2);
  EXPECT_EQ(state.search.position, 2);
  EXPECT_EQ(state.search.foundFlag, 2);

  // Subline 2 is not active: untouched.
  EXPECT_EQ(header.groups[2].reals, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(state.limitWork[2][0][5], 0);
  // No yearly factors with one limit set.
  EXPECT_EQ(memo.memoReals[0][0][0], 0.0f);
}

TEST(LimitFactorsTest, SublineTwoUsesTheCodesAndTablesOfSublineZero) {
  const SmallMatrix m = RatingMatrixOfTheTests();
  formats::PolicyHeaderRecord header = PolicyHeader(1);
  header.headerInts[0] = 0;
  header.headerInts[1] = 0;
  header.headerInts[2] = 5;
  formats::MemoRecord memo;
  LimitFactorState state;
  LimitFactors(m.Tables(), header, memo, state, 0);
  EXPECT_EQ(header.groups[2].reals[0], 1.37f);
  EXPECT_EQ(header.groups[2].reals[1], 1.12f);
  EXPECT_EQ(header.groups[0].reals[0], 1.0f);
  EXPECT_EQ(state.limitFactorValues, (std::array<float, 6>{1.37f, 1.12f, 0.0f, 0, 0, 0}));
}

TEST(LimitFactorsTest, TwoLimitSetsGiveTheYearlyFactorsInSinglePrecision) {
  const SmallMatrix m = RatingMatrixOfTheTests();
  formats::PolicyHeaderRecord header = PolicyHeader(2);
  header.headerInts[1] = 0;  // subline 0 only
  formats::MemoRecord memo;
  memo.memoReals[0][1][2] = -2.0f;  // entered
  LimitFactorState state;
  LimitFactors(m.Tables(), header, memo, state, 0);

  EXPECT_EQ(state.limitFactorValues, (std::array<float, 6>{1.37f, 1.12f, 0.0f, 1.2f, 1.05f, 0.0f}));
  EXPECT_EQ(state.limitWork[0][1][8], 9);
  // Year 0: 50 x 1.37 / 100 + 50 x 1.2 / 100 + 0, and the same for 1.12 and
  // 1.05; year 1: 100 x f / 100 + 0 + 10 / 100; later years 100 / 100.
  const auto& rows = memo.memoReals[0];
  EXPECT_EQ(rows[0][0], 1.285f);
  EXPECT_EQ(rows[1][0], 1.085f);
  EXPECT_EQ(rows[0][1], 1.47f);
  EXPECT_EQ(rows[1][1], 1.22f);
  EXPECT_EQ(rows[0][2], 1.0f);
  EXPECT_EQ(rows[1][2], -2.0f);
  EXPECT_EQ(rows[0][4], 1.0f);
  // Factor 2 is 0 in both sets: its yearly factors are left alone.
  EXPECT_EQ(rows[2], (std::array<float, 5>{}));
  // The group reals belong to the one-set form only.
  EXPECT_EQ(header.groups[0].reals[0], 1.0f);
}

TEST(LimitFactorsTest, ALimitTableTheRevisionDoesNotCarryFindsNothing) {
  // Limit table 0 (a policy without one), a code missing from row 4 and
  // codes outside the keys: an empty list, nothing found, no error.
  const SmallMatrix m = RatingMatrixOfTheTests();
  for (std::int16_t table : {0, 9, 100, -1}) {
    formats::PolicyHeaderRecord header = PolicyHeader(1);
    header.headerInts[1] = 0;  // subline 0 only
    header.groups[0].twinInts[8][0] = table;
    formats::MemoRecord memo;
    LimitFactorState state;
    state.limitList = {3, 300, 300, 300};  // a list of an earlier search
    LimitFactors(m.Tables(), header, memo, state, 0);
    EXPECT_EQ(header.groups[0].reals, (std::array<float, 3>{1.0f, -1.5f, 1.0f})) << table;
    EXPECT_EQ(state.limitList[0], 0) << table;
    const auto& work = state.limitWork[0][0];
    EXPECT_EQ(work[3], 1) << table;  // n + 1 of the empty list
    EXPECT_EQ(work[5], 2) << table;
    EXPECT_EQ(work[6], 2) << table;
    EXPECT_EQ(work[8], 0) << table;
    EXPECT_EQ(state.limitFactorValues, (std::array<float, 6>{})) << table;
  }
}

TEST(LimitFactorsTest, CellsOutsideTheMatrixAreErrors) {
  using platform::dos_error::kSubscriptOutOfRange;
  const SmallMatrix m = RatingMatrixOfTheTests();
  EXPECT_EQ(CodeOf([&] { FnRateMatrixCell(m.Tables().matrix, m.Tables().keys, 1, 0, 30); }),
            kSubscriptOutOfRange);
  EXPECT_EQ(CodeOf([&] { FnRateMatrixCell(m.Tables().matrix, m.Tables().keys, 1, 81, 0); }),
            kSubscriptOutOfRange);
  EXPECT_EQ(CodeOf([&] { FnRateMatrixCell(m.Tables().matrix, m.Tables().keys, -1, 0, 0); }),
            kSubscriptOutOfRange);
  EXPECT_EQ(FnRateMatrixCell(m.Tables().matrix, m.Tables().keys, 1, 4, 1), 137);
}

formats::PolicyHeaderRecord DeductibleHeader(std::int16_t code) {
  formats::PolicyHeaderRecord header;
  auto& g0 = header.groups[0];
  g0.word = 2;  // table 7
  g0.codes = {5, 5, 5, 5, 0, code, 3, 1};
  g0.factors = {1.0f, -0.9f, 1.0f};
  auto& g1 = header.groups[1];
  g1.word = 3;
  g1.codes = {5, 5, 5, 5, 0, 500, 8, 6};  // group status 6: not refreshed
  g1.factors = {0.5f, 0.5f, 0.5f};
  auto& g2 = header.groups[2];
  g2.word = 2;
  g2.codes = {5, 5, 5, 5, 0, 500, 8, 1};
  g2.factors = {0.5f, 0.5f, 0.5f};
  return header;
}

TEST(DeductibleFactorsTest, TheDeductibleCodeSelectsItsColumnOfTheTable) {
  const SmallMatrix m = RatingMatrixOfTheTests();
  formats::PolicyHeaderRecord header = DeductibleHeader(500);
  LimitFactorState state;
  DeductibleFactors(m.Tables(), header, state, 0);
  const auto& g0 = header.groups[0];
  EXPECT_EQ(g0.codes, (std::array<std::int16_t, 8>{7, 0, 2, 1, 0, 500, 42, 1}));
  EXPECT_EQ(g0.factors[0], 0.95f);
  EXPECT_EQ(g0.factors[1], -0.9f);  // entered
  EXPECT_EQ(g0.factors[2], 0.99f);
  EXPECT_EQ(state.limitList[0], 3);
  EXPECT_EQ(state.limitList[3], 1000);

  // Group 1 is not active: its working codes are cleared, its class code
  // reset to 1, its factors kept. Group 2 is never refreshed.
  const auto& g1 = header.groups[1];
  EXPECT_EQ(g1.codes, (std::array<std::int16_t, 8>{0, 0, 0, 0, 0, 500, 1, 6}));
  EXPECT_EQ(g1.factors, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(header.groups[2].codes, (std::array<std::int16_t, 8>{5, 5, 5, 5, 0, 500, 8, 1}));
}

TEST(DeductibleFactorsTest, ProductsDeductiblesComeFromTablesTenToTwelve) {
  const SmallMatrix m = RatingMatrixOfTheTests();
  formats::PolicyHeaderRecord header = DeductibleHeader(500);
  auto& g1 = header.groups[1];
  g1.word = 2;  // table 10, where the premises tables would give 7
  g1.codes[5] = 750;
  g1.codes[7] = 1;
  LimitFactorState state;
  DeductibleFactors(m.Tables(), header, state, 0);
  EXPECT_EQ(g1.codes, (std::array<std::int16_t, 8>{10, 0, 2, 1, 0, 750, 43, 1}));
  EXPECT_EQ(g1.factors, (std::array<float, 3>{0.8f, 0.85f, 0.9f}));
  // Group 0 was searched in its own table 7 all the same.
  EXPECT_EQ(header.groups[0].codes[0], 7);
  EXPECT_EQ(header.groups[0].factors[0], 0.95f);
}

TEST(DeductibleFactorsTest, CodesAreSearchedInColumnsZeroToTheTablesCount) {
  const SmallMatrix m = RatingMatrixOfTheTests();
  struct Case {
    std::int16_t code;
    std::int16_t position;
    std::int16_t found;
  };
  const Case cases[] = {{250, 1, 1}, {1000, 3, 1}, {2000, 4, 2}, {750, 4, 2}};
  for (const Case& c : cases) {
    formats::PolicyHeaderRecord header = DeductibleHeader(c.code);
    LimitFactorState state;
    DeductibleFactors(m.Tables(), header, state, 0);
    const auto& g0 = header.groups[0];
    EXPECT_EQ(g0.codes[2], c.position) << c.code;
    EXPECT_EQ(g0.codes[3], c.found) << c.code;
    if (c.found == 2) {
      EXPECT_EQ(g0.factors, (std::array<float, 3>{1.0f, -0.9f, 1.0f})) << c.code;
      EXPECT_EQ(g0.codes[6], 1) << c.code;
    }
  }
}

TEST(DeductibleFactorsTest, ADeductibleTableMissingFromTheMatrixFindsNothing) {
  const SmallMatrix m = RatingMatrixOfTheTests();
  for (std::int16_t word : {6, 100}) {  // tables 11 and 105
    formats::PolicyHeaderRecord header = DeductibleHeader(500);
    header.groups[0].word = word;
    LimitFactorState state;
    state.limitList = {3, 500, 500, 500};
    DeductibleFactors(m.Tables(), header, state, 0);
    const auto& g0 = header.groups[0];
    EXPECT_EQ(state.limitList[0], 0) << word;
    EXPECT_EQ(g0.codes[0], word + 5) << word;
    EXPECT_EQ(g0.codes[2], 1) << word;
    EXPECT_EQ(g0.codes[3], 2) << word;
    EXPECT_EQ(g0.codes[6], 1) << word;
    EXPECT_EQ(g0.factors, (std::array<float, 3>{1.0f, -0.9f, 1.0f})) << word;
  }
}

TEST(LimitFactorsTest, AnErrorShowsTheStepItAroseIn) {
  // Table 5 lies at the right edge of the matrix, so its second column is
  // outside it; table 8 counts more deductible codes than the list holds.
  SmallMatrix m = RatingMatrixOfTheTests();
  m.AddTable(5, 100, 0);
  m.AddTable(8, 60, 0, 150);
  formats::MemoRecord memo;
  LimitFactorState state;
  formats::PolicyHeaderRecord limits = PolicyHeader(1);
  limits.groups[0].twinInts[8][0] = 5;
  MarkStep(22650);
  EXPECT_EQ(CodeOf([&] { LimitFactors(m.Tables(), limits, memo, state, 0); }),
            platform::dos_error::kSubscriptOutOfRange);
  // The cell is read by the matrix function, defined with the start-up
  // tables.
  EXPECT_EQ(CurrentStep(), 5400);
  formats::PolicyHeaderRecord deductibles = DeductibleHeader(500);
  deductibles.groups[0].word = 3;  // table 8
  MarkStep(22650);
  EXPECT_EQ(CodeOf([&] { DeductibleFactors(m.Tables(), deductibles, state, 0); }),
            platform::dos_error::kSubscriptOutOfRange);
  EXPECT_EQ(CurrentStep(), 22300);
  // Steps that end normally give the caller's number back.
  MarkStep(22650);
  formats::PolicyHeaderRecord found = PolicyHeader(1);
  LimitFactors(m.Tables(), found, memo, state, 0);
  EXPECT_EQ(found.groups[0].reals[0], 1.37f);
  EXPECT_EQ(CurrentStep(), 22650);
}

TEST(DeductibleFactorsTest, TheMatrixAsTheIndexTableFileGivesIt) {
  // The same tables written as an index-table file and read back by the
  // start-up loader give the same factors.
  const SmallMatrix m = RatingMatrixOfTheTests();
  platform::TempDir dir;
  platform::Drives().MapDrive('C', dir.path());
  fixtures::WriteIndexTableFile(dir.path() / "NYGLIDX.DAT", m.IndexTableRecords(54));
  formats::RatingMatrix matrix{};
  formats::RatingTableKeys keys{};
  formats::ReadIndexTableFile("C:", "NYGLIDX.DAT", matrix, keys, false, {});
  const RatingMatrixTables tables{matrix, keys};
  formats::PolicyHeaderRecord header = DeductibleHeader(500);
  LimitFactorState state;
  DeductibleFactors(tables, header, state, 0);
  EXPECT_EQ(header.groups[0].factors[0], 0.95f);
  EXPECT_EQ(header.groups[0].factors[2], 0.99f);
  EXPECT_EQ(header.groups[0].codes[6], 42);
  formats::PolicyHeaderRecord limits = PolicyHeader(1);
  formats::MemoRecord memo;
  LimitFactors(tables, limits, memo, state, 0);
  EXPECT_EQ(limits.groups[0].reals[0], 1.37f);
}

}  // namespace
}  // namespace zq::glrate
