/*
 * Fills a block with recognisable values, encodes it and checks that what comes back, and the
 * bytes in between, are as the layout demands. SampleBlock is the shared starting point: the tests
 * copy it, alter a few members and send it through Encode and Decode, or damage the bytes between
 * the two. Some tests compare whole blocks, others read single values at written-out byte offsets,
 * so a member moved consistently on both sides still fails. The later tests switch the block's
 * layout and first clear what that layout cannot carry, because the decoded copy holds defaults
 * there and would otherwise compare unequal.
 */
#include "glrate/rater_shared_block.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "formats/coding.hpp"
#include "platform/dos_error.hpp"
#include "platform/chain.hpp"
#include "platform/dos_error_testing.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

using platform::DosError;
namespace dos_error = platform::dos_error;

// The values favour the ends of arrays and texts at full capacity, where a wrong count or stride
// shows first. A member left at its default compares equal whether or not it travels, so a new
// member needs a distinctive value here before the round trip proves anything about it.
RaterSharedBlock SampleBlock() {
  RaterSharedBlock b;
  for (int i = 0; i < 21; ++i) b.settings[i] = static_cast<std::int16_t>(i - 10);
  b.colourAttributes = {7, 15, 1, 14, 0, 31};
  for (int i = 0; i < 14; ++i) b.frameCharacters[i] = static_cast<std::uint8_t>(0xC4 + i);
  b.packedStrings[0] = std::string(101, 'P');
  b.packedStrings[8] = "last";
  // The two blanks at the end belong to the stored 12 characters; trimming them on either side
  // would make the round trip unequal.
  b.profileFileName = "AGENCY.ENV  ";
  b.drivePrefixes = {"C:", "D:", "C:", "E:", "A:", " :"};
  b.profileNames[10] = "NAME NINE";
  b.profileCodes = {1, 2, 3, 255};
  b.companyCodes = {10, 20, 30, 40, 50, 60, -1};
  b.parameterStrings[0] = "001.GL";
  b.rateTableFileName = "NYRATE.TBL";
  b.parameterIntegers[3] = 7;
  // The lowest 16-bit integer, which has no positive counterpart, so its sign and both bytes must
  // pass through unchanged.
  b.parameterIntegers[20] = -32768;
  b.regionStrings[0] = std::string(60, 'T');
  // The explicit length of 4 is needed: built from the literal alone, the string would end at the
  // first zero byte and be empty. It also checks that text length comes from the count and not
  // from a terminating zero.
  b.regionStrings[22] = std::string("\x00\x00\xc0\x3f", 4);  // a real held as its bytes
  b.regionFlag = 'Y';
  b.productTable[7] = {1, 3, 0, 0, 0, 5, 0};
  b.productTable[11][6] = 99;
  b.regionTotals[1][40] = 3.25f;
  b.regionTotals[0][0] = -0.1f;
  b.regionCodes[11] = 12;
  b.revisionId = "GL0194";
  b.revisionFileNames[1] = "QUOTE.EXE   ";
  b.revisionFileNames[15] = "NYCLASS.DAT ";
  b.lossCostFlag = 1;
  b.lossCostRevision = 1;
  b.multiplierIndexRecord = 6;
  b.multiplierFileName = "NY010194.LO1";
  b.handOver1() = 1;
  b.handOver4() = -1;
  b.classRefreshDone() = 1;
  b.passRegisters[200] = 200;
  b.policy.header.headerInts[50] = 50;
  b.transactionCode = 3;
  b.isTransaction3 = -1;
  b.titleText = "General Liability";
  b.titleCursorRow = 6;
  b.policyFileName = "D:GAB001.GL";
  b.regionFileName = "D:RGN001.GL";
  b.surchargeAnswerCopy = 1;
  b.surchargeLineAmounts = {125.5f, -3.0f};
  b.louisianaAnswer = 2;
  b.promptTable.slotCount = 158;
  // 255 characters is the most a one-byte count can express, so this text fills its field and its
  // count byte at once.
  b.promptTable.texts[157] = std::string(255, '\\');
  b.promptTable.columns[80] = {0, 5, 13, 0, 0, 12};
  b.promptLists.policyMenu[12] = "Rate Policy";
  b.promptLists.premiumBaseUnits[16] = 'U';
  b.limitFactorValues[5] = 1.25f;
  b.policy.memo.memoText = std::string(240, 'M');
  b.policy.package.packageRows[17][5] = -7.5f;
  b.policy.header.furtherInts[15] = -15;
  b.policy.header.groups[3].twinInts[8] = {14, 15};
  b.policy.header.groups[1].codes[7] = 5;
  b.policy.header.groups[0].factors[2] = 0.95f;
  // The last entry of a 206-entry row. Layouts with 201 entries do not carry it, so tests that
  // switch to them must set it back to 0 first.
  b.lineTable[2][205] = 10;
  b.lineTable[4][0] = 3;
  b.slot.lineInts[39] = 39;
  b.slot.lineTexts = {std::string(70, 'D'), std::string(80, 'E'), "X", "ABCDEF", "0123456789"};
  b.slot.worksheet[2][22] = 12.5f;
  b.slot.limitCells[1][2][2] = 1.1f;
  b.slot.lineCodes = {"CODE0", "CODE1"};
  b.slot.lineSubStatus = 4;
  b.policy.package.packageStatuses[5] = 7;
  b.policy.package.packageCodes[0] = "PKG001";
  b.policy.package.packageCouples[5][1] = -2.0f;
  b.policy.manual.manualLabels[9] = std::string(40, 'L');
  b.policy.manual.manualReals[9][2] = 99.0f;
  b.policy.manual.manualSubStatus = 6;
  // The last of 4 x 3 x 5 = 60 reals: 3 * 15 + 2 * 5 + 4 = 59, the index the offset test reads.
  b.policy.memo.memoReals[3][2][4] = 1.234f;
  b.classRefresh = "OFF";
  b.classKey = 41624.0f;
  b.classFound = 1;
  b.classRecordText = std::string(300, 'C');
  b.limitList[101] = 101;
  b.limitWorkIntegers[3][1][8] = -2;
  return b;
}

