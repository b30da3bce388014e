/*
 * Pins the byte layout of the 640-byte policy records and the behaviour of the whole-file codec
 * built on them. Builders fill records with values that mostly depend on their index, so a field
 * packed at the wrong offset shows up as a wrong number. The record tests pack such a value, look
 * at single positions, then unpack and pack again to compare bytes. The whole-file tests start
 * from one encoded sample of ten records, which they decode, damage, extend or write to a
 * temporary directory. Byte positions are counted from 1, while the sample's byte offsets count
 * records from 0, so index 1 there is record 2 in messages and in At.
 */
#include "formats/policy_work_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <functional>
#include <random>

#include "formats/format_test_util.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

using platform::CodeOf;
using testing::IntAt;
using testing::RealAt;
using testing::TextAt;

// Both ends are counted from 1 and belong to the range: 11 to 13 looks at r[10], r[11] and r[12].
// last must not go past 640, and a range with first above last counts as blank.
bool BlankFrom(const PolicyRecordBuffer& r, std::size_t first, std::size_t last) {
  for (std::size_t p = first; p <= last; ++p) {
    if (r[p - 1] != ' ') return false;
  }
  return true;
}
// Alters a record after packing, to get stored words the packer itself would not write. The value
// takes two bytes, so 639 is the highest usable position.
void PutIntAt(PolicyRecordBuffer& r, std::size_t position, std::int16_t value) {
  EncodeInt16(r.data() + position - 1, value);
}

// Gives each array its own number pattern, so that a swapped or shifted field cannot pass for its
// neighbour.
PolicyHeaderRecord SampleHeader() {
  PolicyHeaderRecord h;
  h.fileBaseName = PolicyFileBaseName("07", "AB");
  h.revisionId = "GL0118";
  for (std::size_t i = 0; i < h.headerInts.size(); ++i) {
    h.headerInts[i] = static_cast<std::int16_t>(100 + i);
  }
  // Elements 0, 1, 2 and 11 are stored as powers of two, which the general fill of 100 + i could
  // not be. They must lie in 0..14; 14 is the upper limit, stored as 16384.
  h.headerInts[0] = 1;
  h.headerInts[1] = 4;
  h.headerInts[2] = 0;
  h.headerInts[11] = 14;
  // Elements 8 to 10 are stored twice: in the array from byte 26 on, and again at bytes 14, 16 and
  // 18, the last one as two characters of text.
  h.headerInts[8] = 640;
  h.headerInts[9] = 12;
  h.headerInts[10] = 7;
  h.headerTexts = {"NY", "T1", "T2", "T3", "01011995", "ABCDE", "GL0118"};
  for (std::size_t i = 0; i < 36; ++i) h.headerReals[i] = 0.5f + static_cast<float>(i);
  for (std::size_t i = 0; i < 11; ++i) h.furtherReals[i] = -1.0f - static_cast<float>(i);
  // The subtraction wraps in std::size_t and the cast to 16 bits brings the negative number back:
  // i = 15 gives -16, which is looked up at byte 379.
  for (std::size_t i = 0; i < 16; ++i) h.furtherInts[i] = static_cast<std::int16_t>(-1 - i);
  for (std::size_t g = 0; g < 4; ++g) {
    for (std::size_t k = 0; k < 9; ++k) h.groups[g].ints[k] = static_cast<std::int16_t>(g * 10 + k);
    h.groups[g].twinInts[8] = {static_cast<std::int16_t>(70 + g),
                               static_cast<std::int16_t>(80 + g)};
    h.groups[g].reals = {1.0f * static_cast<float>(g), 2.0f, 3.0f};
    h.groups[g].word = static_cast<std::int16_t>(500 + g);
    // Four words of each group are stored, codes 4 to 7; codes 0 to 3 have no place in the record.
    // Code 7 goes out as a power of two, so g + 2 keeps it at 2..5.
    h.groups[g].codes = {0, 0, 0, 0, 4, 5, 6, static_cast<std::int16_t>(g + 2)};
    h.groups[g].factors = {1.25f, 1.5f, 1.75f + static_cast<float>(g)};
  }
  h.recordMarker = 42;
  return h;
}

