/*
 * Runs the refresh of a policy work file on fixture policies and checks the records that come out,
 * the values left in the shared block and the errors that stop it. The in-memory tests set the
 * block and the fixture options, build a policy, encode it to an image, pass that through
 * PolicyPass::Refresh and decode the result for a before-and-after comparison. The block is both
 * input and output: transaction code, product row and layout steer the pass, while record numbers,
 * line table and header values are left in it for later. The tests at the end call
 * RefreshStoredPolicy on files in a temporary directory, where the policy file and the region file
 * must change together or not at all.
 */
#include "glrate/policy_pass.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/classification_fixture.hpp"
#include "fixtures/policy_fixture.hpp"
#include "formats/policy_work_file.hpp"
#include "glrate/numerics.hpp"
#include "glrate/policy_level_steps.hpp"
#include "glrate/stored_policy_block_test_support.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/record_file.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

using formats::CoverageLineRecord;
using formats::PolicyRecordBuffer;
using formats::PolicyWorkFile;
namespace dos_error = platform::dos_error;

constexpr int kLob = kStoredPolicyLob;

// The package rows of the program data: entry 0 uses rows 0-2, entry 1
// rows 6-8; element (6, 0) makes entries 0 and 1 the package.
PolicyPassTables SampleTables() {
  PolicyPassTables tables;
  tables.packageRowTable = {{{0, 0, 1, 0}, {6, 0, 3, 0}, {}, {}, {}, {}, {1, 0, 0, 0}}};
  // With equal cells, the factor read from this table is 1.0 whichever column a test's header
  // values lead to.
  for (auto& row : tables.rateFactorTable3) row.fill(1.0f);
  tables.savingWord = "Saving";
  tables.readingWord = "Reading";
  return tables;
}

// GoogleTest builds a new fixture object for each test, so the block starts fresh there. Within
// one test the block lives on: a loop that runs several passes hands each the state its
// predecessor left, and must set again whatever it depends on.
class PolicyPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareStoredPolicyBlock(block_, "GL0194");
    block_.productTable[kLob][5] = 0;  // the status refresh is allowed
    // One line per subline fixes the record numbers the tests use: lines in records 2, 4 and 6,
    // with a secondary line after each, then the package in 8 and the manual lines in 9. Changing
    // these counts shifts the literal indexes below.
    options_.linesPerSubline = {1, 1, 1};
  }

  // The code and the flag are two fields of the block that must agree, so tests set them together
  // here. The flag holds -1, not 1, for true.
  void SetTransaction(int code) {
    block_.transactionCode = static_cast<std::int16_t>(code);
    block_.isTransaction3 = code == 3 ? -1 : 0;
  }

  // The fixture policy, with the class refresh already done unless asked.
  PolicyWorkFile Policy() {
    PolicyWorkFile file = fixtures::BuildPolicyWorkFile(options_);
    // Header integer 31 is the done flag of the class refresh. Left at 0, the refresh would be due
    // and would need a classification file, which a test without one cannot supply.
    file.header.headerInts[31] = 1;
    return file;
  }

  static PolicyFileImage Image(PolicyWorkFile& file) {
    return PolicyFileImage::FromBytes(formats::EncodePolicyWorkFile(file, true));
  }

  // Takes the policy by value, so the caller's copy stays as it was and can serve as the "before"
  // side of a comparison. The result is kept twice: decoded as the return value, and raw in
  // refreshed_ for checks that need the exact bytes of a record.
  PolicyWorkFile Run(PolicyWorkFile file, int handOverMode = 1) {
    const PolicyFileImage image = Image(file);
    PolicyPass pass(block_, tables_, handOverMode);
    refreshed_ = pass.Refresh(image);
    refreshSteps_ = pass.refreshSteps();
    return formats::DecodePolicyWorkFile(refreshed_.Bytes(), true);
  }

  // Read and written by the pass; tests check the record numbers, the line table and the header
  // values it leaves here.
  RaterSharedBlock block_;
  PolicyPassTables tables_ = SampleTables();
  fixtures::PolicyFixtureOptions options_;
  PolicyFileImage refreshed_;
  // Copied out of the pass, which is local to Run and gone when Run returns.
  std::int16_t refreshSteps_ = 0;
};

const CoverageLineRecord& LineAt(const PolicyWorkFile& file, std::int64_t number) {
  // Record 1 is the header and is held apart, so the list starts with record 2: record 6 is
  // element 4. A number past the end, or a record that is not a coverage line, throws and fails
  // the test rather than reading something else.
  return std::get<CoverageLineRecord>(file.records.at(static_cast<std::size_t>(number - 2)));
}

bool IsFreedSlot(const PolicyFileImage& image, std::int64_t number) {
  // Compares the whole raw record, so a slot with a single leftover byte of its old contents does
  // not count as freed.
  return image.Get(number) == formats::ClearWorkRecord();
}

// Record 2 is the first coverage line (line 1, subline 0) in every case.
struct StatusCase {
  int transactionCode;
  // Goes into header integer 27: 1 when the previous pass was not a transaction-3 pass, 0 when it
  // was. Transaction 3 runs its step only after a 1.
  std::int16_t pass3Marker;
  std::int16_t before;
  std::int16_t after;  // -1: dropped, written as a freed slot
  // Bit n has the value 2 to the power n: bits 1 and 3 give 2 + 8 = 0x0A, bits 2 and 3 give 4 + 8
  // = 0x0C.
  std::int16_t steps;  // the refresh-step bits
};

// PolicyPassTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class StatusMoveTest : public PolicyPassTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusMoveTest, LineStatusMovesByTransactionCode) {
  const StatusCase& c = GetParam();
  SetTransaction(c.transactionCode);
  // The options must be set before Policy() builds the file from them; header integer 27 has no
  // option here and is patched in afterwards.
  options_.lineStatus = c.before;
  PolicyWorkFile stored = Policy();
  stored.header.headerInts[27] = c.pass3Marker;
  const CoverageLineRecord storedLine = LineAt(stored, 2);
  const PolicyWorkFile after = Run(stored);
  EXPECT_EQ(refreshSteps_, c.steps);
  // A dropped line is no longer a coverage line, so its slot is checked in raw form and the test
  // ends before LineAt would ask for one.
  if (c.after < 0) {
    EXPECT_TRUE(IsFreedSlot(refreshed_, 2));
    return;
  }
  const CoverageLineRecord& line = LineAt(after, 2);
  EXPECT_EQ(line.lineInts[formats::kLineStatus], c.after);
  if (c.steps == 0) {
    EXPECT_EQ(refreshed_.Get(2), Image(stored).Get(2)) << "a line without steps is not rewritten";
    return;
  }
  // The difference columns are cleared; "Old" survives only for status 4,
  // and there it has taken "New".
  EXPECT_EQ(line.worksheet[0][kStepBalance], 0.0f);
  EXPECT_EQ(line.worksheet[0][20], 0.0f);
  // In row 0 "Old" is taken from "New", but in row 1 it is taken from the premium column. Both are
  // compared with the stored line, because the pass may since have changed those columns.
  if (c.after == kStatusUnchanged) {
    EXPECT_EQ(line.worksheet[0][kStepOld], storedLine.worksheet[0][kStepNew]);
    EXPECT_EQ(line.worksheet[1][kStepOld], storedLine.worksheet[1][kStepPremium]);
  }
}

// Step 1 turns statuses 2 and 5 into 1 and drops lines with 0, 6 or 8. In step 2 the transaction
// decides: status 6 becomes 3 under transaction 5 but 7 under 2 and 4, and status 1 becomes 6
// under 4 but 4 under 5. The closed statuses 7, 8 and 10 come through step 2 as they were.
INSTANTIATE_TEST_SUITE_P(ByTransaction, StatusMoveTest,
                         ::testing::Values(
                             // Transaction 3 after another kind of pass: step 1 (bits 1 and 3).
                             StatusCase{3, 1, 2, 1, 0x0A}, StatusCase{3, 1, 5, 1, 0x0A},
                             StatusCase{3, 1, 6, -1, 0x0A}, StatusCase{3, 1, 8, -1, 0x0A},
                             StatusCase{3, 1, 0, -1, 0x0A},
                             // A second transaction-3 pass in a row: no steps.
                             StatusCase{3, 0, 2, 2, 0},
                             // Other transactions: step 2 (bits 2 and 3).
                             StatusCase{4, 1, 1, 6, 0x0C}, StatusCase{4, 1, 6, 7, 0x0C},
                             StatusCase{4, 1, 8, 8, 0x0C}, StatusCase{5, 1, 1, 4, 0x0C},
                             StatusCase{5, 1, 0, 4, 0x0C}, StatusCase{5, 1, 6, 3, 0x0C},
                             StatusCase{5, 1, 7, 7, 0x0C}, StatusCase{2, 1, 2, 4, 0x0C},
                             StatusCase{2, 1, 6, 7, 0x0C}, StatusCase{2, 1, 10, 10, 0x0C}));

// Values A and B of a line are read with it: a line that no step reopens
// keeps its own, and a reopened line that is not a third-row line keeps its
// own B.
TEST_F(PolicyPassTest, LineValuesAAndBStayWithTheirLineUnlessReopened) {
  // Transaction 3 runs step 1, which leaves both values alone; transaction 2 runs step 2, which
  // reopens the lines and sets them anew.
  for (const int code : {3, 2}) {
    SCOPED_TRACE(code);
    SetTransaction(code);
    PolicyWorkFile stored = Policy();
    stored.header.headerInts[27] = 1;  // the previous pass was not a transaction-3 pass
    for (const std::int64_t number : {2, 4, 6}) {
      auto& line = std::get<CoverageLineRecord>(stored.records.at(number - 2));
      // The values differ by record, so one carried over from a neighbouring line would show:
      // record 4 gets 704 and -5, record 6 gets 706 and -7.
      line.currentLineValueA = 700.0f + static_cast<float>(number);
      line.currentLineValueB = -1.0f - static_cast<float>(number);
    }
    const PolicyWorkFile after = Run(stored);
    // Without this the transaction-3 half would prove nothing, since a pass with no steps would
    // keep the values as well.
    ASSERT_NE(refreshSteps_, 0);
    for (const std::int64_t number : {2, 4, 6}) {
      SCOPED_TRACE(number);
      const CoverageLineRecord& before = LineAt(stored, number);
      const CoverageLineRecord& line = LineAt(after, number);
      if (code == 3) {
        EXPECT_EQ(line.currentLineValueA, before.currentLineValueA);
        EXPECT_EQ(line.currentLineValueB, before.currentLineValueB);
        continue;
      }
      EXPECT_EQ(line.currentLineValueA, before.worksheet[0][kStepPremium]);
      EXPECT_EQ(line.currentLineValueB,
                number == 6 ? before.worksheet[2][kStepPremium] : before.currentLineValueB);
    }
  }
}

// Each half leaves one reason for the missing steps. The product row goes back to 0 before the
// second run, so there the hand-over mode 3 alone must hold them back; with mode 1 the same
// transaction gives 0x0C in the status cases.
TEST_F(PolicyPassTest, NoRefreshStepsWhenTheProductRowForbidsOrHandOverModeIs3) {
  SetTransaction(5);
  block_.productTable[kLob][5] = 1;
  Run(Policy());
  EXPECT_EQ(refreshSteps_, 0);
  block_.productTable[kLob][5] = 0;
  Run(Policy(), 3);
  EXPECT_EQ(refreshSteps_, 0);
}

TEST_F(PolicyPassTest, SublineAndPolicyStatuses) {
  SetTransaction(4);
  // Two lines, none and one: subline 1 shows what happens to a status that no line supports, and
  // the uneven counts show that lines are credited to the right subline.
  options_.linesPerSubline = {2, 0, 1};
  PolicyWorkFile stored = Policy();
  stored.header.headerInts[1] = 6;  // subline 1 has no lines and was deleted
  stored.header.headerInts[11] = 3;
  const PolicyWorkFile after = Run(stored);
  const auto& ints = after.header.headerInts;
  EXPECT_EQ(ints[0], kStatusDeleted);  // active lines, transaction 4
  EXPECT_EQ(ints[1], kStatusPreviouslyDeleted);
  EXPECT_EQ(ints[2], kStatusDeleted);
  EXPECT_EQ(ints[11], kStatusFullTerm);
  EXPECT_EQ(ints[27], 1);  // not a transaction-3 pass
  // The count and the statuses are independent: transaction 4 marks the sublines deleted, yet the
  // lines that were active when read are still counted, 2 + 0 + 1 = 3.
  EXPECT_EQ(ints[34], 3);  // active lines counted
  EXPECT_EQ(after.header.groups[0].ints[3], 2);
  EXPECT_EQ(after.header.groups[2].ints[3], 1);
}