// Comparing the second encoding as well as the blocks also catches a difference that equality of
// the members would not show, such as another byte form of the same value.
TEST(RaterSharedBlockTest, RoundTripKeepsEveryMember) {
  const RaterSharedBlock block = SampleBlock();
  const std::vector<std::uint8_t> bytes = block.Encode();
  ASSERT_EQ(bytes.size(), RaterSharedBlock::EncodedSize());
  EXPECT_EQ(RaterSharedBlock::Decode(bytes), block);
  EXPECT_EQ(RaterSharedBlock::Decode(bytes).Encode(), bytes);
}

// EncodeInto expects zeroed memory, since the padding behind short texts has to come out as zero
// bytes. Comparing with Encode's result checks that both routes give the same bytes, padding
// included.
TEST(RaterSharedBlockTest, EncodedInPlaceItIsReadAsEncodedIntoMemory) {
  const RaterSharedBlock block = SampleBlock();
  const std::vector<std::uint8_t> bytes = block.Encode();
  platform::HandOverBlock handed(RaterSharedBlock::EncodedSize());
  // The size was fixed when the hand-over block was made, from the default layout; it fits because
  // SampleBlock keeps that layout.
  block.EncodeInto(handed.Bytes());
  // What the next program reads through the descriptor it inherits.
  std::vector<std::uint8_t> read(bytes.size() + 1);
  // The buffer has one spare byte, so a hand-over block longer than the encoding would return a
  // larger count here instead of being cut unnoticed.
  ASSERT_EQ(::pread(handed.Descriptor(), read.data(), read.size(), 0),
            static_cast<ssize_t>(bytes.size()));
  read.pop_back();
  EXPECT_EQ(read, bytes);
  std::vector<std::uint8_t> tooSmall(bytes.size() - 1);
  EXPECT_THROW(block.EncodeInto(tooSmall), DosError);
}

