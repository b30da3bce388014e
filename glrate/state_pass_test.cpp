// The pass over the policy work file in the state builds: the surcharge
// line of West Virginia, Hawaii and New Jersey, the carried line cleared in
// California and Minnesota, the stored first amount and highest line number
// of the single-module California and Hawaii builds, the claims-made
// conversion of Texas.
#include <gtest/gtest.h>

#include "fixtures/policy_fixture.hpp"
#include "formats/policy_work_file.hpp"
#include "glrate/factor_selection.hpp"
#include "glrate/policy_pass.hpp"
#include "glrate/rater_pass.hpp"
#include "glrate/state_steps.hpp"
#include "glrate/stored_policy_block_test_support.hpp"

namespace zq::glrate {
namespace {

using formats::ManualLinesRecord;
using formats::PolicyWorkFile;

constexpr int kLob = kStoredPolicyLob;
constexpr std::size_t kManualIndex = 7;  // records[7] is record 9, the manual coverages

std::string Label(std::string_view text) {
  std::string label(text);
  label.resize(kManualLabelWidth, ' ');
  return label;
}

class StatePassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareStoredPolicyBlock(block_, "GL0194");
    tables_.packageRowTable = {{{0, 0, 1, 0}, {6, 0, 3, 0}, {}, {}, {}, {}, {1, 0, 0, 0}}};
    for (auto& row : tables_.rateFactorTable3) row.fill(1.0f);
    options_.linesPerSubline = {1, 1, 1};
    SetTransaction(2);
  }

  void SetTransaction(int code) {
    block_.transactionCode = static_cast<std::int16_t>(code);
    block_.isTransaction3 = code == 3 ? -1 : 0;
  }

  PolicyWorkFile Policy(std::int16_t surchargeAnswer) {
    PolicyWorkFile file = fixtures::BuildPolicyWorkFile(options_);
    file.header.headerInts[31] = 1;
    file.header.headerInts[kSurchargeAnswerInt] = surchargeAnswer;
    return file;
  }

  static ManualLinesRecord& Manual(PolicyWorkFile& file) {
    return std::get<ManualLinesRecord>(file.records.at(kManualIndex));
  }

  // The manual lines as the file holds them (labels padded to 40).
  static ManualLinesRecord ManualAsStored(PolicyWorkFile file) {
    PolicyWorkFile decoded =
        formats::DecodePolicyWorkFile(formats::EncodePolicyWorkFile(file, true), true);
    return Manual(decoded);
  }

  PolicyWorkFile Run(const BuildSettings& build, PolicyWorkFile file, int handOverMode = 1) {
    tables_.build = &build;
    block_.layout = build.forms.blockLayout;
    PolicyPass pass(block_, tables_, handOverMode);
    const PolicyFileImage refreshed =
        pass.Refresh(PolicyFileImage::FromBytes(formats::EncodePolicyWorkFile(file, true)));
    return formats::DecodePolicyWorkFile(refreshed.Bytes(), true);
  }

  RaterSharedBlock block_;
  PolicyPassTables tables_;
  fixtures::PolicyFixtureOptions options_;
};

