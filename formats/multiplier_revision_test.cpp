#include "formats/multiplier_revision.hpp"

#include <gtest/gtest.h>

#include "formats/format_test_util.hpp"

namespace zq::formats {
namespace {

using testing::At;
using testing::ExpectDosError;
using testing::PatternRecord;
using testing::ToVector;
namespace dos_error = platform::dos_error;

TEST(MultiplierRevisionTest, RoundTripsKeepEveryByte) {
  // Bytes chosen so that no real is a NaN (whose payload a copy might not keep).
  std::vector<std::uint8_t> bytes = PatternRecord(384);
  for (std::size_t i = 18; i < 379; i += 4) bytes[i] &= 0x3F;  // sign and exponent byte
  EXPECT_EQ(ToVector(MultiplierRevisionHeader::Decode(bytes).Encode()), bytes);
  EXPECT_EQ(ToVector(TerritoryFactorRecord::Decode(bytes).Encode()), bytes);
}

TEST(MultiplierRevisionTest, HeaderFieldsLandAtTheirPositions) {
  MultiplierRevisionHeader h;
  h.stateCode = "NY";
  h.sortedMark = -1;
  h.lastRecord = 3;
  h.lineFirstRecordTable[kGeneralLiabilityLineCode] = 2;
  h.lineFirstRecordTable[10] = 3;
  h.companyName = "FIRST MUTUAL";
  h.naicCodes = "12345AB";
  h.companyNumber = 1;
  h.lineEffectiveDates = std::string(56, ' ') + "01/01/94";  // line 7
  h.effectiveDate = "01/01/94";
  h.allowDisplayFlag = 2;
  h.minimumPremiums[0] = 100;
  h.minimumPremiums[64] = 2500;
  const auto b = ToVector(h.Encode());
  EXPECT_EQ(At(b, 0, 2), "NY");
  EXPECT_EQ(b[2], 0xFF);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[6], 3);
  EXPECT_EQ(At(b, 8, 4), "    ");
  EXPECT_EQ(b[26], 2);  // bytes 27-28: the General Liability word
  EXPECT_EQ(b[32], 3);
  EXPECT_EQ(At(b, 36, 13), "FIRST MUTUAL ");
  EXPECT_EQ(At(b, 96, 9), "12345AB  ");
  EXPECT_EQ(b[105], 1);
  EXPECT_EQ(At(b, 107 + 56, 8), "01/01/94");
  EXPECT_EQ(At(b, 203, 8), "01/01/94");
  EXPECT_EQ(b[211], 2);
  EXPECT_EQ(b[213], 100);
  EXPECT_EQ(b[213 + 128], 2500 & 0xFF);
  EXPECT_EQ(b[213 + 129], 2500 >> 8);
  EXPECT_EQ(b[343], 0);
  EXPECT_EQ(At(b, 345, 39), std::string(39, ' '));

  const MultiplierRevisionHeader back = MultiplierRevisionHeader::Decode(b);
  EXPECT_EQ(back.LineFirstRecord(kGeneralLiabilityLineCode), 2);
  EXPECT_EQ(back.LineEffectiveDate(7), "01/01/94");
  EXPECT_TRUE(back.IsSorted());
}

TEST(MultiplierRevisionTest, TerritoryRecord) {
  TerritoryFactorRecord t;
  t.lineCode = kGeneralLiabilityLineCode;
  t.territory = "000";
  t.factors.fill(1.0f);
  t.SetCell(1, 0.85f);
  t.SetCell(90, 1.25f);
  const auto b = ToVector(t.Encode());
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(At(b, 2, 3), "000");
  EXPECT_EQ(DecodeReal(b.data() + 15), 0.85f);
  EXPECT_EQ(DecodeReal(b.data() + 15 + 4 * 89), 1.25f);
  EXPECT_EQ(DecodeReal(b.data() + 15 + 4 * 90), 1.0f);
  EXPECT_EQ(b[379], 1);
  EXPECT_EQ(b[383], ' ');
  EXPECT_EQ(TerritoryFactorRecord::Decode(b).Cell(90), 1.25f);
}

TEST(MultiplierRevisionTest, DamagedInputAndBadSubscripts) {
  for (std::size_t length : testing::WrongLengths(384)) {
    const std::vector<std::uint8_t> bad(length, ' ');
    ExpectDosError(dos_error::kInputPastEnd, [&] { MultiplierRevisionHeader::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { TerritoryFactorRecord::Decode(bad); });
  }
  MultiplierRevisionHeader h;
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)h.LineFirstRecord(12); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)h.LineEffectiveDate(-1); });
  TerritoryFactorRecord t;
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)t.Cell(0); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { t.SetCell(91, 1.0f); });
}

}  // namespace
}  // namespace zq::formats
