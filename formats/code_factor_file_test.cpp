/*
 * Tests ReadCodeFactorFile on small files written by the fixture: where header factors and codes
 * end up, the limit of 100 codes, and the error codes for a cut or missing file. The last test
 * needs no file and checks the record coding alone.
 */
#include "formats/code_factor_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

using fixtures::CodeFactorEntry;

class CodeFactorFileTest : public TableFileTest {
 protected:
  void Read() { ReadCodeFactorFile("C:", "CODES.TBL", tables_); }
  CodeFactorTables tables_;
};

TEST_F(CodeFactorFileTest, HeaderFactorsAndCodes) {
  fixtures::WriteCodeFactorFile(Path("CODES.TBL"), {1.0f, 1.5f, 2.0f},
                                {{1001, {0.5f, 0.75f, 1.25f}}, {-9158, {3.0f, 4.0f, 5.0f}}});
  Read();
  EXPECT_EQ(tables_.CodeFactorCount, 2);
  // Element 0 is unused and stays 0; the three factors start at 1.
  EXPECT_EQ(tables_.headerFactors, (std::array<float, 4>{0.0f, 1.0f, 1.5f, 2.0f}));
  EXPECT_EQ(tables_.CodeFactorCodes[1], 1001);
  EXPECT_EQ(tables_.CodeFactorCodes[2], -9158);
  // The factor comes first, then the code: factor 3 of code 1.
  EXPECT_FLOAT_EQ(tables_.CodeFactors[3][1], 1.25f);
  EXPECT_FLOAT_EQ(tables_.CodeFactors[1][2], 3.0f);
}

TEST_F(CodeFactorFileTest, HundredCodesAtMostAndAllOfThemInTheFile) {
  std::vector<CodeFactorEntry> codes(100);
  for (std::size_t i = 0; i < codes.size(); ++i)
    codes[i] = {static_cast<std::int16_t>(i + 1), {1, 2, 3}};
  fixtures::WriteCodeFactorFile(Path("CODES.TBL"), {1, 1, 1}, codes);
  Read();
  // Entry 100 is the last of the array and must be filled.
  EXPECT_EQ(tables_.CodeFactorCodes[100], 100);
  codes.push_back({101, {1, 2, 3}});
  fixtures::WriteCodeFactorFile(Path("CODES.TBL"), {1, 1, 1}, codes);
  // The header now counts 101, which is refused with error 9.
  EXPECT_EQ(CodeOf([&] { Read(); }), 9);

  codes.resize(3);
  fixtures::WriteCodeFactorFile(Path("CODES.TBL"), {1, 1, 1}, codes);
  // Header and 3 codes take 4 x 14 = 56 bytes; at 55 the last record is no longer whole.
  std::filesystem::resize_file(Path("CODES.TBL"), 14 * 4 - 1);  // last code cut short
  EXPECT_EQ(CodeOf([&] { Read(); }), 63);
  std::filesystem::remove(Path("CODES.TBL"));
  EXPECT_EQ(CodeOf([&] { Read(); }), 53);
}

TEST_F(CodeFactorFileTest, RecordRoundTrip) {
  std::array<std::uint8_t, 14> raw{};
  // The bytes 60 to 73 all differ, so swapped fields or bytes would show.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i + 60);
  EXPECT_EQ(CodeFactorRecord::Decode(raw).Encode(), raw);
}

}  // namespace
}  // namespace zq::formats
