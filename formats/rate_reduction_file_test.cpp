/*
 * Writes small rate-reduction files into the fixture's directory, reads them back and checks the
 * tables or the error code. The tables belong to the fixture and are not reset between reads, so a
 * test can see which cells and flags a read leaves alone.
 */
#include "formats/rate_reduction_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

class RateReductionFileTest : public TableFileTest {
 protected:
  // The default groups arrive in the order k = 2, 0, 1, so a reader that ignored k and stored by
  // position would give other values.
  void Write(const std::vector<std::vector<std::string>>& rows, const std::string& keyword,
             std::array<std::array<std::int16_t, 3>, 3> groups = {
                 {{2, 5, 6}, {0, 1, 2}, {1, 3, 4}}}) {
    fixtures::WriteTextTable(Path("REDUCE.TXT"),
                             fixtures::RateReductionLines(groups, rows, keyword));
  }
  void Read() { ReadRateReductionFile("C:", "REDUCE.TXT", tables_); }
  RateReductionTables tables_;
};

TEST_F(RateReductionFileTest, ValuesRowsAndKeyword) {
  Write({{"10000", "19999", "0.95", "A"}, {"40000", "49999", "-1", "x"}}, "enableratereduction");
  // The marker text shows which cells the read never reaches.
  for (auto& row : tables_.RateReductionRows) row.fill("old");
  Read();
  EXPECT_EQ(tables_.RateReductionValues[0], (std::array<std::int16_t, 3>{1, 3, 5}));
  EXPECT_EQ(tables_.RateReductionValues[1], (std::array<std::int16_t, 3>{2, 4, 6}));
  EXPECT_EQ(tables_.RateReductionRows[3][0], "A");
  EXPECT_EQ(tables_.RateReductionRows[2][1], "-1");
  // "x" is the item after the "-1" row: not the keyword.
  EXPECT_EQ(tables_.RateReductionRows[3][1], "old");
  EXPECT_EQ(tables_.rateReductionEnabled, 0);
}

TEST_F(RateReductionFileTest, MinusOneSecondInARowKeepsTheRest) {
  // Here the "-1" is the last item of its row, so the next item is the keyword itself and the flag
  // is set.
  Write({{"1", "2", "3", "4"}, {"5", "-1"}}, "EnableRateReduction");
  for (auto& row : tables_.RateReductionRows) row.fill("old");
  Read();
  EXPECT_EQ(tables_.RateReductionRows[0][1], "5");
  EXPECT_EQ(tables_.RateReductionRows[1][1], "-1");
  EXPECT_EQ(tables_.RateReductionRows[2][1], "old");
  EXPECT_EQ(tables_.RateReductionRows[3][1], "old");
  EXPECT_EQ(tables_.RateReductionRows[0][2], "old");
  EXPECT_EQ(tables_.rateReductionEnabled, -1);
  // The second read uses the same tables, with the flag still at -1 from the first.
  Write({{"1", "-1"}}, "");
  Read();
  EXPECT_EQ(tables_.rateReductionEnabled, -1);  // never set false here
}

TEST_F(RateReductionFileTest, WithoutTheKeywordStepTheFlagKeepsItsValue) {
  Write({{"1", "-1"}}, "ENABLERATEREDUCTION");
  ReadRateReductionFile("C:", "REDUCE.TXT", tables_, /*readKeyword=*/false);
  EXPECT_EQ(tables_.RateReductionRows[1][0], "-1");
  EXPECT_EQ(tables_.rateReductionEnabled, 0);
  tables_.rateReductionEnabled = -1;
  ReadRateReductionFile("C:", "REDUCE.TXT", tables_, /*readKeyword=*/false);
  EXPECT_EQ(tables_.rateReductionEnabled, -1);
}

TEST_F(RateReductionFileTest, ThirtyOneRowsAtMostAndIndexesZeroToTwo) {
  // Thirty full rows put the "-1" at row index 30, the last one allowed.
  std::vector<std::vector<std::string>> rows(30, {"a", "b", "c", "d"});
  rows.push_back({"-1"});
  Write(rows, "");
  Read();
  EXPECT_EQ(tables_.RateReductionRows[0][30], "-1");
  // With 31 full rows the "-1" would need row index 31, which fails the subscript check.
  rows.back() = {"a", "b", "c", "d"};
  rows.push_back({"-1"});
  Write(rows, "");
  EXPECT_EQ(CodeOf([&] { Read(); }), 9);
  // The second group has k = 3, so the read fails before it gets to the rows.
  Write({{"-1"}}, "", {{{0, 1, 2}, {3, 1, 2}, {1, 1, 1}}});
  EXPECT_EQ(CodeOf([&] { Read(); }), 9);
  Write({{"1", "2"}}, "");  // ends inside a row
  EXPECT_EQ(CodeOf([&] { Read(); }), 62);
  std::filesystem::remove(Path("REDUCE.TXT"));
  EXPECT_EQ(CodeOf([&] { Read(); }), 53);
}

}  // namespace
}  // namespace zq::formats
