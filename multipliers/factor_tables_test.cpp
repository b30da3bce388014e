#include "multipliers/factor_tables.hpp"

#include <gtest/gtest.h>

#include "fixtures/multiplier_fixture.hpp"

namespace zq::multipliers {
namespace {

// One table of k rows and m columns at the offsets, as the files lay it out.
std::vector<std::string> Table(int rowOffset, int columnOffset, int k, int m,
                               const std::string& excluded = "") {
  std::vector<std::string> lines = {std::to_string(rowOffset) + "," + std::to_string(columnOffset),
                                    "Title,.5,2,#.##", std::to_string(k)};
  // k + 2 labels here and m + 1 headings below, as many as the parser reads for k rows and m
  // columns.
  for (int r = 0; r <= k + 1; ++r) lines.push_back("row " + std::to_string(r));
  lines.push_back(std::to_string(m) + ",12");
  for (int c = 0; c <= m; ++c) lines.push_back("col " + std::to_string(c));
  lines.push_back("0");
  // The parser asks only whether this is above zero, so 1 also serves for a line with several
  // cells.
  lines.push_back(excluded.empty() ? "0" : "1");
  if (!excluded.empty()) lines.push_back(excluded);
  return lines;
}

// count and times are separate so that a file can promise more tables than it holds: count 2 with
// times 1 ends early.
std::vector<std::string> File(int count, const std::vector<std::string>& table, int times) {
  std::vector<std::string> lines = {std::to_string(count)};
  for (int i = 0; i < times; ++i) lines.insert(lines.end(), table.begin(), table.end());
  return lines;
}

TEST(FactorTablesTest, TheSampleFileReads) {
  const FactorTables t = ParseFactorTables(fixtures::SampleLiabilityFactorTableLines(), 7, 15, 6);
  ASSERT_TRUE(t.refusal.empty()) << t.refusal;
  ASSERT_EQ(t.tables.size(), 2u);
  EXPECT_EQ(t.tables[0].title, "Premises/Products Factor");
  EXPECT_FLOAT_EQ(t.tables[0].lowest, 0.1f);
  EXPECT_FLOAT_EQ(t.tables[0].highest, 9.999f);
  EXPECT_EQ(t.tables[0].rows, 9);
  EXPECT_EQ(t.tables[0].rowLabels.size(), 11u);
  EXPECT_EQ(t.tables[1].columnOffset, 2);
  // Cell 46 is row 6 of column 5. At column offset 2 at most four columns fit the grid of six, so
  // it lies past the table's own columns.
  EXPECT_TRUE(t.tables[1].Excluded(46));
  EXPECT_FALSE(t.tables[1].Excluded(45));
  // Cell number 23 is row 3 of column 3; 20 is column 2 as a whole.
  EXPECT_EQ(FactorTableDefinition::CellNumber(3, 3), 23);
  EXPECT_EQ(FactorTableDefinition::CellNumber(0, 3), 20);
}

TEST(FactorTablesTest, TwelveTablesReadAsTen) {
  // All the copies lie on the same grid cells; overlapping tables are no ground for refusal.
  const FactorTables t = ParseFactorTables(File(12, Table(0, 0, 2, 2), 12), 7, 15, 6);
  ASSERT_TRUE(t.refusal.empty()) << t.refusal;
  EXPECT_EQ(t.tables.size(), 10u);
}

TEST(FactorTablesTest, OutsideInputThatDoesNotFitIsRefused) {
  struct Case {
    std::vector<std::string> lines;
    std::string why;
  };
  const std::vector<Case> cases = {
      {{}, "no number of tables"},
      {{"x"}, "no number of tables"},
      {File(1, Table(14, 0, 2, 2), 1), "does not fit"},  // rows 15-16 of 15
      {File(1, Table(0, 5, 2, 2), 1), "does not fit"},   // columns 6-7 of 6
      {File(1, Table(-1, 0, 2, 2), 1), "does not fit"},
      {File(1, Table(0, 0, 10, 2), 1), "rows must be 1 to 9"},
      {File(1, Table(0, 0, 2, 7), 1), "more columns"},
      {File(1, Table(0, 0, 2, 2, "1 x2 "), 1), "excluded cell"},
      {File(1, Table(0, 0, 2, 2, "1 99999999999"), 1), "excluded cell out of range"},
      {File(2, Table(0, 0, 2, 2), 1), "table 2"},  // the file ends early
  };
  for (const Case& c : cases) {
    const FactorTables t = ParseFactorTables(c.lines, 7, 15, 6);
    // In the last case this shows that table 1, read without fault, is dropped when table 2 fails.
    EXPECT_TRUE(t.tables.empty());
    EXPECT_NE(t.refusal.find(c.why), std::string::npos) << c.why << ": " << t.refusal;
  }
  // Eighteen rows of five for the other lines.
  EXPECT_TRUE(ParseFactorTables(File(1, Table(9, 0, 9, 5), 1), 1, 18, 5).refusal.empty());
  // Nine rows at offset 9 end on row 18, the last one. Six columns are refused by the column
  // count, before the fit is looked at.
  EXPECT_FALSE(ParseFactorTables(File(1, Table(9, 0, 9, 6), 1), 1, 18, 5).refusal.empty());
}

TEST(FactorTablesTest, NamesAndFormats) {
  EXPECT_EQ(LcmFileName(7), "LCM0702");
  EXPECT_EQ(LcmFileName(10), "LCM1002");
  EXPECT_EQ(FormatFactor(0.95f, "#.###"), "0.950");
  EXPECT_EQ(FormatFactor(1.25f, "##.##"), " 1.25");
  EXPECT_EQ(FormatFactor(0.5f, ".##"), ".50");
  // "$150" is four characters in an image of eight, so four blanks go in front.
  EXPECT_EQ(FormatFactor(150.0f, "$$######"), "    $150");
  EXPECT_EQ(FormatFactor(123.0f, "#.##"), "%123.00");
}

}  // namespace
}  // namespace zq::multipliers