TEST(PolicyHeaderRecordTest, FieldsAtTheirBytes) {
  const PolicyHeaderRecord h = SampleHeader();
  const PolicyRecordBuffer r = PackHeaderRecord(h);
  EXPECT_EQ(IntAt(r, 1), 7000);
  EXPECT_EQ(TextAt(r, 3, 8), "G07AB   ");
  EXPECT_TRUE(BlankFrom(r, 11, 13));
  EXPECT_EQ(IntAt(r, 14), 640);
  EXPECT_EQ(IntAt(r, 16), 12);
  EXPECT_EQ(TextAt(r, 18, 2), " 7");
  EXPECT_EQ(TextAt(r, 20, 6), "GL0118");
  // Elements 0, 1, 2 and 11 as powers of two, the others plain.
  EXPECT_EQ(IntAt(r, 26), 2);
  EXPECT_EQ(IntAt(r, 28), 16);
  EXPECT_EQ(IntAt(r, 30), 1);
  EXPECT_EQ(IntAt(r, 26 + 2 * 11), 16384);
  EXPECT_EQ(IntAt(r, 26 + 2 * 3), 103);
  EXPECT_EQ(IntAt(r, 26 + 2 * 8), 640);
  // Element 43 is the last one stored: it takes bytes 112 and 113, and the texts start at 114.
  EXPECT_EQ(IntAt(r, 26 + 2 * 43), 143);
  EXPECT_EQ(TextAt(r, 114, 6), "NY    ");
  EXPECT_EQ(TextAt(r, 138, 8), "01011995");
  EXPECT_EQ(TextAt(r, 146, 5), "ABCDE");
  EXPECT_EQ(TextAt(r, 151, 10), "GL0118    ");
  EXPECT_EQ(RealAt(r, 161), 0.5f);
  EXPECT_EQ(RealAt(r, 161 + 4 * 35), 35.5f);
  EXPECT_EQ(RealAt(r, 305 + 4 * 10), -11.0f);
  EXPECT_EQ(IntAt(r, 349 + 2 * 15), -16);
  // The four groups are stored field by field, not one group after another: first the nine ints of
  // each group, 18 bytes apart, then the twin words, the reals and so on. Group 3, element 8 is 3
  // * 10 + 8 = 38, at byte 451.
  EXPECT_EQ(IntAt(r, 381 + 18 * 3 + 2 * 8), 38);
  EXPECT_EQ(IntAt(r, 453 + 4 * 2 + 2), 82);
  EXPECT_EQ(RealAt(r, 469 + 12 * 3), 3.0f);
  EXPECT_EQ(IntAt(r, 517 + 2 * 3), 503);
  EXPECT_EQ(IntAt(r, 525 + 8 * 1), 4);
  EXPECT_EQ(IntAt(r, 525 + 8 * 1 + 4), 6);
  EXPECT_EQ(IntAt(r, 525 + 8 * 1 + 6), 8);  // code 7 = 3 as 2^3
  EXPECT_EQ(RealAt(r, 557 + 12 * 3 + 8), 4.75f);
  EXPECT_TRUE(BlankFrom(r, 605, 639));
  EXPECT_EQ(r[639], 42);

  PolicyHeaderRecord back;
  UnpackHeaderRecord(r, back);
  EXPECT_EQ(back.headerInts[1], 4);
  EXPECT_EQ(back.headerInts[11], 14);
  EXPECT_EQ(back.headerInts[44], 0);  // not stored
  EXPECT_EQ(back.groups[1].codes[7], 3);
  EXPECT_EQ(back.groups[2].twinInts[8][1], 82);
  // Unpacking keeps the full ten-character field with its blanks, so the unpacked header differs
  // from the sample although the bytes agree.
  EXPECT_EQ(back.headerTexts[6], "GL0118    ");
  // The comparison is made on bytes, because a field that unpacking dropped or shifted would come
  // back different here even if no line above looks at it.
  EXPECT_EQ(PackHeaderRecord(back), r);
}

// The field at byte 18 keeps the right-hand two characters and is padded on the left: 123 and -123
// both give "23". The sign and the hundreds are lost there, so the full number has to come from
// the array, at byte 46.
TEST(PolicyHeaderRecordTest, LastTwoCharactersOfTheDecimalText) {
  const std::pair<std::int16_t, const char*> cases[] = {{7, " 7"},  {123, "23"},  {0, " 0"},
                                                        {-5, "-5"}, {-123, "23"}, {10, "10"}};
  for (const auto& [value, text] : cases) {
    PolicyHeaderRecord h;
    h.headerInts[10] = value;
    EXPECT_EQ(TextAt(PackHeaderRecord(h), 18, 2), text) << value;
  }
}

// kind selects the record type the line is packed with: 0 gives 7101, 1 gives 7201 and 2 gives
// 7301.
CoverageLineRecord SampleLine(int kind) {
  CoverageLineRecord line;
  for (std::size_t k = 0; k < 40; ++k) line.lineInts[k] = static_cast<std::int16_t>(k * 7);
  line.lineInts[kLineIndex] = 12;
  line.lineInts[kSublineKind] = static_cast<std::int16_t>(kind);
  line.lineInts[kLineStatus] = 4;
  line.lineTexts = {"DESCRIPTION", "TEXT ONE", "YES", "CODE3X", "TEN CHARS!"};
  for (std::size_t k = 0; k < 10; ++k) line.lineFactors[k] = 1.0f + static_cast<float>(k) / 4;
  line.lineFactors[0] = 41620.0f;
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < 23; ++i) {
      line.worksheet[row][i] = static_cast<float>(row * 100 + i) + 0.5f;
    }
  }
  line.lineAmounts = {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f};
  for (std::size_t set = 0; set < 2; ++set) {
    for (std::size_t cell = 0; cell < 3; ++cell) {
      for (std::size_t group = 0; group < 3; ++group) {
        // The value spells out its own index: set 1, cell 2, group 0 is 120. Cells and groups
        // stored in the wrong order would show at once.
        line.limitCells[set][cell][group] = static_cast<float>(100 * set + 10 * cell + group);
      }
    }
  }
  line.lineWord = -7;
  // Bit 0 is set here, so a line of kind 1 does not keep this value: packing it leaves 0x0106.
  line.lineFlags = 0x0107;
  line.lineCodes = {"FIRST", "SECOND"};
  line.lineSubStatus = 2;
  line.currentLineValueA = 123.5f;
  line.currentLineValueB = -0.25f;
  line.recordMarker = 200;
  return line;
}