// Literal numbers are used on purpose: sizes computed from the declaration would follow a changed
// member and let the change pass.
TEST(RaterSharedBlockTest, LayoutIsFixed) {
  // A change of this size or of the preamble is a layout change: bump kVersion.
  EXPECT_EQ(RaterSharedBlock::kVersion, 6);
  EXPECT_EQ(RaterSharedBlock::EncodedSize(), 133611u);
  const std::vector<std::uint8_t> bytes = SampleBlock().Encode();
  EXPECT_EQ(bytes[0], 6);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(formats::DecodeFixed32(&bytes[2]), 133611u);
  // settings S(0) = -10 little-endian right behind the preamble.
  EXPECT_EQ(bytes[6], 0xF6);
  EXPECT_EQ(bytes[7], 0xFF);
  // The hand-over values sit in the pass registers at fixed offsets.
  const std::size_t registers = 5668;
  // Registers are 2 bytes each, so register 42 lies 84 bytes in. SampleBlock set handOver1 to 1
  // and handOver4 to -1, which is why both bytes of register 158 are 0xFF.
  EXPECT_EQ(bytes[registers + 2 * 42], 1);
  EXPECT_EQ(bytes[registers + 2 * 158], 0xFF);
  EXPECT_EQ(bytes[registers + 2 * 158 + 1], 0xFF);
  // The 201 pass registers take 402 bytes and the header integers follow directly; element 31 is
  // classRefreshDone, 62 bytes further on.
  EXPECT_EQ(bytes[registers + 402 + 2 * 31], 1);
}

TEST(RaterSharedBlockTest, RefreshedPolicyValuesFollowThePromptTable) {
  const std::vector<std::uint8_t> bytes = SampleBlock().Encode();
  // The policy values start where the layout of version 4 ended.
  const std::size_t policy = 128877;
  EXPECT_EQ(formats::DecodeInt16(&bytes[policy + 2 * 15]), -15);  // furtherInts(15)
  // groupTwinInts: group 3, row 8, element 1.
  EXPECT_EQ(formats::DecodeInt16(&bytes[policy + 32 + 44 * 3 + 4 * 8 + 2]), 15);
  struct Field {
    const char* what;
    std::size_t offset;
    std::int16_t value;
  };
  // Each start is the one before plus the size of what lies between, so inserting a member shifts
  // all later offsets. The line table, for example, takes 5 rows * 206 entries * 2 bytes = 2060.
  const std::size_t lineTable = policy + 376;
  const std::size_t lineInts = lineTable + 2060;
  const std::size_t lineSubStatus = lineInts + 680;
  const std::size_t packageInts = lineSubStatus + 2;
  const std::size_t manualLabels = packageInts + 184;
  const std::size_t memoReals = manualLabels + 532;
  const std::size_t classRefresh = memoReals + 240;
  // The 312 bytes are the count and 3 characters of classRefresh (4), classKey (4), classFound
  // (2), the 16-bit text count (2) and 300 characters of class text.
  const std::size_t limitList = classRefresh + 312;
  // Two-dimensional entries are stored row by row: lineTable(2, 205) is entry 2 * 206 + 205 = 617,
  // hence 1234 bytes into the table.
  for (const Field& f : std::initializer_list<Field>{
           {"lineTable(2, 205)", lineTable + 2 * (2 * 206 + 205), 10},
           {"lineTable(4, 0)", lineTable + 2 * (4 * 206), 3},
           {"lineInts(39)", lineInts + 2 * 39, 39},
           {"line sub-status", lineSubStatus, 4},
           {"package status 5", packageInts + 82 + 2 * 5, 7},
           {"manual sub-status", manualLabels + 530, 6},
           {"classFound", classRefresh + 8, 1},
           {"limitList(101)", limitList + 2 * 101, 101},
           {"working integer (3, 1, 8)", limitList + 204 + 2 * (3 * 18 + 9 + 8), -2},
       }) {
    EXPECT_EQ(formats::DecodeInt16(&bytes[f.offset]), f.value) << f.what;
  }
  // The limit list takes 102 * 2 = 204 bytes and the working integers 4 * 2 * 9 * 2 = 144. Ending
  // exactly there proves that nothing follows them in this layout.
  EXPECT_EQ(bytes.size(), limitList + 204 + 144);
  EXPECT_EQ(formats::DecodeReal(&bytes[classRefresh + 4]), 41624.0f);  // classKey
  // classRefresh as a counted text of 3, the class record text with a
  // 16-bit count (300 characters do not fit a count byte).
  EXPECT_EQ(bytes[classRefresh], 3);
  EXPECT_EQ(bytes[classRefresh + 1], 'O');
  EXPECT_EQ(formats::DecodeFixed16(&bytes[classRefresh + 10]), 300);
  EXPECT_EQ(bytes[classRefresh + 12 + 299], 'C');
  EXPECT_EQ(formats::DecodeReal(&bytes[memoReals + 4 * 59]), 1.234f);
}