TEST_F(PolicyPassTest, PackageEntriesReopenAndTheirDifferencesClear) {
  SetTransaction(5);
  const PolicyWorkFile stored = Policy();
  const auto& storedPackage = std::get<formats::PolicyStatusRecord>(stored.records.at(6));
  const PolicyWorkFile after = Run(stored);
  const auto& package = std::get<formats::PolicyStatusRecord>(after.records.at(6));
  EXPECT_EQ(package.packageStatuses[0], kStatusUnchanged);
  EXPECT_EQ(package.packageStatuses[1], kStatusUnchanged);
  // The premium row is the last of an entry's three rows: row 2 of rows 0-2 and row 8 of rows 6-8.
  // There column 1 takes the value of column 0, and columns 2 to 5 are cleared.
  for (int premiumRow : {2, 8}) {
    const auto& row = package.packageRows[static_cast<std::size_t>(premiumRow)];
    EXPECT_EQ(row[0], storedPackage.packageRows[static_cast<std::size_t>(premiumRow)][0]);
    EXPECT_EQ(row[1], row[0]) << "row " << premiumRow;
    for (int c = 2; c <= 5; ++c) EXPECT_EQ(row[static_cast<std::size_t>(c)], 0.0f);
  }
  // Rows outside the premium rows are untouched.
  EXPECT_EQ(package.packageRows[3], storedPackage.packageRows[3]);
  EXPECT_EQ(package.packageCouples[0][0], 0.0f);
  EXPECT_EQ(package.packageCouples[0][1], 0.0f);
  // The pass leaves the number of the package record in the block, so that later steps can find it
  // without a search.
  EXPECT_EQ(block_.passRegisters[kRegisterStatusRecord], 8);
}

TEST_F(PolicyPassTest, DeletedLinesCountAsActiveOnlyUnderTransaction5) {
  struct Case {
    int transaction;
    std::int16_t status;
    std::int16_t active;  // of the three lines
  };
  // Status 6 counts under transaction 5 because that transaction reinstates such a line; status 7
  // is not brought back and does not count even there. The pair 4 and 5 shows that a line active
  // when read counts although transaction 4 deletes it.
  for (const Case c : {Case{5, 6, 3}, Case{4, 6, 0}, Case{2, 6, 0}, Case{5, 7, 0}, Case{4, 5, 3}}) {
    SCOPED_TRACE(std::to_string(c.transaction) + " " + std::to_string(c.status));
    SetTransaction(c.transaction);
    options_.lineStatus = c.status;
    const PolicyWorkFile after = Run(Policy());
    EXPECT_EQ(after.header.headerInts[34], c.active);
    // The three lines lie one to a subline, so subline 1 has 3 / 3 = 1 active line or 0 / 3 = 0.
    EXPECT_EQ(after.header.groups[1].ints[3], c.active / 3);
  }
}

TEST_F(PolicyPassTest, TheHeaderKeepsTheHigherLineNumberAndRebuildsSublineBitsAboveFour) {
  block_.productTable[kLob][5] = 1;  // no refresh steps
  block_.regionCodes[kLob] = 1;      // the lines do not raise the highest line number
  SetTransaction(2);
  struct Highest {
    std::int16_t kept;
    std::int16_t stored;
    std::int16_t after;
  };
  // The higher of the block's number and the file's wins: 50 against 10 stays 50, and 5 against 10
  // becomes 10.
  for (const Highest c : {Highest{50, 10, 50}, Highest{5, 10, 10}}) {
    block_.policy.header.headerInts[33] = c.kept;
    PolicyWorkFile stored = Policy();
    stored.header.headerInts[33] = c.stored;
    EXPECT_EQ(Run(stored).header.headerInts[33], c.after) << c.kept;
  }
  // Subline statuses 2, 1, 5: bits 0 and 2 when the stored bits are rebuilt.
  struct Bits {
    std::int16_t stored;
    std::int16_t after;
  };
  // Only stored bits above 4 are rebuilt, so 4 stays 4 although rebuilding would give 5. The
  // rebuilt value is 1 for subline 0 (status 2) plus 4 for subline 2 (status 5); status 1 of
  // subline 1 adds nothing.
  for (const Bits c : {Bits{7, 5}, Bits{16, 5}, Bits{4, 4}, Bits{3, 3}}) {
    PolicyWorkFile stored = Policy();
    stored.header.headerInts[0] = 2;
    stored.header.headerInts[1] = 1;
    stored.header.headerInts[2] = 5;
    stored.header.headerInts[3] = c.stored;
    EXPECT_EQ(Run(stored).header.headerInts[3], c.after) << c.stored;
  }
}

TEST_F(PolicyPassTest, TheSlotSubStatusIsUnchangedBelowTransaction3) {
  for (const auto& [code, expected] : {std::pair{1, 4}, {2, 4}, {3, 1}, {4, 1}, {5, 1}}) {
    SetTransaction(code);
    PolicyWorkFile stored = Policy();
    // The pass is built here rather than through Run, because the sub-status is read from the pass
    // object itself.
    PolicyPass pass(block_, tables_, 1);
    pass.Refresh(Image(stored));
    EXPECT_EQ(pass.slotLineSubStatus(), expected) << code;
  }
}

