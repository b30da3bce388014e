/*
 * Checks that a pass over a policy work file leaves the same policy values in the shared block as
 * in the refreshed file, and that the comparison reports a difference when one is made. Run
 * encodes a fixture policy, sends it through PolicyPass, which works on block_, and returns the
 * refreshed file decoded. The tests then hold block_ against that file. What a test writes into
 * block_ before Run plays the part of values left from earlier; changes meant to cause a
 * disagreement come after Run, on copies.
 */
#include "glrate/block_policy_check.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures/policy_fixture.hpp"
#include "formats/coding.hpp"
#include "glrate/policy_pass.hpp"
#include "glrate/stored_policy_block_test_support.hpp"
#include "platform/ascii_text.hpp"

namespace zq::glrate {
namespace {

using formats::CoverageLineRecord;
using formats::PolicyWorkFile;


class BlockPolicyValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareStoredPolicyBlock(block_, "GL0194");
    // Transaction 1: status refresh steps 2 and 3.
    block_.transactionCode = 1;
    tables_.packageRowTable = {{{0, 0, 1, 0}, {6, 0, 3, 0}, {}, {}, {}, {}, {1, 0, 0, 0}}};
    for (auto& row : tables_.rateFactorTable3) row.fill(1.0f);
  }

  // Returns the refreshed file and, as a side effect, leaves the pass's values in block_. The pass
  // takes file bytes rather than record structures, so the fixture policy is encoded first and the
  // result decoded again with the same flag.
  PolicyWorkFile Run(const fixtures::PolicyFixtureOptions& options) {
    PolicyWorkFile stored = fixtures::BuildPolicyWorkFile(options);
    stored.header.headerInts[31] = 1;  // the class refresh was done
    const PolicyFileImage image =
        PolicyFileImage::FromBytes(formats::EncodePolicyWorkFile(stored, true));
    PolicyPass pass(block_, tables_, 1);
    return formats::DecodePolicyWorkFile(pass.Refresh(image).Bytes(), true);
  }

  RaterSharedBlock block_;
  PolicyPassTables tables_;
};

// Number of the first record of the given type in file order. RecordNumberOf turns the vector
// index into the record number, so the two must not be mixed up.
template <typename Record>
std::int64_t NumberOf(const PolicyWorkFile& file) {
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    if (std::holds_alternative<Record>(file.records[i])) return PolicyWorkFile::RecordNumberOf(i);
  }
  // 0 can stand for "none" because the block also holds 0 as the number of a record the file does
  // not have.
  return 0;
}

TEST_F(BlockPolicyValuesTest, PassLeavesTheRefreshedValuesOfEveryRecordInTheBlock) {
  const PolicyWorkFile file = Run({});
  EXPECT_EQ(PolicyValueDisagreements(block_, file), std::vector<std::string>{});

  int lines = 0;
  int lastLine = -1;
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    const std::int64_t number = PolicyWorkFile::RecordNumberOf(i);
    if (const auto* line = std::get_if<CoverageLineRecord>(&file.records[i])) {
      // The line's own index picks the column of lineTable, whatever the record's place in the
      // file. Row 0 holds the record number, row 1 the subline kind and row 2 the status.
      const auto n = static_cast<std::size_t>(line->lineInts[formats::kLineIndex]);
      EXPECT_EQ(block_.lineTable[0][n], number);
      EXPECT_EQ(block_.lineTable[1][n], line->lineInts[formats::kSublineKind]);
      EXPECT_EQ(block_.lineTable[2][n], kStatusUnchanged);
      EXPECT_EQ(line->lineInts[formats::kLineStatus], kStatusUnchanged);
      lastLine = static_cast<int>(n);
      ++lines;
    } else if (const auto* secondary =
                   std::get_if<formats::SecondaryLineRecord>(&file.records[i])) {
      // A secondary line shares the column of the coverage line it belongs to, with its record
      // number in row 4.
      EXPECT_EQ(block_.lineTable[4][static_cast<std::size_t>(secondary->lineIndex)], number);
    }
  }
  // Without this count a file with no coverage lines would pass, since the checks in the loop
  // would not run.
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(block_.activeLines(0), 2);
  EXPECT_EQ(block_.activeLines(1), 1);
  // Bits 2 and 3 stand for refresh steps 2 and 3, which transaction 1 asks for: 4 + 8 = 12 = 0x0C.
  EXPECT_EQ(block_.refreshSteps(), 0x0C);
  // Follows from headerInts[31] = 1 in Run: the stored policy already counts as refreshed, so no
  // new class lookup is asked for.
  EXPECT_EQ(block_.classRefresh, "OFF");

  // The current line is the last one the pass unpacked; the subline step
  // leaves its sub-status at 4 for a transaction below 3.
  EXPECT_EQ(block_.slot.lineInts[formats::kLineIndex], lastLine);
  EXPECT_EQ(block_.slot.lineSubStatus, kStatusUnchanged);

  const auto& package =
      std::get<formats::PolicyStatusRecord>(file.At(NumberOf<formats::PolicyStatusRecord>(file)));
  EXPECT_EQ(block_.statusRecordNumber(), NumberOf<formats::PolicyStatusRecord>(file));
  EXPECT_EQ(block_.policy.package.packageStatuses, package.packageStatuses);
  EXPECT_EQ(block_.policy.package.packageRows, package.packageRows);
  EXPECT_EQ(block_.policy.package.packageCouples, package.packageCouples);

  const auto& manual =
      std::get<formats::ManualLinesRecord>(file.At(NumberOf<formats::ManualLinesRecord>(file)));
  EXPECT_EQ(block_.manualRecordNumber(), NumberOf<formats::ManualLinesRecord>(file));
  EXPECT_EQ(block_.policy.manual.manualReals, manual.manualReals);
  EXPECT_EQ(block_.policy.manual.manualSubStatus, manual.manualSubStatus);
  EXPECT_EQ(block_.policy.manual.manualLabels[0], manual.manualLabels[0]);

  const auto& memo = std::get<formats::MemoRecord>(file.At(NumberOf<formats::MemoRecord>(file)));
  EXPECT_EQ(block_.memoRecordNumber(), NumberOf<formats::MemoRecord>(file));
  // Both sides lose their trailing fill characters, so a difference in padding alone does not fail
  // the test.
  EXPECT_EQ(platform::TrimRight(block_.policy.memo.memoText, platform::kBlanksAndZeros),
            platform::TrimRight(memo.memoText, platform::kBlanksAndZeros));
  EXPECT_EQ(block_.policy.memo.memoReals, memo.memoReals);

  // The block travels: what the chained program decodes still agrees.
  EXPECT_EQ(PolicyValueDisagreements(RaterSharedBlock::Decode(block_.Encode()), file),
            std::vector<std::string>{});
}