// Each case spoils one thing in an otherwise good block, so the code names its cause: any
// disagreement about length is kInputPastEnd, an unknown version is kIllegalFunctionCall.
TEST(RaterSharedBlockTest, DamagedBlocksAreRefused) {
  const std::vector<std::uint8_t> good = SampleBlock().Encode();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int code;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, dos_error::kInputPastEnd});
  cases.push_back({"preamble only", {good.begin(), good.begin() + 6}, dos_error::kInputPastEnd});
  cases.push_back({"one byte short", {good.begin(), good.end() - 1}, dos_error::kInputPastEnd});
  // The stored length still gives the old size, so a surplus byte must be noticed and not ignored
  // as trailing data.
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"one byte long", longer, dos_error::kInputPastEnd});
  std::vector<std::uint8_t> version = good;
  version[0] = RaterSharedBlock::kVersion + 1;
  cases.push_back({"other version", version, dos_error::kIllegalFunctionCall});
  std::vector<std::uint8_t> text = good;
  // The first packed string's count follows 42 bytes of settings, 12 of colour attributes and 14
  // of frame characters, at byte 74. Its capacity is 101, so 102 is the smallest count that must
  // be refused.
  text[6 + 42 + 12 + 14] = 102;  // length of P(0) beyond its capacity
  cases.push_back({"text length", text, dos_error::kInputPastEnd});
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { RaterSharedBlock::Decode(c.bytes); }), c.code) << c.what;
  }
}

TEST(RaterSharedBlockTest, TooLongTextAndBadSubscriptsAreErrors) {
  RaterSharedBlock block;
  // Seven characters for a field of six: one too many is enough for Encode to throw instead of
  // cutting the text.
  block.revisionId = "GL01945";
  EXPECT_EQ(CodeOf([&] { block.Encode(); }), dos_error::kOverflow);
  EXPECT_EQ(CodeOf([&] { block.RevisionFileName(0); }), dos_error::kSubscriptOutOfRange);
  EXPECT_EQ(CodeOf([&] { block.RevisionFileName(17); }), dos_error::kSubscriptOutOfRange);
  EXPECT_EQ(CodeOf([&] { block.ProductRow(12); }), dos_error::kSubscriptOutOfRange);
  // CodeOf gives 0 when nothing is thrown, so this marks 16 as the last valid subscript, next to
  // the refused 17.
  EXPECT_EQ(CodeOf([&] { block.RevisionFileName(16); }), 0);
  EXPECT_EQ(CodeOf([&] { block.activeLines(3); }), dos_error::kSubscriptOutOfRange);
  block.activeLines(2) = 4;
  EXPECT_EQ(block.policy.header.groups[2].ints[3], 4);

  // A fresh block is needed because the first still holds the overlong revisionId, which would
  // raise the same overflow and hide the text under test.
  RaterSharedBlock texts;
  texts.classRecordText = std::string(301, 'C');
  EXPECT_EQ(CodeOf([&] { texts.Encode(); }), dos_error::kOverflow);
  // Cleared so that the next overflow can only come from the line text.
  texts.classRecordText.clear();
  texts.slot.lineTexts[2] = "XY";  // line text 2 is one character
  EXPECT_EQ(CodeOf([&] { texts.Encode(); }), dos_error::kOverflow);
}