TEST(CoverageLineRecordTest, FieldsAtTheirBytes) {
  // Not const, because packing may correct the flags in the line itself as well as in the bytes.
  CoverageLineRecord line = SampleLine(2);
  const PolicyRecordBuffer r = PackCoverageLine(line, true);
  EXPECT_EQ(IntAt(r, 1), 7301);
  EXPECT_EQ(IntAt(r, 3), 12);
  EXPECT_EQ(IntAt(r, 5), 2);
  EXPECT_EQ(IntAt(r, 7), 16);  // status 4 as 2^4
  EXPECT_EQ(IntAt(r, 2 * 3 + 3), 21);
  // Element k is at byte 2 * k + 3. Element 29 holds 29 * 7 = 203 at byte 61, and the description
  // follows directly at 63.
  EXPECT_EQ(IntAt(r, 2 * 29 + 3), 203);
  EXPECT_EQ(TextAt(r, 63, 11), "DESCRIPTION");
  EXPECT_TRUE(BlankFrom(r, 74, 132));
  EXPECT_EQ(TextAt(r, 133, 8), "TEXT ONE");
  // One byte is kept of this text, so "YES" is stored as "Y" and also comes back as "Y".
  EXPECT_EQ(TextAt(r, 213, 1), "Y");
  EXPECT_EQ(TextAt(r, 214, 6), "CODE3X");
  EXPECT_EQ(TextAt(r, 220, 10), "TEN CHARS!");
  EXPECT_EQ(RealAt(r, 230), 41620.0f);
  EXPECT_EQ(RealAt(r, 230 + 4 * 9), 3.25f);
  EXPECT_EQ(RealAt(r, 270 + 4 * 16), 16.5f);
  EXPECT_EQ(RealAt(r, 362 + 4 * 22), 122.5f);
  EXPECT_EQ(RealAt(r, 454 + 4 * 4), 14.0f);
  EXPECT_EQ(RealAt(r, 474), 200.5f);
  EXPECT_EQ(RealAt(r, 474 + 4 * 22), 222.5f);
  // Set 0, group 2, cell 1; set 1, group 0, cell 2.
  EXPECT_EQ(RealAt(r, 566 + 8 * 2), 12.0f);
  EXPECT_EQ(RealAt(r, 590 + 4), 120.0f);
  EXPECT_EQ(IntAt(r, 614), -7);
  EXPECT_TRUE(BlankFrom(r, 616, 617));
  EXPECT_EQ(IntAt(r, 618), 0x0107);
  EXPECT_TRUE(BlankFrom(r, 620, 623));
  EXPECT_EQ(RealAt(r, 624), 123.5f);
  EXPECT_EQ(RealAt(r, 628), -0.25f);
  EXPECT_EQ(TextAt(r, 632, 6), "SECOND");
  EXPECT_EQ(IntAt(r, 638), 4);  // sub-status 2 as 2^2
  EXPECT_EQ(r[639], 200);

  CoverageLineRecord back;
  UnpackCoverageLine(r, true, back);
  EXPECT_EQ(back.lineInts[kLineStatus], 4);
  EXPECT_EQ(back.lineSubStatus, 2);
  EXPECT_EQ(back.lineTexts[2], "Y");
  EXPECT_EQ(back.worksheet, line.worksheet);
  EXPECT_EQ(back.limitCells[1][2][0], 120.0f);
  EXPECT_EQ(back.limitCells[1][0][0], 0.0f);  // cell 0 is not stored
  EXPECT_EQ(back.lineAmounts[5], 0.0f);       // amount 5 is not stored
  EXPECT_EQ(PackCoverageLine(back, true), r);
}

// The kind decides the type word whenever it is 0, 1 or 2, even against the type the line was read
// with: kind 1 read as 7101 is written as 7201. Changing a line's kind therefore changes its
// record type at the next write.
TEST(CoverageLineRecordTest, TypeFromSublineKindOrAsRead) {
  struct Case {
    std::int16_t kind;
    std::int16_t readType;
    std::int16_t written;
  };
  const Case cases[] = {
      {0, 7101, 7101},
      {1, 7101, 7201},
      {2, 7201, 7301},
      // A kind outside 0..2 keeps the type the line was read with.
      {3, 7201, 7201},
      {-1, 7301, 7301},
      {100, 7101, 7101},
  };
  for (const Case& c : cases) {
    CoverageLineRecord line = SampleLine(0);
    line.lineInts[kSublineKind] = c.kind;
    line.recordType = c.readType;
    const PolicyRecordBuffer r = PackCoverageLine(line, true);
    EXPECT_EQ(IntAt(r, 1), c.written) << c.kind;
    EXPECT_EQ(IntAt(r, 5), c.kind);
    CoverageLineRecord back;
    UnpackCoverageLine(r, true, back);
    EXPECT_EQ(PackCoverageLine(back, true), r) << c.kind;
  }
  // Read from a stored record with an odd kind, it goes back as it came.
  CoverageLineRecord line = SampleLine(1);
  PolicyRecordBuffer stored = PackCoverageLine(line, true);
  // No type can be derived from kind 9, so the bytes can only match below if unpacking kept the
  // stored 7201.
  PutIntAt(stored, 5, 9);
  CoverageLineRecord read;
  UnpackCoverageLine(stored, true, read);
  EXPECT_EQ(PackCoverageLine(read, true), stored);

  CoverageLineRecord untyped = SampleLine(0);
  // Neither kind 5 nor read type 0 yields a type. Packing has to fail, since a record written with
  // type word 0 would read back as a freed slot.
  untyped.lineInts[kSublineKind] = 5;
  untyped.recordType = 0;
  EXPECT_EQ(CodeOf([&] { PackCoverageLine(untyped, true); }),
            platform::dos_error::kIllegalFunctionCall);
}

