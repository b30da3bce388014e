#include "glrate/rater_shared_block.hpp"

#include <gtest/gtest.h>

#include "formats/coding.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

using platform::DosError;
namespace dos_error = platform::dos_error;

RaterSharedBlock SampleBlock() {
  RaterSharedBlock b;
  for (int i = 0; i < 21; ++i) b.settings[i] = static_cast<std::int16_t>(i - 10);
  b.colourAttributes = {7, 15, 1, 14, 0, 31};
  for (int i = 0; i < 14; ++i) b.frameCharacters[i] = static_cast<std::uint8_t>(0xC4 + i);
  b.packedStrings[0] = std::string(101, 'P');
  b.packedStrings[8] = "last";
  b.profileFileName = "AGENCY.ENV  ";
  b.drivePrefixes = {"C:", "D:", "C:", "E:", "A:", " :"};
  b.profileNames[10] = "NAME NINE";
  b.profileCodes = {1, 2, 3, 255};
  b.companyCodes = {10, 20, 30, 40, 50, 60, -1};
  b.parameterStrings[0] = "001.GL";
  b.rateTableFileName = "NYRATE.TBL";
  b.parameterIntegers[3] = 7;
  b.parameterIntegers[20] = -32768;
  b.regionStrings[0] = std::string(60, 'T');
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
  b.headerInts[50] = 50;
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
  b.promptTable.texts[157] = std::string(255, '\\');
  b.promptTable.columns[80] = {0, 5, 13, 0, 0, 12};
  b.promptLists.policyMenu[12] = "Rate Policy";
  b.promptLists.premiumBaseUnits[16] = 'U';
  b.limitFactorValues[5] = 1.25f;
  b.memoText = std::string(240, 'M');
  b.packageRows[17][5] = -7.5f;
  return b;
}

TEST(RaterSharedBlockTest, RoundTripKeepsEveryMember) {
  const RaterSharedBlock block = SampleBlock();
  const std::vector<std::uint8_t> bytes = block.Encode();
  ASSERT_EQ(bytes.size(), RaterSharedBlock::EncodedSize());
  EXPECT_EQ(RaterSharedBlock::Decode(bytes), block);
  EXPECT_EQ(RaterSharedBlock::Decode(bytes).Encode(), bytes);
}

TEST(RaterSharedBlockTest, LayoutIsFixed) {
  // A change of this size or of the preamble is a layout change: bump kVersion.
  EXPECT_EQ(RaterSharedBlock::kVersion, 4);
  EXPECT_EQ(RaterSharedBlock::EncodedSize(), 128889u);
  const std::vector<std::uint8_t> bytes = SampleBlock().Encode();
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(formats::DecodeFixed32(&bytes[2]), 128889u);
  // settings S(0) = -10 little-endian right behind the preamble.
  EXPECT_EQ(bytes[6], 0xF6);
  EXPECT_EQ(bytes[7], 0xFF);
  // The hand-over values sit in the pass registers at fixed offsets.
  const std::size_t registers = 5668;
  EXPECT_EQ(bytes[registers + 2 * 42], 1);
  EXPECT_EQ(bytes[registers + 2 * 158], 0xFF);
  EXPECT_EQ(bytes[registers + 2 * 158 + 1], 0xFF);
  EXPECT_EQ(bytes[registers + 402 + 2 * 31], 1);
}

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
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"one byte long", longer, dos_error::kInputPastEnd});
  std::vector<std::uint8_t> version = good;
  version[0] = RaterSharedBlock::kVersion + 1;
  cases.push_back({"other version", version, dos_error::kIllegalFunctionCall});
  std::vector<std::uint8_t> text = good;
  text[6 + 42 + 12 + 14] = 102;  // length of P(0) beyond its capacity
  cases.push_back({"text length", text, dos_error::kInputPastEnd});
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { RaterSharedBlock::Decode(c.bytes); }), c.code) << c.what;
  }
}

TEST(RaterSharedBlockTest, TooLongTextAndBadSubscriptsAreErrors) {
  RaterSharedBlock block;
  block.revisionId = "GL01945";
  EXPECT_EQ(CodeOf([&] { block.Encode(); }), dos_error::kOverflow);
  EXPECT_EQ(CodeOf([&] { block.RevisionFileName(0); }), dos_error::kSubscriptOutOfRange);
  EXPECT_EQ(CodeOf([&] { block.RevisionFileName(17); }), dos_error::kSubscriptOutOfRange);
  EXPECT_EQ(CodeOf([&] { block.ProductRow(12); }), dos_error::kSubscriptOutOfRange);
  EXPECT_EQ(CodeOf([&] { block.RevisionFileName(16); }), 0);
}

}  // namespace
}  // namespace zq::glrate
