/*
 * Builds rate-table files from a content structure, reads them through the fixture and compares
 * factors, counts, code arrays and error codes. Read sets the presets before each load, so a cell
 * that still holds its preset was not supplied by the file. The code arrays live in the fixture
 * and a successful load of table 3 overwrites them, which is why tests that read repeatedly assign
 * them again.
 */
#include "formats/rate_table_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

using fixtures::RateTableContent;

// Each cell encodes its own place: the whole part moves with the row and the quarters with the
// column, so a swapped or shifted cell shows up. Quarters are exact in binary, which keeps the
// thousandths exact too. The filler byte makes the unread parts nonzero.
RateFactorRecord Table(std::int16_t switchWord, float base) {
  RateFactorRecord t;
  t.bytes.fill(0x5a);
  t.switchWord = switchWord;
  for (std::size_t r = 0; r < 7; ++r)
    for (std::size_t j = 0; j < 4; ++j)
      t.cells[r][j] = base + static_cast<float>(r) + 0.25f * static_cast<float>(j);
  return t;
}

class RateTableFileTest : public TableFileTest {
 protected:
  RateTableContent Content() {
    RateTableContent content;
    // The values run from -3 to 41, so negative integers are covered as well.
    for (std::size_t i = 0; i < 45; ++i)
      content.rateTableInts[i] = static_cast<std::int16_t>(i - 3);
    // Entry 0 names nothing; entry 1 names records 3, 4 and 5.
    content.entries = {{0, 0, 0}, {3, 4, 5}};
    // In this order the tables become records 3, 4 and 5, the numbers entry 1 refers to.
    content.tables = {Table(0, 0.5f), Table(0, 1.0f), Table(0, 10.0f)};
    return content;
  }
  void Read(RateTables& t, int selector = 0) {
    PresetFactorTables(t);
    ReadRateTableFile("RATE.TBL", "C:", t, k_, 7, v_, selector);
  }
  // K(0) = 1 selects entry 1 with the default selector. The profile codes are a permutation
  // without a fixed point, so mapped columns differ from stored ones everywhere.
  CompanyCodeBytes k_{1, 0, 2, 0, 0, 0, 0};
  ProfileCodeBytes v_{1, 0, 3, 2};
};

TEST_F(RateTableFileTest, RecordsRoundTripWithTheirUnreadBytes) {
  std::array<std::uint8_t, 128> raw{};
  // Multiplying by 7 gives 128 different byte values, so reading a field from a wrong offset
  // cannot go unnoticed.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + 3);
  EXPECT_EQ(RateTableHeader::Decode(raw).Encode(), raw);
  EXPECT_EQ(RateFactorRecord::Decode(raw).Encode(), raw);
  const RateTableHeader h = RateTableHeader::Decode(raw);
  EXPECT_EQ(h.rateTableInts[0], DecodeInt16(&raw[23]));
  EXPECT_EQ(h.columnCountByte, raw[115]);
  EXPECT_EQ(h.lineCountByte, raw[116]);
  EXPECT_EQ(CodeOf([&] { RateTableHeader::Decode(Bytes(raw).first(127)); }), 63);
}

TEST_F(RateTableFileTest, LoadsIntsCountsAndTheThreeTables) {
  RateTableContent content = Content();
  content.tables[0].cells[2][1] = 1.2345f;  // 1234.5 rounds to the even 1234
  content.tables[0].cells[3][2] = 0.0015f;  // 1.5 rounds to 2
  fixtures::WriteRateTableFile(Path("RATE.TBL"), content);
  RateTables t;
  Read(t, 0);  // K(0) = 1: entry 1
  for (std::size_t i = 0; i < 45; ++i) EXPECT_EQ(t.rateTableInts[i], static_cast<int>(i) - 3);
  EXPECT_EQ(t.groupColumnCount, 1);  // blank bytes 116, 117
  EXPECT_EQ(t.groupLineCount, 1);
  // Table 1 has base 0.5, so its first cell is 500 and row 5, column 2 is 0.5 + 5 + 0.5 = 6.0,
  // stored as 6000.
  EXPECT_EQ(t.rateFactorTable1[0][0], 500);
  EXPECT_EQ(t.rateFactorTable1[5][2], 6000);
  EXPECT_EQ(t.rateFactorTable1[2][1], 1234);
  EXPECT_EQ(t.rateFactorTable1[3][2], 2);
  EXPECT_EQ(t.rateFactorTable2[6][1], 7250);
  EXPECT_EQ(t.rateFactorTable2[0][0], 1000);
  EXPECT_FLOAT_EQ(t.rateFactorTable3[0][0], 10.0f);
  EXPECT_FLOAT_EQ(t.rateFactorTable3[6][3], 16.75f);
  // After table 3, K and V hold byte positions (switch 0: rows and columns as stored).
  EXPECT_EQ(k_, (CompanyCodeBytes{1, 17, 33, 49, 65, 81, 97}));
  EXPECT_EQ(v_, (ProfileCodeBytes{0, 4, 8, 12}));
}