TEST_F(PolicyPassTest, ManualAmountsBySignTransactionAndRefreshStep) {
  // The region string carries the multiplier as the four raw bytes of a real, not as text. It must
  // have its four characters before EncodeReal writes into them.
  block_.regionStrings[22] = std::string(4, '\0');
  formats::EncodeReal(reinterpret_cast<std::uint8_t*>(block_.regionStrings[22].data()), 1.1f);
  struct Case {
    int transaction;
    std::int16_t subStatus;
    float amount0;  // amount 1 of manual lines 0 (250) and 2 (-100, a return premium)
    float amount2;
  };
  // Element 1 becomes amount 0 times the multiplier: 250 x 1.1 = 275 and -100 x 1.1 = -110, so the
  // sign is carried through. Under transactions 1 and 3 it becomes 0.
  const Case cases[] = {
      {3, 1, 0.0f, 0.0f},  // a transaction-3 pass after another: step 1 clears amount 1
      {8, 6, 275.0f, -110.0f}, {4, 6, 275.0f, -110.0f}, {5, 3, 275.0f, -110.0f}, {1, 4, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transaction);
    SetTransaction(c.transaction);
    PolicyWorkFile stored = Policy();
    auto& rows = std::get<formats::ManualLinesRecord>(stored.records.at(7)).manualReals;
    // The 44 and 33 are stale results of an earlier pass; none of the cases expects them back, so
    // an amount the pass forgot to set would show.
    rows[0] = {250.0f, 44.0f, 1.0f};
    rows[2] = {-100.0f, 33.0f, 1.0f};
    const PolicyWorkFile after = Run(stored);
    const auto& manual = std::get<formats::ManualLinesRecord>(after.records.at(7));
    EXPECT_EQ(manual.manualSubStatus, c.subStatus);
    EXPECT_EQ(manual.manualReals[0][1], c.amount0);
    EXPECT_EQ(manual.manualReals[2][1], c.amount2);
  }
}

TEST_F(PolicyPassTest, OldPremiumOfAReopenedLine) {
  SetTransaction(5);
  struct Case {
    std::int16_t groupInt1;
    std::int16_t groupInt7;
    bool minimum;  // "Old" takes the minimum premium rather than "New"
  };
  // Record 2 holds line 1 of subline 0.
  for (const Case c : {Case{2, 1, true}, Case{2, 2, false}, Case{1, 1, false}, Case{3, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.groupInt1) + " " + std::to_string(c.groupInt7));
    PolicyWorkFile stored = Policy();
    stored.header.groups[0].ints[1] = c.groupInt1;
    stored.header.groups[0].ints[7] = c.groupInt7;
    const CoverageLineRecord storedLine = LineAt(stored, 2);
    const PolicyWorkFile after = Run(stored);
    const CoverageLineRecord& line = LineAt(after, 2);
    EXPECT_EQ(line.worksheet[0][kStepOld], c.minimum ? storedLine.worksheet[1][kStepPremium]
                                                     : storedLine.worksheet[0][kStepNew]);
    EXPECT_EQ(line.worksheet[1][kStepOld], storedLine.worksheet[1][kStepPremium]);
  }
}

TEST_F(PolicyPassTest, AThirdRowWithoutItsPbAmountReopensWithNothingOld) {
  SetTransaction(5);
  // Record 6 holds line 3 of subline 2, the line with a third worksheet row.
  for (const float pb : {0.0f, 12.5f}) {
    SCOPED_TRACE(pb);
    PolicyWorkFile stored = Policy();
    std::get<CoverageLineRecord>(stored.records.at(4)).worksheet[2][kStepPb] = pb;
    const CoverageLineRecord storedLine = LineAt(stored, 6);
    const PolicyWorkFile after = Run(stored);
    const CoverageLineRecord& line = LineAt(after, 6);
    EXPECT_EQ(line.worksheet[2][kStepOld], pb == 0.0f ? 0.0f : storedLine.worksheet[2][kStepNew]);
    EXPECT_EQ(line.currentLineValueB, pb == 0.0f ? 0.0f : storedLine.worksheet[2][kStepPremium]);
  }
}

TEST_F(PolicyPassTest, PackageStatusesAndCouplesByTransaction) {
  struct Case {
    int transaction;
    std::int16_t before;
    std::int16_t after;
    bool coupleKept;  // element 1 of the entry's couple
  };
  // Element 1 of the couple survives exactly where the entry ends at 7; element 0 is cleared in
  // each case. Unlike a coverage line, which keeps status 8 under step 2, a package entry with 8
  // moves to 7.
  const Case cases[] = {
      {5, 6, 3, false}, {2, 6, 7, true},  {4, 6, 7, true},
      {2, 8, 7, true},  {2, 1, 4, false}, {4, 1, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.transaction) + " " + std::to_string(c.before));
    SetTransaction(c.transaction);
    PolicyWorkFile stored = Policy();
    auto& package = std::get<formats::PolicyStatusRecord>(stored.records.at(6));
    package.packageStatuses[0] = c.before;
    package.packageCouples[0] = {4.0f, 2.5f};
    const PolicyWorkFile after = Run(stored);
    const auto& refreshed = std::get<formats::PolicyStatusRecord>(after.records.at(6));
    EXPECT_EQ(refreshed.packageStatuses[0], c.after);
    EXPECT_EQ(refreshed.packageCouples[0][0], 0.0f);
    EXPECT_EQ(refreshed.packageCouples[0][1], c.coupleKept ? 2.5f : 0.0f);
  }
}

TEST_F(PolicyPassTest, PackageStep1DropsAnInactiveEntryWithItsRows) {
  SetTransaction(3);  // after another kind of pass: step 1
  PolicyWorkFile stored = Policy();
  auto& package = std::get<formats::PolicyStatusRecord>(stored.records.at(6));
  package.packageStatuses[0] = 2;  // kept, as full term
  package.packageStatuses[1] = 6;  // dropped with its rows 6-8
  // Copied after the statuses were changed, so the comparisons below see the package just as the
  // pass reads it.
  const formats::PolicyStatusRecord before = package;
  const PolicyWorkFile after = Run(stored);
  const auto& refreshed = std::get<formats::PolicyStatusRecord>(after.records.at(6));
  EXPECT_EQ(refreshed.packageStatuses[1], 0);
  EXPECT_EQ(refreshed.packageCodes[1], std::string(6, ' '));  // read back blank
  for (std::size_t row = 6; row <= 8; ++row) {
    EXPECT_EQ(refreshed.packageRows[row], (std::array<float, 6>{})) << row;
  }
  // Entry 0 stays with its code and rows (step 3 clears only its premium
  // row's differences); rows of no entry stay.
  EXPECT_EQ(refreshed.packageStatuses[0], 1);
  EXPECT_EQ(refreshed.packageCodes[0], before.packageCodes[0]);
  EXPECT_EQ(refreshed.packageRows[0], before.packageRows[0]);
  EXPECT_EQ(refreshed.packageRows[1], before.packageRows[1]);
  // Rows 5 and 9 lie directly on either side of the dropped block 6-8, so a loop that clears one
  // row too many at either end is caught.
  EXPECT_EQ(refreshed.packageRows[5], before.packageRows[5]);
  EXPECT_EQ(refreshed.packageRows[9], before.packageRows[9]);
}