TEST_F(BlockPolicyValuesTest, ValuesThePassDoesNotSetKeepWhatTheBlockHeld) {
  block_.slot.lineInts[39] = 77;  // not stored: no line unpacked sets it
  block_.slot.limitCells[0][0][1] = 2.5f;
  block_.classRecordText = "THE CLASS OF AN EARLIER LOOKUP";
  block_.classKey = 12.0f;
  block_.policy.header.groups[2].twinInts[3] = {5, 6};
  // Of an earlier policy: they must not reach this one.
  block_.lineTable[0][150] = 9;
  block_.policy.package.packageStatuses = {2, 2, 2, 2, 2, 2};
  block_.statusRecordNumber() = 9;
  fixtures::PolicyFixtureOptions options;
  // With no package record to load, the zeros expected below can only come from the pass clearing
  // the block: the statuses go from 2 to 0 and the record number from 9 to 0.
  options.package = false;
  const PolicyWorkFile file = Run(options);

  EXPECT_EQ(block_.slot.lineInts[39], 77);
  EXPECT_EQ(block_.slot.limitCells[0][0][1], 2.5f);
  EXPECT_EQ(block_.classRecordText, "THE CLASS OF AN EARLIER LOOKUP");
  EXPECT_EQ(block_.classKey, 12.0f);
  EXPECT_EQ(block_.policy.header.groups[2].twinInts[3], (std::array<std::int16_t, 2>{5, 6}));
  EXPECT_EQ(block_.lineTable[0][150], 0);
  EXPECT_EQ(block_.policy.package.packageStatuses, (std::array<std::int16_t, 6>{}));
  EXPECT_EQ(block_.statusRecordNumber(), 0);
  EXPECT_EQ(NumberOf<formats::PolicyStatusRecord>(file), 0);
  EXPECT_EQ(PolicyValueDisagreements(block_, file), std::vector<std::string>{});
}

TEST_F(BlockPolicyValuesTest, EveryKindOfDisagreementIsNamed) {
  const PolicyWorkFile file = Run({});
  // The unchanged block must agree first; only then does a message below come from the change its
  // case makes.
  ASSERT_EQ(PolicyValueDisagreements(block_, file), std::vector<std::string>{});
  const std::size_t line1 = 1;
  struct Case {
    const char* expected;  // the start of the one message
    std::function<void(RaterSharedBlock&)> change;
  };
  const std::vector<Case> cases = {
      {"lineTable(2, 1): block 6, file 4", [&](auto& b) { b.lineTable[2][line1] = 6; }},
      {"lineTable(0, 200) names record 2", [](auto& b) { b.lineTable[0][200] = 2; }},
      {"lineTable(4, 1): block 0", [&](auto& b) { b.lineTable[4][line1] = 0; }},
      {"headerInts(11)", [](auto& b) { b.policy.header.headerInts[11] = 9; }},
      {"group 1 real(2)", [](auto& b) { b.policy.header.groups[1].reals[2] += 1.0f; }},
      {"package status(3)", [](auto& b) { b.policy.package.packageStatuses[3] = 9; }},
      {"the file holds a package record at", [](auto& b) { b.statusRecordNumber() = 0; }},
      {"manual line(4) amount(1)", [](auto& b) { b.policy.manual.manualReals[4][1] = -1.0f; }},
      {"manual label(0)", [](auto& b) { b.policy.manual.manualLabels[0] = "ANOTHER LABEL"; }},
      {"memo text", [](auto& b) { b.policy.memo.memoText = "ANOTHER MEMO"; }},
      {"memo real (3, 2)(4)", [](auto& b) { b.policy.memo.memoReals[3][2][4] = 7.0f; }},
      {"worksheet row 0 step(18)", [](auto& b) { b.slot.worksheet[0][18] = -3.0f; }},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps the changes from adding up, so the first message belongs to
    // this case.
    RaterSharedBlock changed = block_;
    c.change(changed);
    const std::vector<std::string> messages = PolicyValueDisagreements(changed, file);
    // Has to stop the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(messages.empty()) << c.expected;
    // rfind from position 0 can match only at the very start, so a result of 0 means the message
    // begins with the expected text. Later messages are not looked at.
    EXPECT_EQ(messages.front().rfind(c.expected, 0), 0u) << messages.front();
  }
}

}  // namespace
}  // namespace zq::glrate
