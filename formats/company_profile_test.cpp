/*
 * Checks the company profile against literal byte positions, then the file writer against real
 * files in a temporary directory. The record tests cover an exact round trip, the place of each
 * kind of field and the errors for wrong lengths and subscripts. The writer tests build an old
 * file from pattern bytes, write a different profile over it and compare what was kept with what
 * was replaced, both normally and with file faults injected.
 */
#include "formats/company_profile.hpp"

#include <gtest/gtest.h>

#include <iterator>

#include "formats/format_test_util.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/file_fault_testing.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

using testing::At;
using testing::ExpectDosError;
using testing::PatternRecord;
using testing::ToVector;
namespace dos_error = platform::dos_error;

// Covers the carried areas too, since a byte dropped or moved by either direction would make the
// records differ.
TEST(CompanyProfileRecordTest, RoundTripKeepsEveryByteOfBothRecords) {
  const auto one = PatternRecord(384, 0x11);
  const auto two = PatternRecord(384, 0x77);
  const CompanyProfileRecord p = CompanyProfileRecord::Decode(one, two);
  EXPECT_EQ(ToVector(p.EncodeRecord1()), one);
  EXPECT_EQ(ToVector(p.EncodeRecord2()), two);
}

TEST(CompanyProfileRecordTest, FieldsLandAtTheirPositions) {
  // Blanks rather than zeros, so the text fields and carried areas start as spaces, and a setting
  // left alone holds 0x2020.
  const std::vector<std::uint8_t> blank(384, ' ');
  CompanyProfileRecord p = CompanyProfileRecord::Decode(blank, blank);
  p.SetSetting(10, 4);
  p.SetSetting(13, 2);  // number of companies
  p.SetSetting(20, -1);
  p.profileNames[0] = "FIRST";
  p.profileNames[10] = "ELEVENTH";
  p.profileCodes[0] = 'A';
  p.profileCodes[3] = 0xFE;
  p.profileCodeTable[7] = 9;
  p.SetCompanyCode(0, "12345", "AB");
  p.SetCompanyCode(5, "99999", "WXYZ");
  p.profileIntegers[10] = 300;
  p.digit = '7';
  p.profileLong = 0x01020304;
  p.companyNames[0] = "FIRST MUTUAL INSURANCE COMPANY";
  p.companyNames[5] = std::string(70, 'Z');  // cut at 60
  p.companyCodeBytes[0] = 1;
  p.companyCodeBytes[5] = 200;

  const auto one = ToVector(p.EncodeRecord1());
  const auto two = ToVector(p.EncodeRecord2());
  // S(i) is stored at 20 + 2 * (i - 10): S(10) at 20, S(13) at 26 and S(20) at 40.
  EXPECT_EQ(one[20], 4);
  EXPECT_EQ(one[26], 2);
  EXPECT_EQ(one[40], 0xFF);
  EXPECT_EQ(At(one, 42, 9), "FIRST    ");
  // The last of eleven names starts at 42 + 10 * 9 = 132 and is padded to nine characters.
  EXPECT_EQ(At(one, 132, 9), "ELEVENTH ");
  EXPECT_EQ(one[181], 'A');
  EXPECT_EQ(one[184], 0xFE);
  // Entry 7 of the table is stored at 185 + 7 = 192; it is the cell (1, 3) read back at the end,
  // as 4 * 1 + 3 = 7.
  EXPECT_EQ(one[192], 9);
  EXPECT_EQ(At(one, 232, 9), "12345AB  ");
  // Company 5 starts at 232 + 5 * 9 = 277, its two codes filling all nine characters.
  EXPECT_EQ(At(one, 277, 9), "99999WXYZ");
  // W(10) is at 286 + 2 * 10 = 306, and 300 is 0x012C, so 0x2C comes before 0x01.
  EXPECT_EQ(one[306], 300 & 0xFF);
  EXPECT_EQ(one[307], 300 >> 8);
  EXPECT_EQ(one[308], '7');
  // The low byte of 0x01020304 comes first, at 309, and the high byte last, at 312.
  EXPECT_EQ(one[309], 4);
  EXPECT_EQ(one[312], 1);
  EXPECT_EQ(At(two, 0, 31), "FIRST MUTUAL INSURANCE COMPANY ");
  EXPECT_EQ(At(two, 300, 60), std::string(60, 'Z'));
  EXPECT_EQ(two[360], 1);
  EXPECT_EQ(two[365], 200);

  const CompanyProfileRecord back = CompanyProfileRecord::Decode(one, two);
  EXPECT_EQ(back.Setting(13), 2);
  EXPECT_EQ(back.NaicCode(0), "12345");
  EXPECT_EQ(back.SecondCode(0), "AB  ");
  EXPECT_EQ(back.CodeTableByte(1, 3), 9);
}

