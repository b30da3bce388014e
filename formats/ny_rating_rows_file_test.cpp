/*
 * Writes small tables to a file and checks the rows read from them, the error codes, and that a
 * failed read leaves the old rows alone.
 */
#include "formats/ny_rating_rows_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

class NyRatingRowsFileTest : public TableFileTest {
 protected:
  void Read() { ReadNyRatingRows("C:", "ROWS.TXT", rows_); }
  NyRatingRows rows_;
};

TEST_F(NyRatingRowsFileTest, SizedAfreshToTheCount) {
  fixtures::WriteTextTable(
      Path("ROWS.TXT"), fixtures::NyRatingRowsLines({{100001, 1.5f, 2.25f}, {-70000, 0.1f, 3.0f}}));
  // Five leftover rows must give way to the two read, not stay behind them.
  rows_.resize(5);
  Read();
  ASSERT_EQ(rows_.size(), 2u);
  EXPECT_EQ(rows_[0].code, 100001);
  EXPECT_FLOAT_EQ(rows_[0].second, 2.25f);
  EXPECT_EQ(rows_[1].code, -70000);
  EXPECT_EQ(rows_[1].first, 0.1f);
  fixtures::WriteTextTable(Path("ROWS.TXT"), {"0"});
  Read();
  EXPECT_TRUE(rows_.empty());
}

TEST_F(NyRatingRowsFileTest, ACountBeyondTheFileFailsAndKeepsTheTable) {
  // The count promises three rows but two follow, so the read runs out at the third, after two
  // rows have already been taken in.
  fixtures::WriteTextTable(Path("ROWS.TXT"), {"3", "1,1,1", "2,2,2"});
  rows_.resize(4);
  EXPECT_EQ(CodeOf([&] { Read(); }), 62);
  EXPECT_EQ(rows_.size(), 4u);
  fixtures::WriteTextTable(Path("ROWS.TXT"), {"-1"});
  EXPECT_EQ(CodeOf([&] { Read(); }), 9);
  std::filesystem::remove(Path("ROWS.TXT"));
  EXPECT_EQ(CodeOf([&] { Read(); }), 53);
}

}  // namespace
}  // namespace zq::formats
