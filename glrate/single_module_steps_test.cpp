#include "glrate/single_module_steps.hpp"

#include <gtest/gtest.h>

#include "glrate/build_settings.hpp"
#include "glrate/rater_pass.hpp"
#include "glrate/rater_shared_block.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/environment.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

constexpr std::string_view kWvLabel = "West Virginia Policy Surcharge";

TEST(SingleModuleStepsTest, WorkDriveTakesZqdWithinTheBufferOrFails) {
  const std::optional<std::string> saved = platform::FindEnvironment("ZQD");
  platform::SetEnvironment("ZQD", "   D:");
  EXPECT_EQ(SingleModuleWorkDrive(), "D:");
  platform::SetEnvironment("ZQD", "C:\\ABCDEFGHIJ");  // 13 characters
  EXPECT_EQ(SingleModuleWorkDrive(), "C:\\ABCDEFGHIJ");
  // One more would be cut to another directory: refused.
  platform::SetEnvironment("ZQD", "C:\\ABCDEFGHIJK");
  EXPECT_EQ(CodeOf([] { SingleModuleWorkDrive(); }), 5);
  platform::UnsetEnvironment("ZQD");
  EXPECT_EQ(CodeOf([] { SingleModuleWorkDrive(); }), 5);
  if (saved) platform::SetEnvironment("ZQD", *saved);
}

TEST(SingleModuleStepsTest, ManualSubStatusFromTheStoredWord) {
  struct Case {
    std::int16_t word, transaction, status;
  };
  for (const Case& c : {Case{16, 2, 4}, Case{16, 3, 0}, Case{1, 1, 0}, Case{64, 9, 6},
                        Case{0, 2, 1}, Case{0, 3, 1}, Case{-4, 2, 1}}) {
    EXPECT_EQ(ManualSubStatusFromStored(c.word, c.transaction), c.status)
        << c.word << " " << c.transaction;
  }
}

formats::ManualLinesRecord Manual() {
  formats::ManualLinesRecord m;
  for (auto& label : m.manualLabels) label.assign(40, ' ');
  m.manualLabels[0] = "Liquor liability";
  m.manualReals[0] = {150.0f, 12.0f, 3.0f};
  m.manualLabels[1] = "Fire legal";
  m.manualReals[1] = {40.0f, 5.0f, 0.0f};
  m.manualSubStatus = 4;
  return m;
}