// The bit is cleared on packing and on unpacking alike: 0x0005 becomes 0x0004 and 0x0007 becomes
// 0x0006. A stored 7201 line with bit 0 set is thus a case where reading and writing do not give
// the same bytes.
TEST(CoverageLineRecordTest, SublineOneClearsFlagBitZeroInMemoryAndOnDisk) {
  CoverageLineRecord line = SampleLine(1);
  line.lineFlags = 0x0005;
  const PolicyRecordBuffer r = PackCoverageLine(line, true);
  EXPECT_EQ(line.lineFlags, 0x0004);
  EXPECT_EQ(IntAt(r, 618), 0x0004);

  PolicyRecordBuffer stored = r;
  PutIntAt(stored, 618, 0x0007);
  CoverageLineRecord back;
  UnpackCoverageLine(stored, true, back);
  EXPECT_EQ(back.lineFlags, 0x0006);

  CoverageLineRecord other = SampleLine(0);
  // Kind 0 keeps bit 0, both in the bytes and in the line.
  other.lineFlags = 0x0005;
  EXPECT_EQ(IntAt(PackCoverageLine(other, true), 618), 0x0005);
  EXPECT_EQ(other.lineFlags, 0x0005);
}

TEST(CoverageLineRecordTest, ThirdWorksheetRowOnlyForType7301WithTheSwitch) {
  for (int kind : {0, 1}) {
    CoverageLineRecord line = SampleLine(kind);
    EXPECT_TRUE(BlankFrom(PackCoverageLine(line, true), 474, 565)) << kind;
  }
  CoverageLineRecord line = SampleLine(2);
  // Kind 2 alone is not enough: a freshly built line packed with the switch false gets blanks
  // where row 2 would go.
  const PolicyRecordBuffer withoutSwitch = PackCoverageLine(line, false);
  EXPECT_TRUE(BlankFrom(withoutSwitch, 474, 565));

  // Read with the switch false, row 2 of the slot is left untouched.
  const PolicyRecordBuffer withSwitch = PackCoverageLine(line, true);
  CoverageLineRecord slot;
  // A value that is not in the stored record, so that an unpack which writes or clears row 2 is
  // noticed.
  slot.worksheet[2].fill(-3.0f);
  UnpackCoverageLine(withSwitch, false, slot);
  EXPECT_EQ(slot.worksheet[2][0], -3.0f);
  EXPECT_EQ(slot.worksheet[1][0], 100.5f);
  // ... and the bytes go back as they were.
  EXPECT_EQ(PackCoverageLine(slot, false), withSwitch);
}

TEST(CoverageLineRecordTest, BlankOrZeroLimitCellsReadAsZero) {
  CoverageLineRecord line = SampleLine(0);
  PolicyRecordBuffer stored = PackCoverageLine(line, true);
  // Offset 565 is position 566, the first limit cell. Four blanks are not taken as a stored number
  // but as zero.
  std::fill_n(stored.begin() + 565, 4, static_cast<std::uint8_t>(' '));  // set 0, group 0, cell 1
  std::fill_n(stored.begin() + 569, 4, static_cast<std::uint8_t>(0));    // set 0, group 0, cell 2
  CoverageLineRecord back;
  UnpackCoverageLine(stored, true, back);
  EXPECT_EQ(back.limitCells[0][1][0], 0.0f);
  EXPECT_EQ(back.limitCells[0][2][0], 0.0f);
  EXPECT_EQ(back.limitCells[0][1][1], 11.0f);
  // Blanks and zero bytes both read as 0.0, yet each form has to come back as it was stored. An
  // untouched cell must not be rewritten just because its value is zero.
  EXPECT_EQ(PackCoverageLine(back, true), stored);
  // A value put there later is written as a real.
  back.limitCells[0][1][0] = 2.5f;
  EXPECT_EQ(RealAt(PackCoverageLine(back, true), 566), 2.5f);
}

TEST(CoverageLineRecordTest, StatusIsStoredAsItsPowerOfTwo) {
  CoverageLineRecord line = SampleLine(0);
  line.lineInts[kLineStatus] = 4;
  const PolicyRecordBuffer r = PackCoverageLine(line, true);
  EXPECT_EQ(IntAt(r, 7), 16);
  CoverageLineRecord back;
  UnpackCoverageLine(r, true, back);
  EXPECT_EQ(back.lineInts[kLineStatus], 4);

  // The largest power of two in a signed 16-bit word is 2^14 = 16384; 15 would need 32768.
  // Negative numbers have no such word either, so the permitted range is 0..14.
  line.lineInts[kLineStatus] = 15;
  EXPECT_EQ(CodeOf([&] { PackCoverageLine(line, true); }), platform::dos_error::kOverflow);
  // Back to a number that can be stored, so that the second failure can only come from the
  // sub-status.
  line.lineInts[kLineStatus] = 4;
  line.lineSubStatus = -1;
  EXPECT_EQ(CodeOf([&] { PackCoverageLine(line, true); }), platform::dos_error::kOverflow);
}

