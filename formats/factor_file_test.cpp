/*
 * Runs ReadFactorFile on small files written by the fixtures and checks the rows, the loss-cost
 * replacement and the error codes. The table is a fixture member, so a second Read within one test
 * starts from the rows the first one left.
 */
#include "formats/factor_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

class FactorFileTest : public TableFileTest {
 protected:
  void Read(bool lossCost, const std::vector<std::uint8_t>& header = {}) {
    ReadFactorFile("C:", "FACTOR.TBL", rows_, lossCost, header);
  }
  FactorRows rows_{};
};

TEST_F(FactorFileTest, RowsOneToNPlusOne) {
  fixtures::WriteFactorFile(Path("FACTOR.TBL"), 2, {{1.0f, 10.0f}, {2.0f, 20.0f}, {3.0f, 30.0f}});
  // Slot 28 is filled here while the flag is off, so the second column must still come from the
  // file.
  Read(false, fixtures::MinimumPremiumHeader({{28, 7}}));
  EXPECT_FLOAT_EQ(rows_[0][0], 2.0f);
  EXPECT_FLOAT_EQ(rows_[0][3], 3.0f);
  EXPECT_FLOAT_EQ(rows_[1][1], 10.0f);
  EXPECT_FLOAT_EQ(rows_[1][3], 30.0f);
  EXPECT_FLOAT_EQ(rows_[1][4], 0.0f);
}

TEST_F(FactorFileTest, LossCostSlot28ReplacesEverySecondValue) {
  fixtures::WriteFactorFile(Path("FACTOR.TBL"), 1, {{1.0f, 10.0f}, {2.0f, 20.0f}});
  Read(true, fixtures::MinimumPremiumHeader({{28, 125}}));
  // 1000 x 125, in place of the 10 and 20 stored in the file.
  EXPECT_FLOAT_EQ(rows_[1][1], 125000.0f);
  EXPECT_FLOAT_EQ(rows_[1][2], 125000.0f);
  EXPECT_FLOAT_EQ(rows_[0][2], 2.0f);
  Read(true, fixtures::MinimumPremiumHeader({{27, 125}}));  // slot 28 blank
  EXPECT_FLOAT_EQ(rows_[1][2], 20.0f);
}

TEST_F(FactorFileTest, TwentyNineRowsAtMost) {
  std::vector<std::array<float, 2>> rows(31, {1.0f, 2.0f});
  // The marked last row shows below that the final record lands in row 30.
  rows.back() = {5.0f, 6.0f};
  fixtures::WriteFactorFile(Path("FACTOR.TBL"), 30, rows);
  EXPECT_EQ(CodeOf([&] { Read(false); }), 9);
  rows.pop_back();
  rows.back() = {5.0f, 6.0f};
  fixtures::WriteFactorFile(Path("FACTOR.TBL"), 29, rows);
  Read(false);
  EXPECT_FLOAT_EQ(rows_[1][30], 6.0f);
  // The count promises 30 rows but one is stored, so the read fails at record 3.
  fixtures::WriteFactorFile(Path("FACTOR.TBL"), 29, {{1.0f, 2.0f}});
  EXPECT_EQ(CodeOf([&] { Read(false); }), 63);
  std::filesystem::remove(Path("FACTOR.TBL"));
  EXPECT_EQ(CodeOf([&] { Read(false); }), 53);
}

TEST_F(FactorFileTest, RecordRoundTrip) {
  std::array<std::uint8_t, 10> raw{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(FactorFileRecord::Decode(raw).Encode(), raw);
}

}  // namespace
}  // namespace zq::formats