TEST_F(PolicyPassTest, RegionRecord3TakesReal31AndRealsTwentyNineAndThirtyTogether) {
  SetTransaction(5);
  for (const bool sweep : {false, true}) {
    SCOPED_TRACE(sweep);
    block_.productTable[kLob][5] = sweep ? 0 : 1;  // the manual sweep runs with step 2
    PolicyWorkFile stored = Policy();
    auto& reals = stored.header.headerReals;
    reals[29] = 4.0f;
    reals[30] = 5.0f;
    reals[31] = 6.0f;
    PolicyPass pass(block_, tables_, 1);
    refreshed_ = pass.Refresh(Image(stored));
    const PolicyWorkFile after = formats::DecodePolicyWorkFile(refreshed_.Bytes(), true);
    // Without the sweep, value 29 is real 29 plus real 30, 4 + 5 = 9, and value 7 is real 31, 6.
    // With step 2 the sweep clears these reals before the region values are taken, so both come
    // out as 0.
    EXPECT_EQ(pass.regionRecord3().value29, sweep ? 0.0f : 9.0f);
    EXPECT_EQ(pass.regionRecord3().value7, sweep ? 0.0f : 6.0f);
    EXPECT_EQ(after.header.headerReals[31], sweep ? 0.0f : 6.0f);
  }
}

TEST_F(PolicyPassTest, PackageWithNoActiveEntryIsFreedInPlace) {
  SetTransaction(3);
  options_.lineStatus = 6;
  const PolicyWorkFile stored = Policy();
  const std::int64_t packageRecord = 8;
  // Makes sure record 8 really is the package record before the run; otherwise the freed slot
  // found below might be some other record.
  ASSERT_EQ(formats::TypeOf(stored.records.at(packageRecord - 2)), 7700);
  Run(stored);
  EXPECT_TRUE(IsFreedSlot(refreshed_, packageRecord));
  // Records are addressed by number, so taking one out would shift those behind it. The slot is
  // blanked and the count stays.
  EXPECT_EQ(refreshed_.RecordCount(), stored.RecordCount()) << "a freed record keeps its number";
}

TEST_F(PolicyPassTest, ManualAmountsFollowTheRegionMultiplierAndEmptyLinesAreFreed) {
  SetTransaction(5);
  const float multiplier = 1.1f;
  block_.regionStrings[22] = std::string(4, '\0');
  formats::EncodeReal(reinterpret_cast<std::uint8_t*>(block_.regionStrings[22].data()), multiplier);
  PolicyWorkFile after = Run(Policy());
  const auto& manual = std::get<formats::ManualLinesRecord>(after.records.at(7));
  EXPECT_EQ(manual.manualReals[0][1], 275.0f);  // 250 x 1.1
  EXPECT_EQ(manual.manualReals[1][1], 550.0f);
  EXPECT_EQ(manual.manualSubStatus, kStatusReinstated);

  // Every amount 0: the record is freed, and stays freed in the next pass.
  PolicyWorkFile stored = Policy();
  for (auto& row : std::get<formats::ManualLinesRecord>(stored.records.at(7)).manualReals) {
    // Element 2 keeps 7.0 on purpose: the record is freed when the amounts are 0, whatever stands
    // in the third element.
    row = {0.0f, 0.0f, 7.0f};
  }
  Run(stored);
  EXPECT_TRUE(IsFreedSlot(refreshed_, 9));
}

TEST_F(PolicyPassTest, MemoRecordAppendedThenFreed) {
  SetTransaction(2);
  options_.memo = false;
  PolicyWorkFile stored = Policy();
  stored.header.headerInts[12] = 2;  // yearly factors: the memo record holds them
  const std::int64_t count = stored.RecordCount();
  PolicyWorkFile first = Run(stored);
  ASSERT_EQ(first.RecordCount(), count + 1);
  EXPECT_EQ(formats::TypeOf(first.records.back()), 7900);
  // The count in the header includes the appended record, so the header can be written only after
  // the decision to append has been made.
  EXPECT_EQ(first.header.headerInts[9], count + 1) << "the header holds the final count";
  EXPECT_EQ(block_.passRegisters[kRegisterMemoRecord], count + 1);
  // The marker is the last byte of the 640-byte record, offset 639 counted from 0. An appended
  // record has no earlier contents to take it from, so the pass must set it.
  EXPECT_EQ(refreshed_.Get(count + 1)[639], 1) << "record marker";

  // The next pass without yearly factors and with a blank memo text.
  first.header.headerInts[12] = 1;
  // Feeds the output of the first pass into a second one. The memo slot is blanked but not cut
  // off, although it is the last record, so the file does not shrink.
  Run(first);
  EXPECT_TRUE(IsFreedSlot(refreshed_, count + 1));
  EXPECT_EQ(refreshed_.RecordCount(), count + 1);
}

TEST_F(PolicyPassTest, RecordNumbersOfAnEarlierPassAreNotUsed) {
  SetTransaction(2);
  options_.package = options_.manualLines = options_.memo = false;
  // Left from an earlier pass over another policy: record 2 is a line here.
  block_.passRegisters[kRegisterStatusRecord] = 2;
  block_.passRegisters[kRegisterManualRecord] = 2;
  block_.passRegisters[kRegisterMemoRecord] = 2;
  const PolicyWorkFile after = Run(Policy());
  // List element 0 is record 2. Had the pass trusted the old numbers, it would have treated this
  // line as the package, manual or memo record and overwritten or freed it.
  EXPECT_TRUE(formats::IsCoverageLineType(formats::TypeOf(after.records.at(0))));
}