TEST(SecondaryLineRecordTest, NewCodeRecordLayout) {
  // The coverage line has room for 70 characters of description, bytes 63 to 132. What lies beyond
  // them goes into the secondary record at byte 9, here the 23 characters after the run of A.
  const std::string description = std::string(70, 'A') + "TAIL OF THE DESCRIPTION";
  const PolicyRecordBuffer r = PackSecondaryLine(NewCodeRecord(1, 33, 5, description, 9));
  EXPECT_EQ(IntAt(r, 1), 7202);
  EXPECT_EQ(IntAt(r, 3), 33);
  EXPECT_EQ(IntAt(r, 5), 1);
  // Status 5 is stored as 2^5 = 32.
  EXPECT_EQ(IntAt(r, 7), 32);
  EXPECT_EQ(TextAt(r, 9, 23), "TAIL OF THE DESCRIPTION");
  EXPECT_TRUE(BlankFrom(r, 32, 193));
  EXPECT_EQ(IntAt(r, 194), 1);
  EXPECT_TRUE(BlankFrom(r, 196, 639));
  EXPECT_EQ(r[639], 9);
  EXPECT_EQ(PackSecondaryLine(UnpackSecondaryLine(r)), r);
  // Secondary types exist for kinds 0 to 2 only, so kind 3 is refused when the record is made,
  // before any packing.
  EXPECT_EQ(CodeOf([&] { NewCodeRecord(3, 1, 1, "", 0); }),
            platform::dos_error::kIllegalFunctionCall);
}

TEST(PackageRecordTest, FieldsAtTheirBytes) {
  PolicyStatusRecord s;
  for (std::size_t k = 0; k < 41; ++k) s.packageInts[k] = static_cast<std::int16_t>(k + 1);
  // Covers both ends of the range that can be stored: 0 goes out as 1 and 14 as 16384.
  s.packageStatuses = {0, 1, 2, 3, 4, 14};
  // Codes are six characters wide: "A" is filled up with blanks and the seven characters of the
  // last one are cut to "FFFFFF".
  s.packageCodes = {"A", "BB", "CCC", "DDDD", "EEEEE", "FFFFFFX"};
  for (std::size_t k = 0; k < 6; ++k) s.packageCouples[k] = {static_cast<float>(k), -1.0f};
  for (std::size_t row = 0; row < 18; ++row) {
    for (std::size_t j = 0; j < 6; ++j) s.packageRows[row][j] = static_cast<float>(row * 6 + j);
  }
  s.recordMarker = 3;
  const PolicyRecordBuffer r = Pack7700Record(s);
  EXPECT_EQ(IntAt(r, 1), 7700);
  EXPECT_EQ(IntAt(r, 3), 1);
  EXPECT_EQ(IntAt(r, 3 + 2 * 40), 41);
  EXPECT_EQ(IntAt(r, 85), 1);
  EXPECT_EQ(IntAt(r, 85 + 2 * 5), 16384);
  EXPECT_EQ(TextAt(r, 97, 6), "A     ");
  EXPECT_EQ(TextAt(r, 97 + 6 * 5, 6), "FFFFFF");
  EXPECT_EQ(RealAt(r, 133 + 8 * 5), 5.0f);
  EXPECT_EQ(RealAt(r, 133 + 8 * 5 + 4), -1.0f);
  // Rows are 24 bytes apart and hold six reals each. Row 17, element 5 is 17 * 6 + 5 = 107, the
  // last real, ending at byte 612 just before the blanks.
  EXPECT_EQ(RealAt(r, 181 + 24 * 17 + 4 * 5), 107.0f);
  EXPECT_TRUE(BlankFrom(r, 613, 639));
  EXPECT_EQ(r[639], 3);
  PolicyStatusRecord back;
  Unpack7700Record(r, back);
  EXPECT_EQ(back.packageStatuses, s.packageStatuses);
  EXPECT_EQ(back.packageRows, s.packageRows);
  EXPECT_EQ(Pack7700Record(back), r);
}

TEST(ManualLinesRecordTest, FieldsAtTheirBytes) {
  ManualLinesRecord m;
  for (std::size_t line = 0; line < 10; ++line) {
    m.manualLabels[line] = "LABEL " + std::to_string(line);
    m.manualReals[line] = {static_cast<float>(line), 0.5f, -2.0f};
  }
  m.manualSubStatus = 6;
  m.recordMarker = 0;
  const PolicyRecordBuffer r = Pack7800Record(m);
  EXPECT_EQ(IntAt(r, 1), 7800);
  EXPECT_EQ(TextAt(r, 3 + 52 * 9, 40), "LABEL 9" + std::string(33, ' '));
  EXPECT_EQ(RealAt(r, 3 + 52 * 9 + 40), 9.0f);
  EXPECT_EQ(RealAt(r, 3 + 52 * 9 + 48), -2.0f);
  EXPECT_TRUE(BlankFrom(r, 523, 637));
  EXPECT_EQ(IntAt(r, 638), 64);
  EXPECT_EQ(r[639], 0);
  ManualLinesRecord back;
  Unpack7800Record(r, back);
  EXPECT_EQ(back.manualSubStatus, 6);
  EXPECT_EQ(Pack7800Record(back), r);
}