TEST(RaterSharedBlockTest, DamagedClassRecordTextCountIsRefused) {
  std::vector<std::uint8_t> bytes = SampleBlock().Encode();
  // The sum of the section sizes from the policy values up to the class text, plus 10 for
  // classRefresh, classKey and classFound. The assertion below confirms the position before it is
  // overwritten.
  const std::size_t count = 128877 + 376 + 2060 + 680 + 2 + 184 + 532 + 240 + 10;
  ASSERT_EQ(formats::DecodeFixed16(&bytes[count]), 300);
  // The block's size and stored length stay right; only the count exceeds the capacity of 300, so
  // the count itself must be checked.
  formats::EncodeFixed16(&bytes[count], 301);
  EXPECT_EQ(CodeOf([&] { RaterSharedBlock::Decode(bytes); }), dos_error::kInputPastEnd);
}

// A member that is dropped in transit but not cleared by ForgetValuesNotCarried, or cleared
// although it travels, makes the comparison after the call fail. Keep that method and the encoding
// in step when adding such a member.
TEST(RaterSharedBlockTest, WhatTheRecordsHoldInMemoryOnlyStaysBehind) {
  RaterSharedBlock block = SampleBlock();
  block.policy.header.fileBaseName = "GAB001A";
  block.policy.header.revisionId = "GL0194";
  block.policy.header.groups[2].ints[9] = 9;
  block.policy.header.groups[2].ints[10] = 10;
  block.policy.header.carriedTail[0] = 'X';
  block.policy.header.recordMarker = '1';
  block.slot.recordType = 7301;
  block.slot.lineWord = 4;
  block.slot.currentLineValueA = 1.5f;
  block.slot.currentLineValueB = 2.5f;
  block.slot.limitCellsReadBlank[3] = true;
  block.slot.carriedThirdRow[0] = 'Y';
  block.slot.recordMarker = '1';
  block.policy.package.recordMarker = '1';
  block.policy.manual.carriedTail[1] = 'Z';
  // Differs from the 6 in the manual record, which does travel, so the two cannot be mistaken for
  // each other.
  block.policy.memo.manualSubStatus = 5;
  block.policy.memo.recordMarker = '1';
  const RaterSharedBlock received = RaterSharedBlock::Decode(block.Encode());
  EXPECT_NE(received, block);
  // What is not carried is what ForgetValuesNotCarried clears, and nothing
  // else: the group integers 0-8 and every stored value stay.
  block.ForgetValuesNotCarried();
  EXPECT_EQ(received, block);
  EXPECT_EQ(received.policy.header.groups[2].ints[9], 0);
  // Equal to the untouched sample's bytes: none of the values set above left a trace in the
  // encoding.
  EXPECT_EQ(received.Encode(), SampleBlock().Encode());
}