TEST_F(PolicyPassTest, HeaderWrittenLastWithTotalsForTheRegionRecords) {
  SetTransaction(5);
  block_.regionTotals[0][29] = 42.0f;
  PolicyWorkFile stored = Policy();
  auto& reals = stored.header.headerReals;
  reals[29] = 4.0f;
  reals[30] = 5.0f;
  const PolicyFileImage image = Image(stored);
  PolicyPass pass(block_, tables_, 1);
  refreshed_ = pass.Refresh(image);
  const PolicyWorkFile after = formats::DecodePolicyWorkFile(refreshed_.Bytes(), true);
  // Step 2 cleared the difference of subline 0 and the manual sweep the
  // others; reals 2, 6 and 10 are carried.
  const auto& h = after.header.headerReals;
  // The region values are compared with the header as written, not as stored, so both files must
  // carry the same totals after the pass.
  EXPECT_EQ(pass.regionRecord2().value24, h[2]);
  EXPECT_EQ(pass.regionRecord2().value26, h[6]);
  EXPECT_EQ(pass.regionRecord2().value27, h[10]);
  EXPECT_EQ(pass.regionRecord2().value7, h[35]);
  EXPECT_EQ(pass.regionRecord2().value29, 42.0f);
  EXPECT_EQ(pass.regionRecord3().value24, 0.0f);
  EXPECT_EQ(pass.regionRecord3().value29, 0.0f);  // reals 29 and 30 swept
  EXPECT_EQ(h[15], h[6]);
  // Bytes 1-25 of the header: the type, the file's own name, the count.
  const PolicyRecordBuffer header = refreshed_.Get(1);
  // Offsets count from 0: the name is at 2-9, padded with blanks to eight characters, the record
  // count is the integer at 15-16 and the revision is at 19-24.
  EXPECT_EQ(std::string(header.begin() + 2, header.begin() + 10), "G01A    ");
  EXPECT_EQ(formats::DecodeInt16(header.data() + 15), after.RecordCount());
  EXPECT_EQ(std::string(header.begin() + 19, header.begin() + 25), "GL0194");
  EXPECT_EQ(after.header.headerInts[31], 1);
  EXPECT_EQ(block_.classRefreshDone(), 1);
}

TEST_F(PolicyPassTest, LineNumbersAndSublinesOutsideTheTablesStopThePass) {
  SetTransaction(2);
  struct Damage {
    std::size_t offset;
    std::int16_t value;
  };
  for (const Damage d : {Damage{2, 206}, Damage{2, -1}, Damage{4, 3}}) {
    PolicyWorkFile stored = Policy();
    PolicyFileImage image = Image(stored);
    PolicyRecordBuffer line = image.Get(6);  // the last coverage line
    formats::EncodeInt16(line.data() + d.offset, d.value);
    image.Put(6, line);
    PolicyPass pass(block_, tables_, 1);
    // Caught by hand rather than with EXPECT_THROW, because the error code matters too: it must be
    // the subscript error and not some other failure of the pass.
    try {
      pass.Refresh(image);
      ADD_FAILURE() << "offset " << d.offset << " value " << d.value;
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.code(), dos_error::kSubscriptOutOfRange);
    }
  }
  // A secondary line's line number is checked too.
  PolicyWorkFile stored = Policy();
  PolicyFileImage image = Image(stored);
  PolicyRecordBuffer secondary = image.Get(3);
  formats::EncodeInt16(secondary.data() + 2, 300);
  image.Put(3, secondary);
  PolicyPass pass(block_, tables_, 1);
  EXPECT_THROW(pass.Refresh(image), platform::DosError);
}

TEST_F(PolicyPassTest, TheBlockLayoutsLineTableBoundsTheLineNumbers) {
  // A layout of 201 entries a row: 200 is the highest line it holds.
  block_.layout = BlockLayout{.version = 99, .lineTableEntries = 201};
  SetTransaction(2);
  for (const std::int16_t n : {std::int16_t{200}, std::int16_t{201}}) {
    SCOPED_TRACE(n);
    PolicyWorkFile stored = Policy();
    PolicyFileImage image = Image(stored);
    PolicyRecordBuffer line = image.Get(6);  // the last coverage line
    formats::EncodeInt16(line.data() + 2, n);
    image.Put(6, line);
    PolicyPass pass(block_, tables_, 1);
    if (n == 200) {
      pass.Refresh(image);
      EXPECT_EQ(block_.lineTable[0][200], 6);
    } else {
      try {
        pass.Refresh(image);
        ADD_FAILURE() << "line 201 was taken";
      } catch (const platform::DosError& e) {
        EXPECT_EQ(e.code(), dos_error::kSubscriptOutOfRange);
      }
    }
  }
}

TEST_F(PolicyPassTest, FullLineTableRefreshesLines0To205) {
  SetTransaction(5);
  // Replaces the options as a whole, so the counts from SetUp no longer apply; this must come
  // before Policy() builds the file.
  options_ = fixtures::LargestPolicyOptions();
  const PolicyWorkFile after = Run(Policy());
  int lines = 0;
  for (const formats::PolicyRecord& record : after.records) {
    if (const auto* line = std::get_if<CoverageLineRecord>(&record)) {
      // Step 2 leaves line number 0 alone.
      const std::int16_t expected =
          line->lineInts[formats::kLineIndex] == 0 ? kStatusFullTerm : kStatusUnchanged;
      EXPECT_EQ(line->lineInts[formats::kLineStatus], expected);
      ++lines;
    }
  }
  EXPECT_EQ(lines, kGeneration18Layout.lineTableEntries);
  EXPECT_EQ(after.header.headerInts[34], kGeneration18Layout.lineTableEntries);
  EXPECT_EQ(after.header.headerInts[33], 205);
}

TEST_F(PolicyPassTest, PartialLastRecordIsIgnoredAndKept) {
  SetTransaction(2);
  PolicyWorkFile stored = Policy();
  std::vector<std::uint8_t> bytes = formats::EncodePolicyWorkFile(stored, true);
  bytes.insert(bytes.end(), {'X', 'Y', 'Z'});
  PolicyPass pass(block_, tables_, 1);
  const PolicyFileImage after = pass.Refresh(PolicyFileImage::FromBytes(bytes));
  EXPECT_EQ(after.partialTail, (std::vector<std::uint8_t>{'X', 'Y', 'Z'}));
  // The three extra bytes are too few for a record of 640, so they do not enter the count in the
  // header; they are handed back as the tail of the file.
  EXPECT_EQ(formats::DecodeInt16(after.Get(1).data() + 15), stored.RecordCount());
}