TEST(MemoRecordTest, TextIsCutOrPaddedTo240) {
  MemoRecord m;
  m.memoText = std::string(300, 'M');
  for (std::size_t g = 0; g < 4; ++g) {
    // Numbers the reals 0 to 59 in storage order, so the last one, g = 3, j = 2, i = 4, must be 59
    // at byte 479.
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t i = 0; i < 5; ++i)
        m.memoReals[g][j][i] = static_cast<float>(g * 15 + j * 5 + i);
    }
  }
  m.manualSubStatus = 3;
  PolicyRecordBuffer r = Pack7900Record(m);
  EXPECT_EQ(IntAt(r, 1), 7900);
  EXPECT_EQ(TextAt(r, 3, 240), std::string(240, 'M'));
  EXPECT_EQ(RealAt(r, 243 + 60 * 3 + 20 * 2 + 4 * 4), 59.0f);
  EXPECT_TRUE(BlankFrom(r, 483, 637));
  EXPECT_EQ(IntAt(r, 638), 8);
  MemoRecord back;
  Unpack7900Record(r, back);
  EXPECT_EQ(back.memoReals, m.memoReals);
  EXPECT_EQ(Pack7900Record(back), r);

  // The short text has to be filled up to byte 242 with blanks; the reals start at 243 whatever
  // the length of the text.
  m.memoText = "TEN CHARS.";
  r = Pack7900Record(m);
  EXPECT_EQ(TextAt(r, 3, 10), "TEN CHARS.");
  EXPECT_TRUE(BlankFrom(r, 13, 242));
}

// A file with every record type, a freed slot and a record of a type the
// pass does not know.
std::vector<std::uint8_t> SampleFileBytes() {
  // Later tests reach these records by position, so their order matters: records[3], the line of
  // kind 2, is record number 5 and has index 4 in the byte offsets. A record inserted in between
  // would shift those numbers.
  PolicyWorkFile file;
  file.header = SampleHeader();
  file.records.emplace_back(SampleLine(0));
  // 90 characters are 20 more than the coverage line holds, so this record carries a remainder of
  // 20.
  file.records.emplace_back(NewCodeRecord(0, 12, 4, std::string(90, 'D'), 1));
  file.records.emplace_back(SampleLine(1));
  file.records.emplace_back(SampleLine(2));
  // A default raw record is a cleared one with type word 0, the same as a freed slot.
  file.records.emplace_back(RawPolicyRecord{});
  PolicyStatusRecord package;
  package.packageStatuses = {1, 1, 1, 1, 1, 1};
  file.records.emplace_back(package);
  ManualLinesRecord manual;
  manual.manualSubStatus = 1;
  file.records.emplace_back(manual);
  MemoRecord memo;
  memo.memoText = "MEMO";
  file.records.emplace_back(memo);
  RawPolicyRecord other;
  PutIntAt(other.bytes, 1, 1234);
  file.records.emplace_back(other);
  // Set after the last record is added, as the count reaches 10 only then.
  file.header.headerInts[9] = static_cast<std::int16_t>(file.RecordCount());
  return EncodePolicyWorkFile(file, true);
}

TEST(PolicyWorkFileTest, RecordsDecodeByTypeAndRoundTrip) {
  const std::vector<std::uint8_t> bytes = SampleFileBytes();
  ASSERT_EQ(bytes.size(), 10 * kPolicyRecordSize);
  PolicyWorkFile file = DecodePolicyWorkFile(bytes, true);
  ASSERT_EQ(file.RecordCount(), 10u);
  EXPECT_TRUE(std::holds_alternative<CoverageLineRecord>(file.records[0]));
  EXPECT_TRUE(std::holds_alternative<SecondaryLineRecord>(file.records[1]));
  EXPECT_TRUE(std::holds_alternative<RawPolicyRecord>(file.records[4]));
  EXPECT_TRUE(std::holds_alternative<PolicyStatusRecord>(file.records[5]));
  EXPECT_TRUE(std::holds_alternative<ManualLinesRecord>(file.records[6]));
  EXPECT_TRUE(std::holds_alternative<MemoRecord>(file.records[7]));
  EXPECT_EQ(TypeOf(file.records[4]), 0);
  EXPECT_EQ(TypeOf(file.records[8]), 1234);
  EXPECT_EQ(TypeOf(file.records[3]), 7301);
  EXPECT_EQ(std::get<CoverageLineRecord>(file.records[3]).worksheet[2][5], 205.5f);
  EXPECT_EQ(EncodePolicyWorkFile(file, true), bytes);

  // A partial record at the end is not part of the file.
  std::vector<std::uint8_t> longer = bytes;
  // 100 extra bytes are less than a record, so they are dropped on decoding and do not come back
  // on encoding.
  longer.resize(bytes.size() + 100, 'X');
  PolicyWorkFile cut = DecodePolicyWorkFile(longer, true);
  EXPECT_EQ(cut.RecordCount(), 10u);
  EXPECT_EQ(EncodePolicyWorkFile(cut, true), bytes);
}

