/*
 * Writes small index tables through a fixture, reads them back with ReadIndexTableFile and
 * compares matrix cells, key entries or error codes. The matrix and key table belong to the
 * fixture class and last through a test, and the reader does not clear them, so tests that read
 * twice reset the matrix between reads. CodeOf gives the error code, or 0 when the read succeeds.
 */
#include "formats/index_table_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

using Records = std::vector<std::array<std::int16_t, 30>>;

// Header and three data columns of rows 0-8; column 1 carries key 16 and
// column 2 key 17, both placing their minimum premiums at row 9, columns
// 1 to 3 (column 2 at row 10).
Records Sample() {
  Records records(4);
  records[0][4] = 3;
  records[0][6] = 3;
  records[0][7] = 8;
  records[0][20] = 77;
  for (std::size_t r = 1; r <= 3; ++r) {
    // Each value names its own place: 308 can only be integer 8 of record 3.
    for (std::size_t j = 0; j < 30; ++j) records[r][j] = static_cast<std::int16_t>(100 * r + j);
  }
  records[1][4] = 16;
  records[1][6] = 1;
  records[1][7] = 8;
  records[2][4] = 17;
  records[2][6] = 1;
  records[2][7] = 9;
  records[3][4] = 99;
  return records;
}

class IndexTableFileTest : public TableFileTest {
 protected:
  void Write(const Records& records) { fixtures::WriteIndexTableFile(Path("INDEX.TBL"), records); }
  // The empty default header serves only when lossCost is false; the overlay insists on 384 bytes.
  void Read(bool lossCost, const std::vector<std::uint8_t>& header = {}) {
    ReadIndexTableFile("C:", "INDEX.TBL", matrix_, keys_, lossCost, header);
  }
  RatingMatrix matrix_{};
  RatingTableKeys keys_{};
};

TEST_F(IndexTableFileTest, ColumnsAndKeysAsStored) {
  Write(Sample());
  Read(false);
  EXPECT_EQ(matrix_[20][0], 77);  // record 1 fills all 30 rows of column 0
  EXPECT_EQ(matrix_[8][3], 308);
  EXPECT_EQ(matrix_[9][3], 0);  // rows above integer 7 are not read
  EXPECT_EQ(matrix_[0][4], 0);
  EXPECT_EQ(keys_[16], 1);
  EXPECT_EQ(keys_[17], 2);
  EXPECT_EQ(keys_[99], 3);
}

TEST_F(IndexTableFileTest, LossCostMinimumsLaidAtTheKeysPlaces) {
  Write(Sample());
  // Slot 22 blank: only the second and third cells change, for both keys.
  const auto header =
      fixtures::MinimumPremiumHeader({{23, 150}, {24, 175}, {25, 900}, {26, 250}, {27, 275}});
  Read(true, header);
  RatingMatrix expected{};
  matrix_ = {};
  keys_ = {};
  // The expected matrix is a plain read plus four changed cells, so an overlay that writes
  // anywhere else fails the comparison. The 900 of slot 25 must not show at row 10, column 1,
  // because slot 22 is blank.
  Read(false);
  expected = matrix_;
  expected[9][2] = 150;
  expected[9][3] = 175;
  expected[10][2] = 250;
  expected[10][3] = 275;
  matrix_ = {};
  Read(true, header);
  EXPECT_EQ(matrix_, expected);
}

TEST_F(IndexTableFileTest, AKeyWithoutAColumnGetsNoOverlay) {
  Records records = Sample();
  records[2][4] = 18;  // no column carries key 17
  Write(records);
  Read(false);
  // Slots 25 to 27 are filled, yet their values 40 to 60 must appear nowhere; only key 16's cells
  // at row 9 change.
  RatingMatrix expected = matrix_;
  expected[9][1] = 10;
  expected[9][2] = 20;
  expected[9][3] = 30;
  matrix_ = {};
  Read(true, fixtures::MinimumPremiumHeader(
                 {{22, 10}, {23, 20}, {24, 30}, {25, 40}, {26, 50}, {27, 60}}));
  EXPECT_EQ(matrix_, expected);
}

TEST_F(IndexTableFileTest, AnOverlayPlaceOutsideTheMatrixIsAnError) {
  Records records = Sample();
  records[1][7] = 29;  // row 30 does not exist
  Write(records);
  EXPECT_EQ(CodeOf([&] { Read(true, fixtures::MinimumPremiumHeader({{22, 1}})); }), 9);
  records[1][7] = 8;
  // Slots 22 and 23 land on columns 99 and 100, which exist, and slot 24 on 99 + 2 = 101. Slot 24
  // must be filled, as a blank slot is skipped before its place is checked.
  records[1][6] = 99;  // columns 99 to 101: the last is outside
  Write(records);
  EXPECT_EQ(CodeOf([&] {
              Read(true, fixtures::MinimumPremiumHeader({{22, 1}, {23, 2}, {24, 3}}));
            }),
            9);
}

TEST_F(IndexTableFileTest, LimitsAtTheirBoundAndOnePast) {
  struct Case {
    int dataRecords, lastRow, keyedColumns, key, code;
  };
  // The first case sits on every upper bound at once; each later one breaks a single limit, so its
  // error can come from that limit alone.
  for (const Case c : {Case{100, 29, 100, 99, 0}, Case{101, 8, 1, 5, 9}, Case{3, 30, 1, 5, 9},
                       Case{3, 8, 101, 5, 9}, Case{3, 8, 1, 100, 9}, Case{3, 8, 1, -1, 9}}) {
    SCOPED_TRACE(testing::Message()
                 << c.dataRecords << " " << c.lastRow << " " << c.keyedColumns << " " << c.key);
    Records records(static_cast<std::size_t>(std::max(c.dataRecords, 1) + 1));
    records[0][4] = static_cast<std::int16_t>(c.keyedColumns);
    records[0][6] = static_cast<std::int16_t>(c.dataRecords);
    records[0][7] = static_cast<std::int16_t>(c.lastRow);
    for (std::size_t r = 1; r < records.size(); ++r) {
      // Integer 29 holds the record number, so finding 100 in the matrix's last cell proves that
      // the last row and column were read. All columns share one key, so the key entry of 100
      // shows that the last column wins.
      records[r][29] = static_cast<std::int16_t>(r);
      records[r][4] = static_cast<std::int16_t>(c.key);
    }
    Write(records);
    matrix_ = {};
    EXPECT_EQ(CodeOf([&] { Read(false); }), c.code);
    if (c.code == 0) {
      EXPECT_EQ(matrix_[29][100], 100);
      EXPECT_EQ(keys_[99], 100);
    }
  }
}

TEST_F(IndexTableFileTest, MissingFileAndMissingDataRecords) {
  EXPECT_EQ(CodeOf([&] { Read(false); }), 53);
  // Opening a table that is not there must not create it.
  EXPECT_FALSE(std::filesystem::exists(Path("INDEX.TBL")));
  Records records = Sample();
  records.pop_back();  // integer 6 says 3 data records; 2 are there
  Write(records);
  EXPECT_EQ(CodeOf([&] { Read(false); }), 63);
}

TEST_F(IndexTableFileTest, RecordRoundTrip) {
  std::array<std::uint8_t, 60> raw{};
  // The bytes run from 255 down to 196 without a repeat, so a swapped or lost byte shows.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(255 - i);
  EXPECT_EQ(IndexTableRecord::Decode(raw).Encode(), raw);
  EXPECT_EQ(IndexTableRecord::Decode(raw).integers[1], DecodeInt16(&raw[2]));
}

}  // namespace
}  // namespace zq::formats