TEST(RaterSharedBlockTest, EachLayoutCarriesItsLineTableUnderItsOwnVersion) {
  // A made-up version that is not among the listed layouts, so Decode accepts it only when the
  // layout is passed in.
  constexpr BlockLayout kSmaller{.version = 99, .lineTableEntries = 201};
  RaterSharedBlock block = SampleBlock();
  block.lineTable[2][205] = 0;  // outside the smaller table
  // The last entry that a row of 201 still carries.
  block.lineTable[2][200] = 20;
  block.layout = kSmaller;
  const std::vector<std::uint8_t> bytes = block.Encode();
  // Five rows of five entries fewer.
  EXPECT_EQ(bytes.size(), RaterSharedBlock::EncodedSize() - 5 * 5 * 2);
  EXPECT_EQ(bytes.size(), RaterSharedBlock::EncodedSize(kSmaller));
  EXPECT_EQ(formats::DecodeFixed16(bytes.data()), 99);
  EXPECT_EQ(RaterSharedBlock::Decode(bytes, kSmaller), block);
  // A program that knows only the listed layouts refuses it, and a program
  // of one layout refuses the others.
  EXPECT_EQ(CodeOf([&] { RaterSharedBlock::Decode(bytes); }), dos_error::kIllegalFunctionCall);
  EXPECT_EQ(CodeOf([&] { RaterSharedBlock::Decode(bytes, kGeneration18Layout); }),
            dos_error::kIllegalFunctionCall);
  const std::vector<std::uint8_t> generation18 = SampleBlock().Encode();
  EXPECT_EQ(CodeOf([&] { RaterSharedBlock::Decode(generation18, kSmaller); }),
            dos_error::kIllegalFunctionCall);
  // Without an expected layout, Decode picks it by the version in the first two bytes and stores
  // it in the block, so a later Encode uses the same one.
  EXPECT_EQ(RaterSharedBlock::Decode(generation18).layout, kGeneration18Layout);
}

TEST(RaterSharedBlockTest, TheSingleModuleLayoutCarriesItsOwnTables) {
  RaterSharedBlock block = SampleBlock();
  // Entries from 201 on do not travel in this layout and come back as 0; the sample's value at 205
  // would break the comparison.
  for (auto& row : block.lineTable) std::fill(row.begin() + 201, row.end(), std::int16_t{0});
  block.lineTable[4][200] = 17;
  for (auto& element : block.limitLists) element[6] = 0;  // there is no list 6
  block.limitLists[4][5] = 31;
  // The last base, 900000000, is 3515625 * 256 and so fits a 4-byte real exactly; it can be
  // compared without tolerance.
  block.startupTables.roundingBases = {0, 1, 10, 100, 1000, 10000, 100000, 1000000, 900000000};
  block.lineChangeWords = {"Unchanged", "Added", "Amended", "Deleted"};
  block.startupTables.smallSingles = {0.001f, 0.0001f};
  block.surchargeStoredAmount = 75.5f;
  block.layout = kSingleModuleLayout;
  const std::vector<std::uint8_t> bytes = block.Encode();
  // Five rows of five line-table entries and list 6 fewer; the change words
  // and the override switch, nine singles, two singles and the stored
  // surcharge amount more.
  EXPECT_EQ(bytes.size(), RaterSharedBlock::EncodedSize() - 5 * 5 * 2 - 5 * 2 +
                              4 * (1 + RaterSharedBlock::kLineChangeWordCapacity) + 2 + 9 * 4 +
                              2 * 4 + 4);
  // The stored amount is the last value of the block.
  EXPECT_EQ(formats::DecodeReal(bytes.data() + bytes.size() - 4), 75.5f);
  EXPECT_EQ(formats::DecodeFixed16(bytes.data()), kSingleModuleLayout.version);
  const RaterSharedBlock back = RaterSharedBlock::Decode(bytes);
  EXPECT_EQ(back, block);
  EXPECT_EQ(back.lineChangeWords[2], "Amended");
  EXPECT_EQ(back.startupTables.roundingBases[8], 900000000.0f);
  EXPECT_EQ(CodeOf([&] { RaterSharedBlock::Decode(bytes, kGeneration18Layout); }),
            dos_error::kIllegalFunctionCall);
  // The generation-16 family has no row of secondary-line record numbers:
  // everything behind the line table comes 402 bytes earlier.
  EXPECT_EQ(RaterSharedBlock::EncodedSize(kGeneration16Layout),
            RaterSharedBlock::EncodedSize(kSingleModuleLayout) - 402);
  RaterSharedBlock sixteen = block;
  sixteen.layout = kGeneration16Layout;
  // Row 4 holds 17 at entry 200, but this layout has no fifth row, so the value would be lost and
  // the blocks would differ.
  sixteen.lineTable[4].fill(0);
  EXPECT_EQ(RaterSharedBlock::Decode(sixteen.Encode()), sixteen);
  // Generation 17's layout does not carry the family's own tables.
  RaterSharedBlock other = block;
  // Only single values are checked here, since the dropped tables are still set in the sending
  // block and the whole blocks cannot be equal.
  other.layout = kGeneration17Layout;
  const RaterSharedBlock otherBack = RaterSharedBlock::Decode(other.Encode());
  EXPECT_EQ(otherBack.startupTables.roundingBases[8], 0.0f);
  EXPECT_EQ(otherBack.surchargeStoredAmount, 0.0f);
}