// Every byte outside the type words and power-of-two words is filled at
// random: each must come back as it was read.
TEST(PolicyWorkFileTest, EveryCarriedByteComesBack) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(1995);
  std::vector<std::uint8_t> bytes = SampleFileBytes();
  const std::vector<std::uint8_t> clean = bytes;
  // Overwrites the whole sample; the calls below then bring back the words that decoding checks,
  // derives or changes.
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  // Counts records from 0 and positions from 1: record 1, position 7 is offset 640 + 6, the status
  // of the first coverage line.
  const auto keep = [&](std::size_t record, std::size_t position, std::size_t width) {
    const std::size_t at = record * kPolicyRecordSize + position - 1;
    std::copy_n(clean.begin() + static_cast<std::ptrdiff_t>(at), width,
                bytes.begin() + static_cast<std::ptrdiff_t>(at));
  };
  // Header: type, bitints, and bytes 14-19, which repeat headerInts 8-10.
  keep(0, 1, 2);
  keep(0, 14, 6);
  // Array elements 8 to 10 are at 26 + 2 * 8 = 42 onward. They are restored together with bytes
  // 14-19, because both copies are written from the same numbers and must agree.
  keep(0, 42, 6);
  for (std::size_t e : {0, 1, 2, 11}) keep(0, 26 + 2 * e, 2);
  // Code 7 of a group is its fourth stored word, 525 + 6 = 531 for group 0, and has to be a power
  // of two.
  for (std::size_t g = 0; g < 4; ++g) keep(0, 531 + 8 * g, 2);
  // Coverage lines: type, kind, status, flags of the subline-1 line, sub-status.
  for (std::size_t rec : {1, 3, 4}) {
    keep(rec, 1, 8);
    keep(rec, 638, 2);
  }
  // Index 3 is the line of kind 1. A random flags word with bit 0 set would lose that bit and not
  // come back as read.
  keep(3, 618, 2);
  keep(2, 1, 2);  // secondary line: only its type
  // The freed slot keeps type 0, and the last record keeps 1234. A random type word could happen
  // to name a known type and send random bytes to a decoder that checks them.
  keep(5, 1, 2);
  keep(6, 1, 2);
  // Six status words of two bytes, each a power of two.
  keep(6, 85, 12);
  keep(7, 1, 2);
  keep(7, 638, 2);
  keep(8, 1, 2);
  keep(8, 638, 2);
  keep(9, 1, 2);
  PolicyWorkFile file = DecodePolicyWorkFile(bytes, true);
  EXPECT_EQ(EncodePolicyWorkFile(file, true), bytes);
}

TEST(PolicyWorkFileTest, DamagedFilesAreReportedWithTheirRecord) {
  const std::vector<std::uint8_t> good = SampleFileBytes();
  struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    int code;
    // Text the message has to contain, so that whoever reads it can tell which record is damaged.
    const char* mentions;
  };
  const auto putAt = [](std::vector<std::uint8_t>& b, std::size_t record, std::size_t position,
                        std::int16_t v) {
    EncodeInt16(b.data() + record * kPolicyRecordSize + position - 1, v);
  };
  // The bad words fail in different ways: 3, 6, 12 and 100 have more than one bit set, and two
  // blanks read as 0x2020 do as well. -32768 has a single bit set but is negative, so looking at
  // the bits alone would let it through.
  const Damage damages[] = {
      {"empty file", [](auto& b) { b.clear(); }, platform::dos_error::kInputPastEnd, "header"},
      {"short of one record", [](auto& b) { b.resize(639); }, platform::dos_error::kInputPastEnd,
       "639"},
      {"header type 0", [&](auto& b) { putAt(b, 0, 1, 0); },
       platform::dos_error::kIllegalFunctionCall, "record 1"},
      {"header type of a line", [&](auto& b) { putAt(b, 0, 1, 7101); },
       platform::dos_error::kIllegalFunctionCall, "7101"},
      {"header status not a power", [&](auto& b) { putAt(b, 0, 26, 3); },
       platform::dos_error::kOverflow, "record 1"},
      {"header group code negative", [&](auto& b) { putAt(b, 0, 531, -32768); },
       platform::dos_error::kOverflow, "record 1"},
      {"line status blank", [&](auto& b) { putAt(b, 1, 7, 0x2020); },
       platform::dos_error::kOverflow, "record 2"},
      {"line sub-status not a power", [&](auto& b) { putAt(b, 3, 638, 6); },
       platform::dos_error::kOverflow, "record 4"},
      {"package status", [&](auto& b) { putAt(b, 6, 95, 12); }, platform::dos_error::kOverflow,
       "record 7"},
      {"manual sub-status", [&](auto& b) { putAt(b, 7, 638, -1); }, platform::dos_error::kOverflow,
       "record 8"},
      {"memo sub-status", [&](auto& b) { putAt(b, 8, 638, 100); }, platform::dos_error::kOverflow,
       "record 9"},
  };
  for (const Damage& d : damages) {
    // Each case starts from a fresh copy, so that damage does not pile up.
    std::vector<std::uint8_t> bytes = good;
    d.apply(bytes);
    std::string message;
    EXPECT_EQ(CodeOf([&] { DecodePolicyWorkFile(bytes, true); }, &message), d.code) << d.name;
    EXPECT_NE(message.find(d.mentions), std::string::npos) << d.name << ": " << message;
  }
  // Damage in a secondary line or a record of unknown type is not the pass's.
  std::vector<std::uint8_t> bytes = good;
  // In a coverage line a 3 at byte 7 would be an error. The secondary line's word is not checked
  // on reading and goes back unchanged.
  putAt(bytes, 2, 7, 3);
  putAt(bytes, 9, 3, 3);
  PolicyWorkFile file = DecodePolicyWorkFile(bytes, true);
  EXPECT_EQ(EncodePolicyWorkFile(file, true), bytes);
}