TEST(PolicyFileImageTest, BytesInOneRunOrJoinedAreTheFilesBytes) {
  std::vector<std::uint8_t> bytes(3 * formats::kPolicyRecordSize);
  // The pattern repeats after 256 bytes, and a record is 640 long, so neighbouring records start
  // differently: byte 640 holds 4480 mod 256 = 128, byte 0 holds 0. Two adjacent records in the
  // wrong order would therefore show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  for (const std::size_t tail : {0, 5}) {
    std::vector<std::uint8_t> file = bytes;
    file.resize(bytes.size() + tail, 0xAB);
    const PolicyFileImage image = PolicyFileImage::FromBytes(file);
    // The caller owns this buffer, and with a partial tail the view points into it, so it must
    // outlive the view. With tail 0 the records already lie in one run and the buffer stays empty.
    std::vector<std::uint8_t> room;
    const std::span<const std::uint8_t> view = image.Bytes(room);
    EXPECT_TRUE(std::ranges::equal(view, file)) << tail;
    EXPECT_EQ(image.Bytes(), file);
    // Only bytes that do not lie in one run are copied.
    EXPECT_EQ(room.empty(), tail == 0);
  }
}

TEST_F(PolicyPassTest, PolicyLevelStepsRunInTheirOrder) {
  SetTransaction(5);
  std::vector<std::string> calls;
  PolicyLevelSteps steps;
  steps.selectFactors = [&](PolicyValues& v) {
    // The first selection sees the header before any line was counted.
    calls.push_back("select " + std::to_string(v.header.headerInts[34]));
  };
  steps.limitFactors = [&](PolicyValues&) { calls.push_back("limits"); };
  steps.deductibleFactors = [&](PolicyValues& v) {
    calls.push_back("deductibles");
    // The package test comes after: an entry made active here is written.
    v.package.packageStatuses[0] = kStatusAmended;
  };
  options_.package = false;
  PolicyWorkFile stored = Policy();
  stored.header.headerInts[34] = 9;
  const PolicyFileImage image = Image(stored);
  PolicyPass pass(block_, tables_, 1, nullptr, steps);
  refreshed_ = pass.Refresh(image);
  // The 9 is the stale count stored in the header, seen by the selection that runs straight after
  // the header is read. The second selection sees 3, the lines counted in the record loop, and the
  // limit and deductible steps follow it.
  EXPECT_EQ(calls, (std::vector<std::string>{"select 9", "select 3", "limits", "deductibles"}));
  const PolicyWorkFile after = formats::DecodePolicyWorkFile(refreshed_.Bytes(), true);
  EXPECT_EQ(formats::TypeOf(after.records.back()), 7700) << "the package record is appended";
}

TEST_F(PolicyPassTest, ModifierSelectedFromTheClassGroupTable) {
  SetTransaction(5);
  formats::ClassGroupList groups;
  // Header integers 41 and 42, set to 1 and 2 below, pick this cell, and its 1.25 becomes further
  // real 0.
  groups.value[1][2] = 1.25f;
  const std::array<std::int16_t, 45> rateTableInts{};
  const formats::RatingMatrix matrix{};
  const formats::RatingTableKeys keys{};
  const PolicyLevelSteps steps = MakePolicyLevelSteps({groups, rateTableInts, matrix, keys},
                                                      std::make_shared<LimitFactorState>());
  PolicyWorkFile stored = Policy();
  stored.header.headerInts[41] = 1;
  stored.header.headerInts[42] = 2;
  stored.header.furtherReals[1] = -1.5f;  // entered on the quote: kept
  // No active subline and no deductible kind: the limit and deductible
  // lookups have nothing to find in the empty matrix.
  for (int s = 0; s < 3; ++s) stored.header.headerInts[static_cast<std::size_t>(s)] = 0;
  // Hand-over mode 3 keeps the refresh steps out, so the header changes checked below come from
  // the factor steps.
  PolicyPass pass(block_, tables_, 3, nullptr, steps);
  refreshed_ = pass.Refresh(Image(stored));
  const PolicyWorkFile after = formats::DecodePolicyWorkFile(refreshed_.Bytes(), true);
  const auto& m = after.header.furtherReals;
  EXPECT_EQ(m[0], 1.25f);
  EXPECT_EQ(m[1], -1.5f);
  FactorList modifiers;
  std::copy_n(m.begin(), 10, modifiers.begin());
  // Further real 10 is the product of reals 0 to 9, so it must be formed after the table value and
  // the entered one are both in place.
  EXPECT_EQ(m[10], FactorProduct(modifiers));
}

TEST_F(PolicyPassTest, RefreshedHeaderValuesGoOnInTheBlock) {
  SetTransaction(4);
  PolicyWorkFile stored = Policy();
  stored.header.furtherReals[3] = 0.8f;
  stored.header.headerTexts[2] = "TEXT2 ";
  const PolicyWorkFile after = Run(stored);
  EXPECT_EQ(block_.policy.header.furtherReals, after.header.furtherReals);
  EXPECT_EQ(block_.policy.header.furtherReals[3], 0.8f);
  EXPECT_EQ(block_.policy.header.headerTexts[2], "TEXT2 ");
  EXPECT_EQ(block_.policy.header.headerTexts[6], "GL0194")
      << "the revision in use, not the stored one";
  for (std::size_t g = 0; g < block_.policy.header.groups.size(); ++g) {
    SCOPED_TRACE(g);
    // Group integers 0-8 are stored.
    const auto& ints = block_.policy.header.groups[g].ints;
    EXPECT_TRUE(std::equal(ints.begin(), ints.begin() + 9, after.header.groups[g].ints.begin()));
  }
  EXPECT_EQ(block_.policy.header.groups[0].ints[3], 1) << "the active lines of subline 0";
}