TEST(RaterSharedBlockTest, TheTexasLayoutCarriesTheTexasValuesBehindTheGeneration16Block) {
  RaterSharedBlock block = SampleBlock();
  for (auto& row : block.lineTable) std::fill(row.begin() + 201, row.end(), std::int16_t{0});
  block.lineTable[4].fill(0);
  for (auto& element : block.limitLists) element[6] = 0;
  block.lineChangeWords = {"Unchanged", "Added", "Amended", "Deleted"};
  block.startupTables.roundingBases[8] = 900000000.0f;
  // The second text has exactly the 10 characters the field holds, its leading blank included; the
  // first keeps its blank at the end.
  block.texasWorksheetTexts = {"Prem ", " * (Disc %", "* PMF)"};
  block.texasWorksheetFormats = {0, 1, 0};
  block.texasManualReals = {12.5f, 0.85f, -3.0f};
  block.texasManualCode = 4;
  for (std::size_t i = 0; i < block.texasManualRow.size(); ++i) {
    block.texasManualRow[i] = 100.0f + static_cast<float>(i);
  }
  block.layout = kTexasLayout;
  const std::vector<std::uint8_t> bytes = block.Encode();
  // Three texts of 10, three integers, three reals, an integer, ten reals.
  EXPECT_EQ(bytes.size(),
            RaterSharedBlock::EncodedSize(kGeneration16Layout) + 3 * 11 + 3 * 2 + 3 * 4 + 2 + 40);
  EXPECT_EQ(formats::DecodeFixed16(bytes.data()), 1605);
  const RaterSharedBlock back = RaterSharedBlock::Decode(bytes);
  EXPECT_EQ(back, block);
  EXPECT_EQ(back.texasWorksheetTexts[1], " * (Disc %");
  EXPECT_EQ(back.texasManualRow[9], 109.0f);
  // The values come last: everything before them is the generation-16 block.
  RaterSharedBlock sixteen = block;
  sixteen.layout = kGeneration16Layout;
  const std::vector<std::uint8_t> sixteenBytes = sixteen.Encode();
  // The comparison starts behind the 6-byte preamble, as version and total length differ between
  // the two layouts.
  EXPECT_TRUE(std::equal(sixteenBytes.begin() + 6, sixteenBytes.end(), bytes.begin() + 6));
  // The sending block held 4, but the generation-16 layout leaves the Texas values out, so the
  // receiver sees the default.
  EXPECT_EQ(RaterSharedBlock::Decode(sixteenBytes).texasManualCode, 0);
  EXPECT_EQ(CodeOf([&] { RaterSharedBlock::Decode(bytes, kGeneration16Layout); }),
            dos_error::kIllegalFunctionCall);
  // A worksheet text that the field cannot hold is refused, not cut.
  block.texasWorksheetTexts[0] = std::string(11, 'P');
  EXPECT_EQ(CodeOf([&] { block.Encode(); }), dos_error::kOverflow);
}

}  // namespace
}  // namespace zq::glrate
