/*
 * Checks the work record against its byte layout, from both sides: fields set and found at fixed
 * offsets after Encode, and bytes laid down and read back through Decode. Offsets in the byte
 * vectors count from 0, while drive entries count from 1. Further tests cover the packed strings
 * when they overflow their block, and the errors for wrong lengths and subscripts.
 */
#include "formats/work_file.hpp"

#include <gtest/gtest.h>

#include "formats/format_test_util.hpp"

namespace zq::formats {
namespace {

using testing::At;
using testing::ExpectDosError;
using testing::PatternRecord;
using testing::ToVector;
namespace dos_error = platform::dos_error;

// Compares both the bytes and the record, so a field that Decode or Encode dropped would show.
TEST(SystemWorkRecordTest, RoundTripKeepsEveryByte) {
  const auto bytes = PatternRecord(SystemWorkRecord::kRecordSize);
  const SystemWorkRecord record = SystemWorkRecord::Decode(bytes);
  EXPECT_EQ(ToVector(record.Encode()), bytes);
  EXPECT_EQ(SystemWorkRecord::Decode(record.Encode()), record);
}

TEST(SystemWorkRecordTest, FieldsLandAtTheirPositions) {
  SystemWorkRecord r = SystemWorkRecord::Decode(std::vector<std::uint8_t>(512, ' '));
  r.settings[0] = 2;
  // -3 is 0xFFFD; setting 20 starts at 2 * 20 = 40, so the low byte FD is expected at 40 and FF at
  // 41.
  r.settings[20] = -3;
  r.colourAttributes[0] = 7;
  r.colourAttributes[5] = 0x1E;
  r.frameCharacters[0] = 0xC9;
  r.frameCharacters[13] = 0xBC;
  r.installerTexts[0] = "AGENCY";
  // Fills its 19 characters completely, so T(4) must follow without a blank between them; the
  // check at 298 reads both in one piece.
  r.installerTexts[3] = "T3 OF NINETEEN CHAR";
  r.installerTexts[4] = "T4";
  r.installerTexts[7] = "SEVEN";
  r.systemFileNames[0] = "OFFICE.ENV";
  r.systemFileNames[3] = "SPARE";
  // Entry 1 gets C and entry 6 gets H, a different letter for each, which shows an index off by
  // one.
  for (int entry = 1; entry <= 6; ++entry) r.SetDriveLetter(entry, static_cast<char>('B' + entry));
  r.carriedText25 = "CARRIED";
  r.driveEntry7 = "H:";
  r.carriedCode2 = "XY";
  const auto b = ToVector(r.Encode());

  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[40], 0xFD);
  EXPECT_EQ(b[41], 0xFF);
  EXPECT_EQ(b[42], 7);
  EXPECT_EQ(b[52], 0x1E);
  EXPECT_EQ(b[54], 0xC9);
  EXPECT_EQ(b[67], 0xBC);
  EXPECT_EQ(At(b, 178, 7), "AGENCY ");
  EXPECT_EQ(At(b, 298, 21), "T3 OF NINETEEN CHART4");
  EXPECT_EQ(At(b, 333, 10), "SEVEN     ");
  EXPECT_EQ(At(b, 343, 12), "OFFICE.ENV  ");
  EXPECT_EQ(At(b, 379, 12), "SPARE       ");
  EXPECT_EQ(At(b, 391, 3), "C: ");          // entry 1, the program drive
  EXPECT_EQ(At(b, 391 + 3 * 14, 2), "F:");  // entry 4, the work drive
  EXPECT_EQ(At(b, 391 + 5 * 14, 2), "H:");
  EXPECT_EQ(At(b, 475, 8), "CARRIED ");
  EXPECT_EQ(At(b, 502, 4), "H:XY");