TEST_F(StatePassTest, SurchargeBuildReservesLineZeroAndHandsTheAnswerOn) {
  PolicyWorkFile stored = Policy(kAnswerYes);
  const ManualLinesRecord before = ManualAsStored(stored);
  PolicyWorkFile after = Run(kGlra2Settings, stored);
  const ManualLinesRecord& m = Manual(after);
  // The fixture's line 0 is another coverage with an amount: it moves to 1.
  EXPECT_EQ(m.manualLabels[0], before.manualLabels[0]);
  EXPECT_EQ(m.manualReals[0][0], 0.0f);
  EXPECT_EQ(m.manualLabels[1], before.manualLabels[0]);
  EXPECT_EQ(m.manualReals[1][0], before.manualReals[0][0]);
  EXPECT_EQ(m.manualLabels[3], before.manualLabels[2]);
  EXPECT_EQ(block_.surchargeAnswerCopy, kAnswerYes);
  EXPECT_EQ(block_.surchargeLineAmounts, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(after.header.headerInts[kSurchargeAnswerInt], kAnswerYes);

  // The New York build leaves the lines where they are and the values as received.
  block_ = RaterSharedBlock{};
  SetUp();
  block_.surchargeAnswerCopy = 9;
  PolicyWorkFile reference = Run(kGlra1Settings, Policy(kAnswerYes));
  EXPECT_EQ(Manual(reference).manualLabels, before.manualLabels);
  EXPECT_EQ(block_.surchargeAnswerCopy, 9);
}

// Through the whole pass: with ten lines in use the former line 9 is gone
// from the record the finish writes.
TEST_F(StatePassTest, AllTenManualLinesInUseLoseLineNineInTheWrittenRecord) {
  PolicyWorkFile stored = Policy(kAnswerYes);
  ManualLinesRecord& m = Manual(stored);
  for (std::size_t i = 0; i < m.manualLabels.size(); ++i) {
    m.manualLabels[i] = Label("COVERAGE " + std::to_string(i));
    m.manualReals[i] = {100.0f + static_cast<float>(i), 0.0f, 0.0f};
  }
  PolicyWorkFile refreshed = Run(kGlra2Settings, stored);
  const ManualLinesRecord after = Manual(refreshed);
  EXPECT_EQ(after.manualLabels[0], Label("COVERAGE 0"));
  EXPECT_EQ(after.manualReals[0][0], 0.0f);
  for (std::size_t e = 1; e < after.manualLabels.size(); ++e) {
    EXPECT_EQ(after.manualLabels[e], Label("COVERAGE " + std::to_string(e - 1))) << e;
    EXPECT_EQ(after.manualReals[e][0], 100.0f + static_cast<float>(e - 1)) << e;
  }
}

TEST_F(StatePassTest, LouisianaAnswerIsHandedOnUntouched) {
  block_.louisianaAnswer = 1;
  const PolicyWorkFile stored = Policy(0);
  PolicyWorkFile louisiana = Run(kGlra7Settings, stored);
  EXPECT_EQ(block_.louisianaAnswer, 1);
  PolicyWorkFile countrywide = Run(kGlra9Settings, stored);
  EXPECT_EQ(formats::EncodePolicyWorkFile(louisiana, true),
            formats::EncodePolicyWorkFile(countrywide, true));
}

// GLRB1-C has no surcharge line: a first line with an amount stays where
// it is, and the surcharge values are left as the block holds them.
TEST_F(StatePassTest, EarliestCountrywideBuildMovesNoManualLine) {
  const PolicyWorkFile stored = Policy(kAnswerYes);
  const ManualLinesRecord before = ManualAsStored(stored);
  ASSERT_NE(before.manualReals[0][0], 0.0f);
  block_.surchargeAnswerCopy = 9;
  block_.surchargeLineAmounts = {-1.0f, -2.0f};
  PolicyWorkFile after = Run(kGlrb1CSettings, stored);
  EXPECT_EQ(Manual(after).manualLabels, before.manualLabels);
  for (std::size_t i = 0; i < before.manualReals.size(); ++i) {
    EXPECT_EQ(Manual(after).manualReals[i][0], before.manualReals[i][0]) << i;
  }
  EXPECT_EQ(block_.surchargeAnswerCopy, 9);
  EXPECT_EQ(block_.surchargeLineAmounts, (std::array<float, 2>{-1.0f, -2.0f}));
  // GLRC1, the same family with the surcharge line, moves it down.
  PolicyWorkFile westVirginia = Run(kGlrc1Settings, stored);
  EXPECT_EQ(Manual(westVirginia).manualLabels[1], before.manualLabels[0]);
  EXPECT_EQ(Manual(westVirginia).manualReals[0][0], 0.0f);
}

TEST_F(StatePassTest, SurchargeLineAmountsAreTakenBelowTransaction4) {
  PolicyWorkFile stored = Policy(kAnswerYes);
  Manual(stored).manualLabels[0] = Label("West Virginia Policy Surcharge");
  Manual(stored).manualReals[0] = {80.0f, 12.0f, 1.0f};
  block_.productTable[kLob][5] = 1;  // no status refresh: amount 1 stays
  PolicyWorkFile after = Run(kGlra2Settings, stored);
  EXPECT_EQ(Manual(after).manualReals[0], (std::array<float, 3>{80.0f, 12.0f, 1.0f}));
  EXPECT_EQ(block_.surchargeLineAmounts, (std::array<float, 2>{80.0f, 12.0f}));

  // From transaction 4 on they keep what the block held.
  block_.surchargeLineAmounts = {-1.0f, -2.0f};
  SetTransaction(5);
  Run(kGlra2Settings, stored);
  EXPECT_EQ(block_.surchargeLineAmounts, (std::array<float, 2>{-1.0f, -2.0f}));
}

TEST_F(StatePassTest, HawaiiRewritesTheOldLabelAndThenKeepsTheLine) {
  PolicyWorkFile stored = Policy(kAnswerYes);
  Manual(stored).manualLabels[0] = Label("HIGA Surcharge 94");
  const ManualLinesRecord before = ManualAsStored(stored);
  PolicyWorkFile after = Run(kGlra3Settings, stored);
  EXPECT_EQ(Manual(after).manualLabels[0], Label("Hawaii Ins. Guar. Assoc. Surcharge 94"));
  EXPECT_EQ(Manual(after).manualReals[0][0], before.manualReals[0][0]);
  EXPECT_EQ(Manual(after).manualLabels[1], before.manualLabels[1]);
}

TEST_F(StatePassTest, NewJerseyResetsLineZeroAndTheAnswerUnlessMode3) {
  PolicyWorkFile stored = Policy(kAnswerYes);
  Manual(stored).manualLabels[0] = Label("N.J. Guar. Assoc. Surcharge");
  PolicyWorkFile after = Run(kGlra6Settings, stored, 1);
  EXPECT_EQ(after.header.headerInts[kSurchargeAnswerInt], kAnswerNo);
  EXPECT_EQ(Manual(after).manualReals[0][0], 0.0f);

  after = Run(kGlra6Settings, stored, 3);
  EXPECT_EQ(after.header.headerInts[kSurchargeAnswerInt], kAnswerYes);
  EXPECT_EQ(Manual(after).manualReals[0][0], 250.0f);

  options_.manualLines = false;
  after = Run(kGlra6Settings, Policy(kAnswerYes), 1);
  EXPECT_EQ(after.header.headerInts[kSurchargeAnswerInt], kAnswerYes);
}

TEST_F(StatePassTest, CaliforniaClearsALineASurchargeBuildLeft) {
  for (const BuildSettings* build : {&kGlra4Settings, &kGlra5Settings}) {
    SCOPED_TRACE(build->dosName);
    PolicyWorkFile stored = Policy(kAnswerYes);
    const ManualLinesRecord before = ManualAsStored(stored);
    PolicyWorkFile after = Run(*build, stored, 3);  // whatever the hand-over mode
    EXPECT_EQ(Manual(after).manualLabels[0], Label(""));
    EXPECT_EQ(Manual(after).manualReals[0], (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(Manual(after).manualLabels[1], before.manualLabels[1]);
    EXPECT_EQ(after.header.headerInts[kSurchargeAnswerInt], kAnswerNo);

    for (std::int16_t answer : {std::int16_t{0}, kAnswerNo}) {
      PolicyWorkFile kept = Run(*build, Policy(answer), 3);
      EXPECT_EQ(Manual(kept).manualLabels, before.manualLabels);
      EXPECT_EQ(kept.header.headerInts[kSurchargeAnswerInt], answer);
    }
  }
  options_.manualLines = false;
  PolicyWorkFile without = Run(kGlra4Settings, Policy(kAnswerYes));
  EXPECT_EQ(without.header.headerInts[kSurchargeAnswerInt], kAnswerYes);
}

TEST_F(StatePassTest, TexasConvertsAClaimsMadePolicy) {
  PolicyWorkFile stored = Policy(0);
  stored.header.headerInts[kPolicyTypeInt] = kClaimsMade;
  PolicyWorkFile after = Run(kGlra8Settings, stored, 3);
  EXPECT_EQ(after.header.headerInts[kPolicyTypeInt], kOccurrence);
  EXPECT_EQ(block_.handOver3() & 0x41, 0x41);
  // Mode 3 does not assign handOver3 at the hand-over; mode 1 does.
  EXPECT_EQ(SetHandOverValues(block_, true, 3), 3);
  EXPECT_EQ(block_.handOver3() & 0x41, 0x41);
  SetHandOverValues(block_, true, 1);
  EXPECT_EQ(block_.handOver3(), 0);

  // The other builds keep a claims-made policy.
  block_.handOver3() = 0;
  after = Run(kGlra9Settings, stored, 3);
  EXPECT_EQ(after.header.headerInts[kPolicyTypeInt], kClaimsMade);
  EXPECT_EQ(block_.handOver3(), 0);
}

// California and Hawaii leave manual line 0 in place and hand its first
// amount on as stored, below transaction 4 and unless hand-over mode 3 ends
// the refresh before it; the surcharge line's amounts stay as received.
TEST_F(StatePassTest, CaliforniaAndHawaiiHandTheStoredFirstAmountOn) {
  struct Case {
    const BuildSettings* build;
    int transaction;
    int handOverMode;
    float handedOn;
  };
  constexpr float kReceived = -1.0f;
  const Case cases[] = {
      {&kGlrc6Settings, 2, 1, 75.5f},     {&kGlrc6Settings, 4, 1, 0.0f},
      {&kGlrc7Settings, 3, 1, 75.5f},     {&kGlrc7Settings, 5, 2, 0.0f},
      {&kGlrc6Settings, 2, 3, kReceived}, {&kGlrc4Settings, 2, 1, kReceived},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build->dosName) + " transaction " + std::to_string(c.transaction) +
                 " mode " + std::to_string(c.handOverMode));
    SetTransaction(c.transaction);
    block_.surchargeStoredAmount = kReceived;
    block_.surchargeLineAmounts = {kReceived, kReceived};
    block_.surchargeAnswerCopy = 0;
    PolicyWorkFile stored = Policy(kAnswerYes);
    Manual(stored).manualReals[0] = {75.5f, 12.0f, 0.0f};
    const ManualLinesRecord before = ManualAsStored(stored);
    PolicyWorkFile after = Run(*c.build, stored, c.handOverMode);
    EXPECT_EQ(block_.surchargeStoredAmount, c.handedOn);
    EXPECT_EQ(block_.surchargeAnswerCopy, kAnswerYes);
    if (c.build->manualLines == ManualLineHandling::kStoredFirstAmount) {
      EXPECT_EQ(block_.surchargeLineAmounts, (std::array<float, 2>{kReceived, kReceived}));
      EXPECT_EQ(Manual(after).manualLabels, before.manualLabels);
      EXPECT_EQ(Manual(after).manualReals[0][0], 75.5f);
      EXPECT_EQ(after.header.headerInts[kSurchargeAnswerInt], kAnswerYes);
    }
  }
}

// Hawaii goes on with the highest line number as stored, even one lower
// than start-up holds; the other builds keep the higher one.
TEST_F(StatePassTest, HawaiiTakesTheStoredHighestLineNumber) {
  constexpr int kHighest = 33;
  struct Case {
    const BuildSettings* build;
    std::int16_t stored;
    std::int16_t goesOnWith;
  };
  const Case cases[] = {{&kGlrc7Settings, 5, 5},
                        {&kGlrc6Settings, 5, 20},
                        {&kGlrc1Settings, 5, 20},
                        {&kGlrc7Settings, 30, 30},
                        {&kGlrc6Settings, 30, 30}};
  // Lines do not raise it while the line of business has a region code.
  block_.regionCodes[kLob] = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build->dosName) + " stored " + std::to_string(c.stored));
    block_.policy.header.headerInts[kHighest] = 20;
    PolicyWorkFile stored = Policy(kAnswerYes);
    stored.header.headerInts[kHighest] = c.stored;
    PolicyWorkFile after = Run(*c.build, stored);
    EXPECT_EQ(block_.policy.header.headerInts[kHighest], c.goesOnWith);
    EXPECT_EQ(after.header.headerInts[kHighest], c.goesOnWith);
  }
}

TEST(NewJerseyFactorProducts, FlaggedProductsKeepEveryDecimal) {
  formats::PolicyHeaderRecord header;
  header.furtherReals.fill(1.0f);
  header.furtherReals[0] = 1.2345f;
  header.furtherReals[1] = 1.1f;
  std::array<std::int16_t, 45> rateTableInts{};
  rateTableInts[24] = rateTableInts[25] = 0x03;
  ComputeModifierProducts(header, rateTableInts, kGlra6Settings.unroundedFlaggedProducts);
  const float unrounded = 1.1f * (1.2345f * 1.0f);
  EXPECT_EQ(header.headerReals[24], unrounded);
  EXPECT_EQ(header.headerReals[25], unrounded);
  EXPECT_NEAR(unrounded, 1.35795f, 1e-6f);
  EXPECT_EQ(header.furtherReals[10], 1.358f) << "FactorProduct keeps its rounding";

  ComputeModifierProducts(header, rateTableInts, kGlra1Settings.unroundedFlaggedProducts);
  EXPECT_EQ(header.headerReals[24], 1.358f);
}

}  // namespace
}  // namespace zq::glrate
