/*
 * Checks the packing and unpacking of the header and coverage-line records in their single-module
 * form, and the Texas fields of the 7800 record. Header() and Line(kind) build the sample records;
 * the tests pack them and look at the bytes through IntAt, RealAt and TextAt, whose positions
 * count from 1. An unpack works on a record that may already hold values, so several tests fill it
 * beforehand to tell what the read replaces from what it leaves. The round-trip tests pack, unpack
 * and pack again and compare whole buffers.
 */
#include "formats/single_module_policy_records.hpp"

#include <gtest/gtest.h>

#include <bit>

#include "formats/format_test_util.hpp"
#include "formats/policy_package_records.hpp"
#include "platform/dos_error_testing.hpp"

namespace zq::formats {
namespace {

using platform::CodeOf;
using testing::IntAt;
using testing::RealAt;
using testing::TextAt;

PolicyHeaderRecord Header() {
  PolicyHeaderRecord h;
  h.fileBaseName = "G01" + std::string("ABCDEFGH");  // a suffix of 8 characters
  h.revisionId = "WV0992";
  // Index i holds 20 + i, from 20 up to 63, so a value taken from a neighbouring position shows
  // up. The lines below replace the integers that have a rule of their own.
  for (std::size_t i = 0; i < 44; ++i) h.headerInts[i] = static_cast<std::int16_t>(20 + i);
  h.headerInts[0] = 1;  // stored as 2
  h.headerInts[1] = 0;  // stored as 1
  h.headerInts[2] = 2;  // stored as 4
  h.headerInts[3] = 7;
  h.headerInts[11] = 5;
  h.headerInts[33] = 40;
  h.headerTexts = {"WV", "T1", "T2", "T3", "09221992", "ABCDE", "WV0992"};
  // Real i holds i + 1: index 9 is 10.0 and index 10 is 11.0.
  for (std::size_t i = 0; i < 11; ++i) h.furtherReals[i] = 1.0f + static_cast<float>(i);
  h.recordMarker = 7;
  return h;
}

TEST(SingleModulePolicyRecordsTest, HeaderHoldsTheWholePolicyNameAtThreeToThirteen) {
  PolicyHeaderRecord h = Header();
  PolicyRecordBuffer r = PackHeaderRecordSingleModule(h);
  EXPECT_EQ(IntAt(r, 1), 7000);
  EXPECT_EQ(TextAt(r, 3, 11), "G01ABCDEFGH");
  // Integer 8 (28 here) follows the 11 name bytes directly, so it would be damaged first if the
  // name ran past byte 13.
  EXPECT_EQ(IntAt(r, 14), h.headerInts[8]);
  // A longer name is cut so that the write ends at byte 13.
  h.fileBaseName = "G01ABCDEFGHIJ";
  r = PackHeaderRecordSingleModule(h);
  EXPECT_EQ(TextAt(r, 3, 11), "G01ABCDEFGH");
  EXPECT_EQ(IntAt(r, 14), h.headerInts[8]);
  // A short one leaves the rest blank.
  h.fileBaseName = "G01001";
  r = PackHeaderRecordSingleModule(h);
  EXPECT_EQ(TextAt(r, 3, 11), "G01001     ");
}

// The packed record does carry text 6 (at 151) and real 10 (at 345), yet the read leaves both as
// the caller held them. Text 5 and real 9 are checked as well, to show that their neighbours are
// taken from the record.
TEST(SingleModulePolicyRecordsTest, HeaderReadKeepsTextSixAndFurtherRealTenAsHeld) {
  const PolicyRecordBuffer r = PackHeaderRecordSingleModule(Header());
  EXPECT_EQ(TextAt(r, 151, 10), "WV0992    ");
  EXPECT_EQ(RealAt(r, 345), 11.0f);
  PolicyHeaderRecord held;
  held.headerTexts[6] = "WV1092";
  held.furtherReals[10] = 3.5f;
  UnpackHeaderRecordSingleModule(r, held);
  EXPECT_EQ(held.headerTexts[6], "WV1092");
  EXPECT_EQ(held.furtherReals[10], 3.5f);
  EXPECT_EQ(held.furtherReals[9], 10.0f);
  EXPECT_EQ(held.headerTexts[5], "ABCDE");
}

TEST(SingleModulePolicyRecordsTest, HeaderReadRebuildsSublineBitsFromTheStoredWords) {
  // Statuses 1, 0, 2 are stored as 2, 1, 4: the words above 1 are those of
  // sublines 0 and 2, so integer 3 becomes 5 (the newer form, counting
  // statuses above 1, gives 4).
  const PolicyRecordBuffer r = PackHeaderRecordSingleModule(Header());
  PolicyHeaderRecord held;
  UnpackHeaderRecordSingleModule(r, held);
  EXPECT_EQ(held.headerInts[3], 5);
  EXPECT_EQ(held.headerInts[0], 1);
  EXPECT_EQ(held.headerInts[2], 2);
  EXPECT_EQ(held.headerInts[11], 5);
  // Integers 13-16 stay as stored: 5 is neither 4 nor 16.
  EXPECT_EQ(held.headerInts[13], 33);

  // Only subline 2 above 1: the bits are 4 and integers 13-16 take 4-7.
  PolicyHeaderRecord h = Header();
  // Status 0 is stored as 1, which is not above 1, so subline 0 no longer adds its bit. Subline 1
  // already had status 0.
  h.headerInts[0] = 0;
  PolicyHeaderRecord only2;
  UnpackHeaderRecordSingleModule(PackHeaderRecordSingleModule(h), only2);
  EXPECT_EQ(only2.headerInts[3], 4);
  // Header() gives integers 4-7 the values 24 to 27, so 13-16 read as those in place of the stored
  // 33 to 36.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(only2.headerInts[13 + i], 24 + i);

  // Integer 3 of 4 or less is kept.
  h.headerInts[3] = 2;
  // The statuses are still 0, 0, 2, for which a rebuild would give 4. Reading back 2 shows that no
  // rebuild took place.
  PolicyHeaderRecord kept;
  UnpackHeaderRecordSingleModule(PackHeaderRecordSingleModule(h), kept);
  EXPECT_EQ(kept.headerInts[3], 2);
}

// The read keeps the larger of the held and the stored value: 12 against 40 gives 40, 90 against
// 40 gives 90.
TEST(SingleModulePolicyRecordsTest, HeaderIntegerThirtyThreeOnlyGrows) {
  const PolicyRecordBuffer r = PackHeaderRecordSingleModule(Header());  // stores 40
  PolicyHeaderRecord lower;
  lower.headerInts[33] = 12;
  UnpackHeaderRecordSingleModule(r, lower);
  EXPECT_EQ(lower.headerInts[33], 40);
  PolicyHeaderRecord higher;
  higher.headerInts[33] = 90;
  UnpackHeaderRecordSingleModule(r, higher);
  EXPECT_EQ(higher.headerInts[33], 90);
}

TEST(SingleModulePolicyRecordsTest, HeaderIntegerThirtyThreeAsStoredWhenAsked) {
  const PolicyRecordBuffer r = PackHeaderRecordSingleModule(Header());  // stores 40
  struct Case {
    std::int16_t held;
    bool asStored;
    std::int16_t read;
  };
  // With asStored the 40 replaces a higher and a lower held value alike; without it the held 90
  // stays, as in the test above.
  for (const Case& c : {Case{90, true, 40}, Case{12, true, 40}, Case{90, false, 90}}) {
    PolicyHeaderRecord h;
    h.headerInts[33] = c.held;
    UnpackHeaderRecordSingleModule(r, h, c.asStored);
    EXPECT_EQ(h.headerInts[33], c.read) << c.held << " " << c.asStored;
  }
}

TEST(SingleModulePolicyRecordsTest, HeaderRoundTripIsByteExact) {
  const PolicyRecordBuffer first = PackHeaderRecordSingleModule(Header());
  // Starts from Header() and not from an empty record, because the read leaves text 6 and real 10
  // as held and the second pack needs them. Integer 3 has to be put back for a similar reason: the
  // read turned 7 into 5.
  PolicyHeaderRecord read = Header();
  UnpackHeaderRecordSingleModule(first, read);
  read.headerInts[3] = 7;  // as held before the rebuild
  EXPECT_EQ(read.fileBaseName, "G01ABCDEFGH");
  EXPECT_EQ(PackHeaderRecordSingleModule(read), first);
}

// Sample line of the given kind. The flags and value B are set whatever the kind is, so the tests
// can see the packer leave them out. Worksheet rows 0 and 2 differ by 100 at the same step, which
// shows a mix-up of rows.
CoverageLineRecord Line(int kind) {
  CoverageLineRecord line;
  line.lineInts[kLineIndex] = 12;
  line.lineInts[kSublineKind] = static_cast<std::int16_t>(kind);
  line.lineInts[kLineStatus] = 4;
  for (std::size_t k = 3; k < 30; ++k) line.lineInts[k] = static_cast<std::int16_t>(k);
  line.lineTexts = {"Stores - retail", "", "X", "ABC", "T10"};
  line.lineFactors[0] = 10010.0f;
  for (std::size_t i = 0; i < kWorksheetSteps; ++i) {
    line.worksheet[0][i] = static_cast<float>(i);
    line.worksheet[2][i] = static_cast<float>(100 + i);
  }
  line.limitCells[0][1][0] = 1.25f;
  line.lineFlags = 3;
  line.currentLineValueA = 150.0f;
  line.currentLineValueB = 75.0f;
  line.lineCodes[1] = "C1";
  line.lineSubStatus = 1;
  line.recordMarker = 7;
  return line;
}

TEST(SingleModulePolicyRecordsTest, CoverageLineLeavesTheFlagsBlankAndValueBOnlyForTheThirdKind) {
  for (int kind = 0; kind <= 2; ++kind) {
    const PolicyRecordBuffer r = PackCoverageLineSingleModule(Line(kind), true);
    EXPECT_EQ(IntAt(r, 1), 7101 + 100 * kind);
    // A status is stored as a power of two: 2 to the 4th is 16.
    EXPECT_EQ(IntAt(r, 7), 16);  // status 4
    // Line() sets lineFlags to 3, so blanks here mean that the flags were left out, not that they
    // were zero.
    for (std::size_t p = 616; p <= 623; ++p) EXPECT_EQ(r[p - 1], ' ') << p;
    EXPECT_EQ(RealAt(r, 624), 150.0f);
    EXPECT_EQ(RealAt(r, 628), kind == 2 ? 75.0f : 0.0f) << kind;
  }
}

// The kind selects the type word 7101, 7201 or 7301, so a kind outside 0 to 2 fails as a subscript
// out of range.
TEST(SingleModulePolicyRecordsTest, CoverageLineOfAKindOutsideTheSublinesIsErrorNine) {
  for (int kind : {-1, 3, 7}) {
    EXPECT_EQ(CodeOf([&] { PackCoverageLineSingleModule(Line(kind), true); }), 9) << kind;
  }
}

// GLRB1-C's form writes the newer codec's type word and otherwise the same
// bytes: 7101, 7201, 7301 by kind, and for another kind the line's own type.
TEST(SingleModulePolicyRecordsTest, TypeWordByKindInTheEarliestCountrywideForm) {
  struct Case {
    int kind;
    std::int16_t recordType;  // the type the line was read with
    int written;
  };
  // In the first three cases the type read differs from the one the kind calls for, so copying
  // recordType would fail. The last two have no type by kind and fall back on recordType.
  const Case cases[] = {
      {0, 7301, 7101}, {1, 7101, 7201}, {2, 7101, 7301}, {3, 7201, 7201}, {-1, 7301, 7301},
  };
  for (const Case& c : cases) {
    CoverageLineRecord line = Line(c.kind);
    line.recordType = c.recordType;
    const PolicyRecordBuffer r = PackCoverageLineSingleModuleByKind(line, true);
    EXPECT_EQ(IntAt(r, 1), c.written) << c.kind;
    if (c.kind >= 0 && c.kind <= 2) {
      // The buffers can be compared only for kinds 0 to 2; for the others
      // PackCoverageLineSingleModule raises error 9.
      EXPECT_EQ(r, PackCoverageLineSingleModule(line, true)) << c.kind;
    } else {
      for (std::size_t p = 616; p <= 623; ++p) EXPECT_EQ(r[p - 1], ' ') << p;
    }
  }
  // A kind outside the sublines on a record of no coverage-line type has no
  // type to write.
  CoverageLineRecord typeless = Line(5);
  typeless.recordType = 0;
  EXPECT_EQ(CodeOf([&] { PackCoverageLineSingleModuleByKind(typeless, true); }), 5);
}

TEST(SingleModulePolicyRecordsTest, CoverageLineReadTakesTheStatusGivenAndItsOwnValues) {
  PolicyRecordBuffer r = PackCoverageLineSingleModule(Line(2), true);
  CoverageLineRecord slot;
  slot.lineFlags = -5;  // held from an earlier line
  slot.currentLineValueA = 9.0f;
  // The record stores status 4, but the caller's 6 wins. The flags stay at -5 because their bytes
  // are blank in this form, while value A is replaced by the stored 150.
  UnpackCoverageLineSingleModule(r, true, 6, slot);
  EXPECT_EQ(slot.lineInts[kLineStatus], 6);
  EXPECT_EQ(slot.lineInts[kLineIndex], 12);
  EXPECT_EQ(slot.lineFlags, -5);
  EXPECT_EQ(slot.currentLineValueA, 150.0f);
  EXPECT_EQ(slot.currentLineValueB, 75.0f);
  EXPECT_EQ(slot.worksheet[2][3], 103.0f);
  EXPECT_EQ(slot.limitCells[0][1][0], 1.25f);
}

TEST(SingleModulePolicyRecordsTest, BlankLimitCellsReadAsTheirBitPatternAndGoBackAsBlanks) {
  PolicyRecordBuffer r = PackCoverageLineSingleModule(Line(0), true);
  // data() counts from 0 and record positions from 1: offset 565 is byte 566, and 48 bytes, twelve
  // reals, end at 613.
  std::fill_n(r.data() + 565, 48, static_cast<std::uint8_t>(' '));
  CoverageLineRecord slot;
  UnpackCoverageLineSingleModule(r, true, 4, slot);
  const float blanks = std::bit_cast<float>(std::uint32_t{0x20202020});
  EXPECT_FLOAT_EQ(blanks, 1.3563156e-19f);
  for (const auto& set : slot.limitCells) {
    for (std::size_t cell = 1; cell <= 2; ++cell) {
      // Compares the bits and not the number, since a read that turned blanks into zero would make
      // the next pack write zeros over them.
      for (float value : set[cell]) EXPECT_EQ(std::bit_cast<std::uint32_t>(value), 0x20202020u);
    }
  }
  const PolicyRecordBuffer again = PackCoverageLineSingleModule(slot, true);
  for (std::size_t p = 566; p <= 613; ++p) EXPECT_EQ(again[p - 1], ' ') << p;
}

// An empty slot is enough here, unlike for the header: the flags it lacks are not written, and the
// status 4 that Line() set is passed in.
TEST(SingleModulePolicyRecordsTest, CoverageLineRoundTripIsByteExact) {
  for (int kind = 0; kind <= 2; ++kind) {
    const PolicyRecordBuffer first = PackCoverageLineSingleModule(Line(kind), true);
    CoverageLineRecord slot;
    UnpackCoverageLineSingleModule(first, true, 4, slot);
    EXPECT_EQ(PackCoverageLineSingleModule(slot, true), first) << kind;
  }
}

// Three reals stand at 523, 527 and 531, the two-byte code at 535 and a row of ten reals from 537.
// Its last one is at 537 + 9 * 4 = 573 and holds 10 * 9 = 90.
TEST(SingleModulePolicyRecordsTest, TexasFieldsSitAtFiveTwentyThreeToFiveSeventySix) {
  ManualLinesRecord manual;
  manual.manualLabels[0] = "Texas manual coverage";
  manual.manualReals[0] = {75.0f, 0.0f, 0.0f};
  manual.manualSubStatus = 2;
  TexasManualFields fields;
  fields.reals = {12.5f, 0.85f, -3.0f};
  fields.code = 517;
  for (std::size_t i = 0; i < fields.row.size(); ++i) fields.row[i] = 10.0f * static_cast<float>(i);
  // The Texas values are carried inside the manual-lines record, so the ordinary 7800 pack and
  // unpack move them and TexasManualFieldsOf gets them back out.
  SetTexasManualFields(manual, fields);
  const PolicyRecordBuffer record = Pack7800Record(manual);
  EXPECT_EQ(RealAt(record, 523), 12.5f);
  EXPECT_EQ(RealAt(record, 527), 0.85f);
  EXPECT_EQ(RealAt(record, 531), -3.0f);
  EXPECT_EQ(IntAt(record, 535), 517);
  EXPECT_EQ(RealAt(record, 537), 0.0f);
  EXPECT_EQ(RealAt(record, 573), 90.0f);
  // The fields end at 576; the manual lines before them are untouched.
  for (std::size_t p = 577; p <= 637; ++p) EXPECT_EQ(record[p - 1], ' ') << p;
  EXPECT_EQ(RealAt(record, 43), 75.0f);
  EXPECT_EQ(RealAt(record, 519), 0.0f);

  ManualLinesRecord back;
  Unpack7800Record(record, back);
  EXPECT_EQ(TexasManualFieldsOf(back), fields);
  EXPECT_EQ(Pack7800Record(back), record);
}

}  // namespace
}  // namespace zq::formats