  const SystemWorkRecord back = SystemWorkRecord::Decode(b);
  EXPECT_EQ(back.installationType(), 2);
  EXPECT_EQ(back.DrivePrefix(SystemWorkRecord::kProgramDriveEntry), "C:");
  EXPECT_EQ(back.DrivePrefix(SystemWorkRecord::kWorkDriveEntry), "F:");
  // The name was set without padding; the blanks come from Encode and stay in the decoded text.
  EXPECT_EQ(back.companyProfileFileName(), "OFFICE.ENV  ");
  EXPECT_EQ(back.installerTexts[3], "T3 OF NINETEEN CHAR");
  EXPECT_EQ(back.installerTexts[4], "T4");
}

// The 12 characters behind the colon are carried data, so setting a letter must not blank or
// shorten them. Entry 3 is index 2 of the table.
TEST(SystemWorkRecordTest, SettingADriveLetterKeepsTheRestOfTheEntry) {
  SystemWorkRecord r = SystemWorkRecord::Decode(PatternRecord(512));
  const std::string before = r.driveTable[2];
  r.SetDriveLetter(3, 'D');
  EXPECT_EQ(r.driveTable[2].substr(0, 2), "D:");
  EXPECT_EQ(r.driveTable[2].substr(2), before.substr(2));
}

TEST(SystemWorkRecordTest, PackedStrings) {
  SystemWorkRecord r = SystemWorkRecord::Decode(std::vector<std::uint8_t>(512, 0));
  // Nine zero lengths: nine empty texts.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(r.PackedString(k), "") << k;

  CheckedArray<std::string, 9> texts;
  texts[0] = "ONE";
  texts[2] = "THREE";
  texts[8] = "NINE";
  r.SetPackedStrings(texts);
  EXPECT_EQ(r.packedStrings[0], 3);
  EXPECT_EQ(r.packedStrings[1], 0);
  EXPECT_EQ(r.packedStrings[2], 5);
  // Texts start right behind the nine length bytes and have no separators; the empty ones take no
  // room, so ONE, THREE and NINE stand together.
  EXPECT_EQ(At(ToVector(r.packedStrings), 9, 12), "ONETHREENINE");
  EXPECT_EQ(r.PackedStrings(), texts);

  // More than 101 characters: what does not fit is cut, the rest get nothing.
  texts[0] = std::string(90, 'A');
  texts[2] = std::string(20, 'B');
  // 101 - 90 leaves 11 characters for text 2, and nothing for text 8.
  r.SetPackedStrings(texts);
  EXPECT_EQ(r.PackedString(0), std::string(90, 'A'));
  EXPECT_EQ(r.PackedString(2), std::string(11, 'B'));
  EXPECT_EQ(r.PackedString(8), "");
}

TEST(SystemWorkRecordTest, PackedLengthsBeyondTheFieldAreCutAtItsEnd) {
  std::vector<std::uint8_t> bytes(512, 'x');
  // Lengths 60, 60, 60, ... add up to far more than 101.
  for (int k = 0; k < 9; ++k) bytes[68 + static_cast<std::size_t>(k)] = 60;
  const SystemWorkRecord r = SystemWorkRecord::Decode(bytes);
  EXPECT_EQ(r.PackedString(0).size(), 60u);
  // 101 characters less the 60 of text 0.
  EXPECT_EQ(r.PackedString(1).size(), 41u);  // up to the end of the 110 bytes
  EXPECT_EQ(r.PackedString(2), "");
  // Cutting happens only when a text is read out; the length bytes of 60 go back unchanged.
  EXPECT_EQ(ToVector(r.Encode()), bytes);  // stored as read
}

// A blank entry is not an error: the prefix keeps its two characters, a blank and the colon.
TEST(SystemWorkRecordTest, BlankDriveEntryGivesABlankPrefix) {
  const SystemWorkRecord r = SystemWorkRecord::Decode(std::vector<std::uint8_t>(512, ' '));
  EXPECT_EQ(r.DrivePrefix(2), " :");
}

TEST(SystemWorkRecordTest, DamagedInputAndBadSubscripts) {
  for (std::size_t length : testing::WrongLengths(512)) {
    ExpectDosError(dos_error::kInputPastEnd,
                   [&] { SystemWorkRecord::Decode(std::vector<std::uint8_t>(length, ' ')); });
  }
  // An empty record will do, since the subscript is checked before any content is used. The values
  // tried lie just outside the ranges, such as 21 for settings 0-20, or 0 and 7 for drive entries
  // 1-6.
  SystemWorkRecord r;
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)r.settings[21]; });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)r.colourAttributes[-1]; });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)r.DriveLetter(0); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { r.SetDriveLetter(7, 'C'); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)r.PackedString(9); });
}

}  // namespace
}  // namespace zq::formats