TEST(CompanyProfileRecordTest, DamagedInputAndBadSubscripts) {
  const std::vector<std::uint8_t> good(384, ' ');
  for (std::size_t length : testing::WrongLengths(384)) {
    const std::vector<std::uint8_t> bad(length, ' ');
    // Each record is given the wrong length in turn while the other is good, so both length checks
    // are exercised.
    ExpectDosError(dos_error::kInputPastEnd, [&] { CompanyProfileRecord::Decode(bad, good); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { CompanyProfileRecord::Decode(good, bad); });
  }
  CompanyProfileRecord p;
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)p.Setting(9); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { p.SetSetting(21, 0); });
  // NaicCode makes no subscript check of its own; the error comes from indexing the checked array
  // companyCodes.
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)p.NaicCode(6); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)p.CodeTableByte(2, 0); });
}

// The writer keeps what the file holds where the system writes nothing and
// replaces every field it does write.
TEST(CompanyProfileRecordTest, TheWriterKeepsTheFilesUnwrittenPositions) {
  platform::TempDir dir;
  const auto path = dir.path() / "OFFICE.ENV";
  std::vector<std::uint8_t> old = PatternRecord(384, 0x21);
  const auto two = PatternRecord(384, 0x43);
  old.insert(old.end(), two.begin(), two.end());
  old.push_back('X');  // past record 2: kept
  platform::ReplaceFile(path, old);

  const std::vector<std::uint8_t> blank(384, ' ');
  CompanyProfileRecord p = CompanyProfileRecord::Decode(blank, blank);
  p.SetSetting(13, 3);
  p.companyNames[2] = "THIRD MUTUAL";
  p.SetCompanyCode(2, "12345", "AB");
  p.companyCodeBytes[2] = 'C';
  p.profileLong = 70000;
  WriteCompanyProfileFile(path, p);

  const auto bytes = platform::ReadWholeFile(path);
  // 769 bytes: the two records and the one byte after them.
  ASSERT_EQ(bytes.size(), old.size());
  EXPECT_EQ(bytes.back(), 'X');
  const std::vector<std::uint8_t> r1(bytes.begin(), bytes.begin() + 384);
  const std::vector<std::uint8_t> r2(bytes.begin() + 384, bytes.begin() + 768);
  const CompanyProfileRecord back = CompanyProfileRecord::Decode(r1, r2);
  EXPECT_EQ(back.Setting(13), 3);
  EXPECT_EQ(back.companyNames[2].substr(0, 12), "THIRD MUTUAL");
  EXPECT_EQ(back.NaicCode(2), "12345");
  EXPECT_EQ(back.SecondCode(2), "AB  ");
  EXPECT_EQ(back.companyCodeBytes[2], 'C');
  EXPECT_EQ(back.profileLong, 70000);
  // Positions 1-20 and 314-384 of record 1, 367-384 of record 2.
  EXPECT_EQ(At(r1, 0, 20), At(old, 0, 20));
  // The profile being written was decoded from blanks, so its own carried bytes are spaces;
  // finding the old pattern here shows that the file's bytes won.
  EXPECT_EQ(At(r1, 313, 71), At(old, 313, 71));
  EXPECT_EQ(At(r2, 366, 18), At(old, 384 + 366, 18));
  EXPECT_EQ(At(r1, 20, 2), "  ");  // S(10) of the blank profile was written

  // A missing file is made from the profile alone.
  const auto fresh = dir.path() / "NEW.ENV";
  WriteCompanyProfileFile(fresh, p);
  const auto made = platform::ReadWholeFile(fresh);
  // With no old file the buffer grows from nothing to exactly two records, and the profile's own
  // carried bytes are used.
  ASSERT_EQ(made.size(), 768u);
  EXPECT_EQ(std::vector<std::uint8_t>(made.begin(), made.begin() + 384),
            ToVector(p.EncodeRecord1()));
}

TEST(CompanyProfileRecordTest, AFailingDiskLeavesTheOldProfileWhole) {
  platform::TempDir dir;
  const auto path = dir.path() / "OFFICE.ENV";
  std::vector<std::uint8_t> old = PatternRecord(384, 0x21);
  const auto two = PatternRecord(384, 0x43);
  old.insert(old.end(), two.begin(), two.end());
  // Decoded from other bytes than the old record 1, so a partly written profile could not pass for
  // the old one.
  CompanyProfileRecord p = CompanyProfileRecord::Decode(two, two);
  p.SetSetting(13, 5);
  // The first function puts the old file back, the second expects an error code exactly when a
  // fault was injected, and the third expects the old bytes and a single directory entry, so no
  // temporary file may remain.
  platform::SweepFileFaults(
      [&] { platform::ReplaceFile(path, old); },
      [&](bool faulted) {
        EXPECT_EQ(platform::CodeOf([&] { WriteCompanyProfileFile(path, p); }) != 0, faulted);
      },
      [&](const platform::FileFault&) {
        EXPECT_EQ(platform::ReadWholeFile(path), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
      });
}

}  // namespace
}  // namespace zq::formats