TEST(PolicyWorkFileTest, RecordsByNumberAppendAndFree) {
  PolicyWorkFile file = DecodePolicyWorkFile(SampleFileBytes(), true);
  EXPECT_EQ(TypeOf(file.At(2)), 7101);
  EXPECT_EQ(TypeOf(file.At(10)), 1234);
  // Number 1 is the header, which At does not give out, and 11 is one past the last record.
  for (std::int64_t outside : {-1, 0, 1, 11}) {
    EXPECT_EQ(CodeOf([&] { file.At(outside); }), platform::dos_error::kBadRecordNumber) << outside;
  }
  file.Free(7);  // the package record
  EXPECT_EQ(TypeOf(file.At(7)), 0);
  // Numbers 6 and 7 are both free at this point, yet the new record gets 11. Numbers already given
  // out keep pointing at the same place.
  EXPECT_EQ(file.Append(PolicyStatusRecord{}), 11);
  EXPECT_EQ(file.RecordCount(), 11u);
  const std::vector<std::uint8_t> bytes = EncodePolicyWorkFile(file, true);
  ASSERT_EQ(bytes.size(), 11 * kPolicyRecordSize);
  PolicyRecordBuffer freed;
  // Record 7 starts after six whole records, at offset 3840.
  std::copy_n(bytes.begin() + 6 * kPolicyRecordSize, kPolicyRecordSize, freed.begin());
  EXPECT_EQ(freed, ClearWorkRecord());
  EXPECT_EQ(IntAt(freed, 1), 0);
  // The blanks run through byte 640, so the marker of the freed record is gone too.
  EXPECT_TRUE(BlankFrom(freed, 3, 640));
  EXPECT_EQ(DecodeInt16(bytes.data() + 10 * kPolicyRecordSize), 7700);
}

TEST(PolicyWorkFileTest, WritesInPlaceOnlyWhenEveryRecordEncodes) {
  platform::TempDir dir;
  const auto path = dir.path() / "G07AB";
  const std::vector<std::uint8_t> good = SampleFileBytes();
  platform::ReplaceFile(path, good);

  platform::RecordFile file =
      platform::RecordFile::Open(path, kPolicyRecordSize, platform::OpenMode::kUpdateExisting);
  PolicyWorkFile model = ReadPolicyWorkFile(file, true);
  ASSERT_EQ(model.RecordCount(), 10u);

  // A number the last record cannot store stops the write before record 1.
  std::get<CoverageLineRecord>(model.records[0]).lineInts[kLineStatus] = 6;
  std::get<MemoRecord>(model.records[7]).manualSubStatus = 15;
  std::string message;
  EXPECT_EQ(CodeOf([&] { WritePolicyWorkFile(file, model, true); }, &message),
            platform::dos_error::kOverflow);
  EXPECT_NE(message.find("record 9"), std::string::npos) << message;
  EXPECT_EQ(platform::ReadWholeFile(path), good);

  // Correcting the number is enough: the same open file and the same model are used for the second
  // try.
  std::get<MemoRecord>(model.records[7]).manualSubStatus = 5;
  WritePolicyWorkFile(file, model, true);
  const PolicyWorkFile again = ReadPolicyWorkFile(file, true);
  EXPECT_EQ(std::get<CoverageLineRecord>(again.records[0]).lineInts[kLineStatus], 6);
  EXPECT_EQ(std::get<MemoRecord>(again.records[7]).manualSubStatus, 5);
  EXPECT_EQ(file.Lof(), good.size());

  // With 128-byte records the same record numbers would point at other bytes, so reading has to
  // refuse the file instead of decoding it.
  platform::RecordFile wrongLength =
      platform::RecordFile::Open(path, 128, platform::OpenMode::kReadOnly);
  EXPECT_EQ(CodeOf([&] { ReadPolicyWorkFile(wrongLength, true); }),
            platform::dos_error::kBadRecordNumber);
}

// A file-size limit stands in for a full disk: the appended record cannot be
// written, and nothing stored has changed.
TEST(PolicyWorkFileTest, FullDiskOnAppendLeavesTheStoredRecords) {
  platform::TempDir dir;
  const auto path = dir.path() / "G07AB";
  const std::vector<std::uint8_t> good = SampleFileBytes();
  platform::ReplaceFile(path, good);
  platform::RecordFile file =
      platform::RecordFile::Open(path, kPolicyRecordSize, platform::OpenMode::kUpdateExisting);
  PolicyWorkFile model = ReadPolicyWorkFile(file, true);
  // This change to a stored record must not reach the disk when the append fails, which holds only
  // if appended records are written first.
  std::get<CoverageLineRecord>(model.records[0]).lineInts[kLineStatus] = 6;
  model.header.headerInts[9] = 11;
  model.Append(MemoRecord{});

  // Going over the file-size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write fails with an error instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limit = previous;
  // Leaves room for 100 of the 640 bytes of record 11, so part of it may get written and then has
  // to be cut off again. Only the soft limit is lowered, so it can be raised again afterwards.
  limit.rlim_cur = good.size() + 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The code is kept and compared after the limit and the signal handler are restored, so that a
  // failed check does not leave them in force.
  const int code = CodeOf([&] { WritePolicyWorkFile(file, model, true); });
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(code, platform::dos_error::kDiskFull);
  EXPECT_EQ(platform::ReadWholeFile(path), good);

  // The same model and open file are written once more without the limit. The failed attempt must
  // have left both usable, and now the new record and the changed status arrive together.
  WritePolicyWorkFile(file, model, true);
  EXPECT_EQ(file.RecordCount(), 11);
  EXPECT_EQ(
      std::get<CoverageLineRecord>(ReadPolicyWorkFile(file, true).records[0]).lineInts[kLineStatus],
      6);
}

}  // namespace
}  // namespace zq::formats