// The pass on disk: the class refresh of the first pass after the flag was
// cleared, the region records and the all-or-nothing write.
class StoredPolicyTest : public PolicyPassTest {
 protected:
  // Drives() is process-wide, so it is replaced for each test and points into that test's own
  // temporary directory. The base SetUp has to be called explicitly, or the block would be left
  // unprepared.
  void SetUp() override {
    PolicyPassTest::SetUp();
    platform::DriveMap drives;
    std::filesystem::create_directories(dir_.path() / "C");
    std::filesystem::create_directories(dir_.path() / "D");
    drives.MapDrive('C', dir_.path() / "C");
    drives.MapDrive('D', dir_.path() / "D");
    platform::Drives() = drives;
    block_.drivePrefixes = {"C:", "D:", "C:", "C:", "A:", "C:"};
    // The name is padded with a blank as in a fixed-width field, while the file on disk is written
    // without it; the pass has to drop the blank before it opens the file.
    block_.revisionFileNames[15] = "GLCLASS.TBL ";
    policyPath_ = dir_.path() / "D" / "G01A";
    regionPath_ = dir_.path() / "D" / "RGNA";
    WriteRegionFile();
  }

  // Three records of 128 bytes: record 2 starts at offset 128 and record 3 at 256, each opening
  // with its type number. Record 1 stays blank.
  void WriteRegionFile() {
    std::vector<std::uint8_t> bytes(3 * 128, ' ');
    formats::EncodeInt16(bytes.data() + 128, 18100);
    formats::EncodeInt16(bytes.data() + 256, 18110);
    platform::ReplaceFile(regionPath_, bytes);
  }

  platform::TempDir dir_;
  std::filesystem::path policyPath_;
  std::filesystem::path regionPath_;
};

TEST_F(StoredPolicyTest, ClassRefreshAndRegionTotalsWritten) {
  SetTransaction(2);
  PolicyWorkFile stored = Policy();
  stored.header.headerInts[31] = 0;  // the class refresh is due
  stored.header.headerReals[2] = 321.5f;
  platform::ReplaceFile(policyPath_, formats::EncodePolicyWorkFile(stored, true));
  // Line 1 (class 41621) is in the file with a changed class value; the
  // others are not.
  fixtures::WriteClassificationFile(dir_.path() / "C" / "GLCLASS.TBL",
                                    {fixtures::MakeClass(41621.0f, 99, 77, "CLASS ONE")});

  RefreshStoredPolicy(block_, tables_, 1, nullptr, {}, policyPath_);

  const PolicyWorkFile after =
      formats::DecodePolicyWorkFile(platform::ReadWholeFile(policyPath_), true);
  const CoverageLineRecord& found = LineAt(after, 2);
  EXPECT_EQ(found.lineInts[19], 77);
  EXPECT_TRUE(found.lineWord & 1) << "the class value differs from lineInts(15)";
  EXPECT_EQ(LineAt(after, 4).lineInts[19], LineAt(stored, 4).lineInts[19]);
  EXPECT_EQ(after.header.headerInts[31], 1);

  const std::vector<std::uint8_t> region = platform::ReadWholeFile(regionPath_);
  // A record starts with a two-byte type, followed by reals of four bytes, so real 24 is at 2 + 24
  // x 4 = 98. It carries header real 2.
  EXPECT_EQ(formats::DecodeReal(region.data() + 128 + 98), 321.5f) << "record 2, real 24";
  EXPECT_EQ(formats::DecodeReal(region.data() + 256 + 98), 0.0f) << "record 3, real 24";
}

TEST_F(StoredPolicyTest, Transaction3LeavesRegionRecord3) {
  SetTransaction(3);
  PolicyWorkFile stored = Policy();
  platform::ReplaceFile(policyPath_, formats::EncodePolicyWorkFile(stored, true));
  const std::vector<std::uint8_t> before = platform::ReadWholeFile(regionPath_);
  RefreshStoredPolicy(block_, tables_, 1, nullptr, {}, policyPath_);
  const std::vector<std::uint8_t> region = platform::ReadWholeFile(regionPath_);
  // Bytes from 256 on are record 3 and must be identical; the next check makes sure record 2 was
  // in fact rewritten, so the test cannot pass on a file left wholly untouched.
  EXPECT_TRUE(std::equal(before.begin() + 256, before.end(), region.begin() + 256));
  EXPECT_FALSE(std::equal(before.begin() + 128, before.begin() + 256, region.begin() + 128));
}

TEST_F(StoredPolicyTest, DamagedRecordLateInTheFileLeavesBothFilesAsTheyWere) {
  SetTransaction(2);
  options_.linesPerSubline = {20, 20, 20};
  PolicyWorkFile stored = Policy();
  std::vector<std::uint8_t> bytes = formats::EncodePolicyWorkFile(stored, true);
  // The last coverage line gets a status word that no power of two wrote.
  const std::size_t lastLine = bytes.size() - 4 * 640 - 640;
  // Offset 6 is the status word. With 60 lines the damage is met after many records have been
  // refreshed, so the test fails if anything is written before the whole pass has succeeded.
  formats::EncodeInt16(bytes.data() + lastLine + 6, 3);
  platform::ReplaceFile(policyPath_, bytes);
  const std::vector<std::uint8_t> region = platform::ReadWholeFile(regionPath_);

  EXPECT_THROW(RefreshStoredPolicy(block_, tables_, 1, nullptr, {}, policyPath_),
               platform::DosError);
  EXPECT_EQ(platform::ReadWholeFile(policyPath_), bytes);
  EXPECT_EQ(platform::ReadWholeFile(regionPath_), region);
}

TEST_F(StoredPolicyTest, MissingClassificationFileStopsThePassBeforeAnyWrite) {
  SetTransaction(2);
  PolicyWorkFile stored = Policy();
  stored.header.headerInts[31] = 0;
  const std::vector<std::uint8_t> bytes = formats::EncodePolicyWorkFile(stored, true);
  platform::ReplaceFile(policyPath_, bytes);
  try {
    RefreshStoredPolicy(block_, tables_, 1, nullptr, {}, policyPath_);
    ADD_FAILURE();
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code(), dos_error::kFileNotFound);
  }
  // The missing file is noticed while the pass still works in memory, so the policy file keeps its
  // old bytes, with flag 0, and the class refresh remains due for the next pass.
  EXPECT_EQ(platform::ReadWholeFile(policyPath_), bytes);
}

}  // namespace
}  // namespace zq::glrate
