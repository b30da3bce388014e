/*
 * Pins the disk layout of revision records and the list header by checking encoded bytes at fixed
 * offsets, then decoding them again. Further tests cover the state table, the blank-to-countrywide
 * rule used for matching, and the errors for wrong lengths and subscripts.
 */
#include "formats/revision_record.hpp"

#include <gtest/gtest.h>

#include "formats/format_test_util.hpp"

namespace zq::formats {
namespace {

using testing::At;
using testing::ExpectDosError;
using testing::PatternRecord;
using testing::ToVector;
namespace dos_error = platform::dos_error;

TEST(RevisionRecordTest, RoundTripKeepsEveryByte) {
  // One pattern goes through both codecs, so bytes without a meaning of their own, such as unused
  // and reserved, must survive too.
  const auto bytes = PatternRecord(256);
  EXPECT_EQ(ToVector(RevisionRecord::Decode(bytes).Encode()), bytes);
  EXPECT_EQ(ToVector(RevisionListHeader::Decode(bytes).Encode()), bytes);
}

TEST(RevisionRecordTest, FieldsLandAtTheirPositions) {
  // Decoding blanks gives texts at full width, so names that are not set below stay 12 blanks;
  // programCode starts as 0x2020 and has to be set.
  RevisionRecord r = RevisionRecord::Decode(std::vector<std::uint8_t>(256, ' '));
  r.stateCode = "NY";
  r.programCode = kGeneralLiabilityProgramCode;
  r.revisionId = "GL0193";
  r.description = "New York General Liability";
  r.SetFileName(1, "GLRA1.EXE");
  r.SetFileName(2, "QUOTE.EXE");
  r.SetFileName(5, "NYGLP.OCL");
  r.SetFileName(16, "NYGL.CLS");
  r.unused.fill('u');
  const auto b = ToVector(r.Encode());
  EXPECT_EQ(At(b, 0, 2), "NY");
  EXPECT_EQ(b[2], 7);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(At(b, 4, 6), "GL0193");
  // The text has 26 characters; reading 27 also checks the first padding blank.
  EXPECT_EQ(At(b, 10, 27), "New York General Liability ");
  EXPECT_EQ(At(b, 46, 12), "GLRA1.EXE   ");
  EXPECT_EQ(At(b, 58, 12), "QUOTE.EXE   ");
  // Name 5 starts at 46 + 12 * 4 = 94, and name 16 at 46 + 12 * 15 = 226.
  EXPECT_EQ(At(b, 94, 12), "NYGLP.OCL   ");
  EXPECT_EQ(At(b, 226, 12), "NYGL.CLS    ");
  EXPECT_EQ(At(b, 238, 18), std::string(18, 'u'));

  const RevisionRecord back = RevisionRecord::Decode(b);
  EXPECT_EQ(back.FileName(2), "QUOTE.EXE   ");  // kept with its blanks
  EXPECT_EQ(back.FileName(3), std::string(12, ' '));
  // The explicit length keeps the zero high byte of the program code from ending the string.
  EXPECT_EQ(back.MatchKey(), std::string("NY\x07\x00GL0193", 10));
  EXPECT_FALSE(back.IsFreeSlot());
  // One blank is enough: Encode pads the state to two.
  r.stateCode = " ";
  EXPECT_TRUE(RevisionRecord::Decode(r.Encode()).IsFreeSlot());
}

TEST(RevisionRecordTest, ListHeader) {
  RevisionListHeader h;
  h.lastRecord = 9;
  h.stateIndexTable[RevisionStateIndex("NY")] = 2;
  h.stateIndexTable[60] = 8;  // a state not in the table
  const auto b = ToVector(h.Encode());
  EXPECT_EQ(At(b, 0, 2), "  ");
  EXPECT_EQ(b[2], 0xFF);
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(b[4], 9);
  EXPECT_EQ(At(b, 6, 10), std::string(10, '\0'));
  // Entries are two bytes wide, so this is the low byte at offset 80; entry 60 below lies at 136.
  EXPECT_EQ(b[16 + 2 * 32], 2);  // NY is state 32
  EXPECT_EQ(b[16 + 2 * 60], 8);

  RevisionListHeader back = RevisionListHeader::Decode(b);
  // A new header starts with both sorted marks, so h encoded as sorted without a call to
  // MarkSorted.
  EXPECT_TRUE(back.IsSorted());
  EXPECT_EQ(back.FirstRecordOf("NY"), 2);
  // "ZZ" is not in the table and so reads entry 60, set to 8 above.
  EXPECT_EQ(back.FirstRecordOf("ZZ"), 8);
  back.MarkUnsorted();
  EXPECT_FALSE(back.IsSorted());
  EXPECT_EQ(At(ToVector(back.Encode()), 2, 2), "  ");
  back.MarkSorted();
  EXPECT_TRUE(back.IsSorted());

  // Sorted only with both marks.
  auto bad = b;
  // sortedFlag still holds -1; only the marker is spoiled.
  bad[0] = 'A';
  EXPECT_FALSE(RevisionListHeader::Decode(bad).IsSorted());
}

TEST(RevisionRecordTest, StateTable) {
  EXPECT_EQ(RevisionStateIndex("AL"), 0);
  EXPECT_EQ(RevisionStateIndex("NY"), 32);
  EXPECT_EQ(RevisionStateIndex("CW"), 52);
  EXPECT_EQ(RevisionStateIndex("++"), 59);
  // An unknown code gives the table size, one past "++".
  EXPECT_EQ(RevisionStateIndex("XX"), 60);
}

TEST(RevisionRecordTest, DiskStateAsTheListStoresIt) {
  EXPECT_EQ(ListStateCode("  "), "CW");
  EXPECT_EQ(ListStateCode(""), "CW");
  EXPECT_EQ(ListStateCode("CW"), "CW");
  EXPECT_EQ(ListStateCode("NY"), "NY");
  // A single blank does not make a state countrywide.
  EXPECT_EQ(ListStateCode("N "), "N ");
  // A disk record with a blank state matches a stored countrywide entry.
  RevisionRecord disk = RevisionRecord::Decode(std::vector<std::uint8_t>(256, ' '));
  disk.programCode = 3;
  disk.revisionId = "CW0194";
  RevisionRecord stored = disk;
  stored.stateCode = "CW";
  disk.stateCode = ListStateCode(disk.stateCode);
  // Without ListStateCode the keys would differ in their first two bytes, blanks against "CW".
  EXPECT_EQ(disk.MatchKey(), stored.MatchKey());
}

TEST(RevisionRecordTest, DamagedInputAndBadSubscripts) {
  for (std::size_t length : testing::WrongLengths(256)) {
    const std::vector<std::uint8_t> bad(length, ' ');
    ExpectDosError(dos_error::kInputPastEnd, [&] { RevisionRecord::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { RevisionListHeader::Decode(bad); });
  }
  RevisionRecord r;
  // Names count from 1, so 0 and 17 are the nearest subscripts outside the range.
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)r.FileName(0); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { r.SetFileName(17, "X"); });
  RevisionListHeader h;
  // The index table counts from 0, so 120 is the first subscript past its end.
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)h.stateIndexTable[120]; });
}

}  // namespace
}  // namespace zq::formats