TEST_F(RateTableFileTest, CountCodeBytesAreTaken) {
  RateTableContent content = Content();
  content.columnCountByte = 3;
  content.lineCountByte = 7;
  fixtures::WriteRateTableFile(Path("RATE.TBL"), content);
  RateTables t;
  Read(t);
  EXPECT_EQ(t.groupColumnCount, 3);
  EXPECT_EQ(t.groupLineCount, 7);
}

TEST_F(RateTableFileTest, SwitchWordMapsRowsAndColumns) {
  struct Case {
    std::int16_t switchWord;
    bool rows, columns;
  };
  for (const Case c :
       {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}, Case{3, true, true}}) {
    SCOPED_TRACE(c.switchWord);
    RateTableContent content = Content();
    content.tables[2] = Table(c.switchWord, 10.0f);
    fixtures::WriteRateTableFile(Path("RATE.TBL"), content);
    // K(0) has two jobs here, choosing entry 1 and naming the row for row 0. Rows 1 and 3 both
    // name row 0, so duplicates are covered, and K(6) = 0 shows that the last row ignores its
    // code.
    k_ = {1, 0, 2, 0, 4, 5, 0};
    v_ = {1, 0, 3, 2};
    // The expected cells need the codes as they were, and the read replaces them with positions.
    const CompanyCodeBytes codes = k_;
    const ProfileCodeBytes profile = v_;
    RateTables t;
    Read(t);
    for (int r = 0; r < 7; ++r) {
      for (int j = 0; j < 4; ++j) {
        const int row = !c.rows ? r : (r == 6 ? 6 : codes[static_cast<std::size_t>(r)]);
        const int col = c.columns ? profile[static_cast<std::size_t>(j)] : j;
        EXPECT_FLOAT_EQ(t.rateFactorTable3[r][j], 10.0f + row + 0.25f * col) << r << "," << j;
      }
    }
  }
}

TEST_F(RateTableFileTest, AbsentTablesKeepTheirPresets) {
  RateTableContent content = Content();
  content.entries = {{0, 0, 2}, {0, 0, 9}};  // table 3 below 3, then beyond the end
  fixtures::WriteRateTableFile(Path("RATE.TBL"), content);
  // Selector 1 takes K(1) = 0 and so entry 0, with table 3 at record 2; selector 0 takes K(0) = 1
  // and so entry 1, with record 9.
  for (int selector : {1, 0}) {
    k_ = {1, 0, 2, 0, 0, 0, 0};
    RateTables t;
    Read(t, selector);
    for (const auto& row : t.rateFactorTable1)
      EXPECT_EQ(row, (std::array<std::int16_t, 3>{1000, 1000, 1000}));
    for (const auto& row : t.rateFactorTable2)
      EXPECT_EQ(row, (std::array<std::int16_t, 2>{1000, 1000}));
    for (const auto& row : t.rateFactorTable3) EXPECT_EQ(row, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(k_, (CompanyCodeBytes{1, 0, 2, 0, 0, 0, 0}));  // unchanged without table 3
  }
}

TEST_F(RateTableFileTest, BadSelectorsAndRecordNumbersAreErrors) {
  RateTables t;
  EXPECT_EQ(CodeOf([&] { Read(t); }), 53);
  EXPECT_FALSE(std::filesystem::exists(Path("RATE.TBL")));  // nothing created empty

  RateTableContent content = Content();
  content.entries = {{0, 0, 0}, {7, 0, 0}};  // table 1 past the end
  fixtures::WriteRateTableFile(Path("RATE.TBL"), content);
  EXPECT_EQ(CodeOf([&] { Read(t); }), 63);

  fixtures::WriteRateTableFile(Path("RATE.TBL"), Content());
  k_[0] = 10;  // entry 10 lies beyond the 128-byte directory
  EXPECT_EQ(CodeOf([&] { Read(t); }), 9);
  k_[0] = 1;
  EXPECT_EQ(CodeOf([&] { Read(t, 7); }), 9);  // K has elements 0 to 6
  EXPECT_EQ(CodeOf([&] { Read(t, -1); }), 9);

  content = Content();
  content.tables[2].switchWord = 2;  // rows through K: K(0) = 7 is no row
  fixtures::WriteRateTableFile(Path("RATE.TBL"), content);
  k_ = {1, 0, 2, 0, 0, 0, 0};
  // The bad code goes into K(3) because K(0) must stay 1 to select the entry. Row 7 would start at
  // 16 + 113 = 129, beyond the last allowed start of 125.
  k_[3] = 7;
  EXPECT_EQ(CodeOf([&] { Read(t); }), 9);
  // Row 6 starts at 16 + 97 = 113 and its last column at 125, exactly the limit.
  k_[3] = 6;  // the last row is in bounds
  EXPECT_EQ(CodeOf([&] { Read(t); }), 0);
}

}  // namespace
}  // namespace zq::formats