TEST(SingleModuleStepsTest, SurchargeLineIsReservedAndItsAmountsHandedOn) {
  formats::ManualLinesRecord m = Manual();
  std::array<float, 2> amounts{9.0f, 9.0f};
  SingleModuleManualInputs in{2, 1, 0, 1.0f, kWvLabel};
  EXPECT_TRUE(RefreshManualLinesSingleModule(m, in, amounts));
  EXPECT_EQ(m.manualLabels[1], "Liquor liability");
  EXPECT_EQ(m.manualReals[1], (std::array<float, 3>{150.0f, 12.0f, 3.0f}));
  EXPECT_EQ(m.manualLabels[2], "Fire legal");
  EXPECT_EQ(m.manualReals[0], (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(m.manualLabels[0], "Liquor liability");
  EXPECT_EQ(amounts, (std::array<float, 2>{0.0f, 0.0f}));

  // The surcharge line itself does not move, and its amounts are handed on.
  formats::ManualLinesRecord wv = Manual();
  wv.manualLabels[0] = std::string(kWvLabel) + " 3%";
  RefreshManualLinesSingleModule(wv, in, amounts);
  EXPECT_EQ(wv.manualLabels[1], "Fire legal");
  EXPECT_EQ(amounts, (std::array<float, 2>{150.0f, 12.0f}));
  // From transaction 4 on they are 0 and 0, whatever line 0 holds.
  in.transactionCode = 4;
  RefreshManualLinesSingleModule(wv, in, amounts);
  EXPECT_EQ(amounts, (std::array<float, 2>{0.0f, 0.0f}));

  // A build without the line moves nothing and leaves the amounts alone.
  formats::ManualLinesRecord plain = Manual();
  amounts = {9.0f, 9.0f};
  RefreshManualLinesSingleModule(plain, {2, 1, 0, 1.0f, {}}, amounts);
  EXPECT_EQ(plain.manualLabels[1], "Fire legal");
  EXPECT_EQ(amounts, (std::array<float, 2>{9.0f, 9.0f}));
}

TEST(SingleModuleStepsTest, SubStatusByTransactionAndHandOverMode) {
  struct Case {
    std::int16_t transaction;
    int mode;
    std::int16_t refreshSteps;
    std::int16_t before, after;
  };
  for (const Case& c : {
           Case{3, 1, 0, 0, 1},  // transaction 3: 0 from the stored word, then 1
           Case{3, 3, 0, 0, 0},  // hand-over mode 3 stops before it becomes 1
           Case{9, 1, 0, 4, 6},  // any code above 3 but 5 gives 6
           Case{5, 1, 0, 4, 3},  // 5 gives 3
           Case{4, 1, 0, 2, 6},  //
           Case{1, 1, 4, 2, 4},  // transaction 1 with bit 2
           Case{2, 1, 4, 2, 2},  // another code with bit 2 keeps it
       }) {
    formats::ManualLinesRecord m = Manual();
    m.manualSubStatus = c.before;
    std::array<float, 2> amounts{};
    RefreshManualLinesSingleModule(m, {c.transaction, c.mode, c.refreshSteps, 1.0f, kWvLabel},
                                   amounts);
    EXPECT_EQ(m.manualSubStatus, c.after) << c.transaction << " mode " << c.mode;
  }
}

TEST(SingleModuleStepsTest, AmountOneFromTheRegionMultiplierAboveTransactionThree) {
  formats::ManualLinesRecord m = Manual();
  m.manualLabels[0] = std::string(kWvLabel);
  m.manualReals[1][0] = -40.0f;
  std::array<float, 2> amounts{};
  RefreshManualLinesSingleModule(m, {5, 1, 4, 0.5f, kWvLabel}, amounts);
  EXPECT_EQ(m.manualReals[0][1], 75.0f);
  EXPECT_EQ(m.manualReals[1][1], -20.0f);
  EXPECT_EQ(m.manualReals[2][1], 0.0f);
  // Mode 3 leaves the amounts as stored.
  formats::ManualLinesRecord kept = Manual();
  RefreshManualLinesSingleModule(kept, {5, 3, 4, 0.5f, kWvLabel}, amounts);
  EXPECT_EQ(kept.manualReals[1][1], 12.0f);
}

TEST(SingleModuleStepsTest, YearlyValueRoundsOnlyTheLimitTerms) {
  // The third term is added to the rounded two: the result is not the
  // three-decimal value the newer pass gives.
  const float value = YearlyLimitValueSingleModule(127, 145, 76, 2.27f, 2.29f);
  float first = 127.0f * 2.27f;
  first = first / 100.0f;
  float second = 145.0f * 2.29f;
  second = second / 100.0f;
  EXPECT_EQ(value, RoundTo3Decimals(first + second) + 0.76f);
  float all = first + second;
  all = all + 0.76f;
  EXPECT_NE(value, RoundTo3Decimals(all));
}

TEST(SingleModuleStepsTest, FactorProductsInThisFamilysOrder) {
  FactorList ones;
  ones.fill(1.0f);
  EXPECT_EQ(FactorProductSingleModule(ones), 1.0f);
  FactorList f = ones;
  f[2] = 1.1f;
  f[3] = 1.2f;
  EXPECT_FLOAT_EQ(FactorProductSingleModule(f), 1.3f);
  // The order of the multiplications shows in the last digit.
  const FactorList g = {0.89f, 1.92f, 1.09f, 1.56f, 1.34f, 0.52f, 1.09f, 0.93f, 1.24f, 0.64f};
  EXPECT_FLOAT_EQ(FactorProductSingleModule(g), 1.580f);
  EXPECT_FLOAT_EQ(FactorProduct(g), 1.581f);

  EXPECT_EQ(FlaggedFactorProductSingleModule(g, 0), 1.0f);
  // Bits 0, 1 and 9: 0.89 x 1.92 x 0.64.
  EXPECT_FLOAT_EQ(FlaggedFactorProductSingleModule(g, 0x203), 1.094f);
  // Bits 2 and 3: (1.56 - 1) + 1.09.
  EXPECT_FLOAT_EQ(FlaggedFactorProductSingleModule(g, 0x00C), 1.65f);
}

TEST(SingleModuleStepsTest, HandOverModeOneLeavesHandOverFourAsItWas) {
  RaterSharedBlock block;
  block.isTransaction3 = -1;
  block.transactionCode = 3;
  block.handOver4() = 7;
  EXPECT_EQ(SetHandOverValuesSingleModule(block, true, 1), 3);
  EXPECT_EQ(block.handOver1(), 1);
  EXPECT_EQ(block.handOver3(), -1);
  EXPECT_EQ(block.handOver4(), 7);

  RaterSharedBlock none;
  none.handOver4() = 7;
  EXPECT_EQ(SetHandOverValuesSingleModule(none, false, 4), 2);
  EXPECT_EQ(none.classRefreshDone(), 1);
  EXPECT_EQ(none.handOver1(), 0);
  EXPECT_EQ(none.handOver2(), 0);
  EXPECT_EQ(none.handOver4(), 7);

  RaterSharedBlock four;
  four.isTransaction3 = -1;
  four.transactionCode = 3;
  EXPECT_EQ(SetHandOverValuesSingleModule(four, true, 4), 3);
  EXPECT_EQ(four.handOver1(), 1);
  EXPECT_EQ(four.handOver2(), 1);
  EXPECT_EQ(four.handOver3(), -1);
  EXPECT_EQ(four.handOver4(), -1);
}

// GLRB1-C sets no isTransaction3: the file names step leaves it as the
// block holds it, and the hand-over reads the transaction code itself.
TEST(SingleModuleStepsTest, HandOverReadsTheTransactionCodeWhereTheFlagIsNotSet) {
  const GenerationForms& forms = kGlrb1CSettings.forms;
  for (const std::int16_t heldFlag : {std::int16_t{0}, std::int16_t{-1}}) {
    RaterSharedBlock block;
    block.regionStrings[12] = "3";
    block.isTransaction3 = heldFlag;
    block.thirdWorksheetRow = 0;
    block.handOver4() = 7;
    MakePolicyFileNames(block, forms.thirdWorksheetRowSwitch, forms.setsTransaction3);
    EXPECT_EQ(block.transactionCode, 3);
    EXPECT_EQ(block.isTransaction3, heldFlag);
    EXPECT_EQ(block.thirdWorksheetRow, 0);
    EXPECT_EQ(SetHandOverValuesSingleModule(block, true, 1), 3);
    EXPECT_EQ(block.handOver1(), 1) << heldFlag;
    EXPECT_EQ(block.handOver3(), -1) << heldFlag;
    EXPECT_EQ(block.handOver4(), 7) << heldFlag;
  }
  RaterSharedBlock five;
  five.regionStrings[12] = "5";
  five.isTransaction3 = -1;
  MakePolicyFileNames(five, forms.thirdWorksheetRowSwitch, forms.setsTransaction3);
  SetHandOverValuesSingleModule(five, true, 1);
  EXPECT_EQ(five.handOver1(), 0);
  EXPECT_EQ(five.handOver3(), 0);
}

}  // namespace
}  // namespace zq::glrate
