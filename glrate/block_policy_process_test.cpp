// The sample road as separate processes, seen from the policy values of the
// shared block: the quote program starts GLRA1, the pass chains back, and
// what the quote program prints from the block it received (line table,
// package, manual-coverage and memo values) is what the refreshed file
// holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "fixtures/sample_installation.hpp"
#include "formats/coding.hpp"
#include "formats/policy_work_file.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "platform/ascii_text.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

// Formats an amount with two decimals, as the log is expected to show it: 12.5 becomes "12.50".
std::string Amount(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

class BlockPolicyProcessTest : public SampleProcessFixture<::testing::TestWithParam<int>> {};

// The refreshed file is the reference: each expected text is built from its records and looked up
// in the quote program's log. A change to the wording or spacing of that printout must be made
// here too.
TEST_P(BlockPolicyProcessTest, ReceivedBlockHoldsWhatTheRefreshedFileHolds) {
  const int mode = GetParam();
  // The log and the policy file are read only after this returns, and a non-zero exit code ends
  // the test before either is opened.
  ASSERT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 " + std::to_string(mode) + " >QUOTE.LOG"),
            0);
  const std::string log = ReadText(sample_.HostPath("C:\\ZQ\\QUOTE.LOG"));
  const formats::PolicyWorkFile policy = formats::DecodePolicyWorkFile(
      platform::ReadWholeFile(
          sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName))),
      true);
  // Finds the text anywhere in the log, so the order of the printed lines is not checked. A
  // missing text does not stop the test, and one run reports them all.
  auto expect = [&](const std::string& text) {
    EXPECT_NE(log.find(text), std::string::npos) << "missing: " << text << "\n" << log;
  };

  // Mode 3 applies no status refresh; both passes look the classes up again.
  expect("refresh steps " + std::string(mode == 3 ? "0" : "12") + ", class refresh ON\n");
  // Collected in a walk of its own, so that a coverage line finds its secondary record's number
  // wherever that record stands in the file.
  std::map<int, std::int64_t> secondary;
  for (std::size_t i = 0; i < policy.records.size(); ++i) {
    if (const auto* s = std::get_if<formats::SecondaryLineRecord>(&policy.records[i])) {
      secondary[s->lineIndex] = formats::PolicyWorkFile::RecordNumberOf(i);
    }
  }
  int lines = 0;
  for (std::size_t i = 0; i < policy.records.size(); ++i) {
    const std::int64_t number = formats::PolicyWorkFile::RecordNumberOf(i);
    const formats::PolicyRecord& record = policy.records[i];
    if (const auto* line = std::get_if<formats::CoverageLineRecord>(&record)) {
      const int n = line->lineInts[formats::kLineIndex];
      // The closing blank ends the number: without it "status 4" would also match "status 40".
      expect("    block line " + std::to_string(n) + ": record " + std::to_string(number) +
             ", subline " + std::to_string(line->lineInts[formats::kSublineKind]) + ", status " +
             std::to_string(line->lineInts[formats::kLineStatus]) + " ");
      // A separate search, as the values printed between the status and this text are not
      // compared. For a line without a secondary record, secondary[n] yields 0 and the log must
      // say 0.
      expect(", secondary line record " + std::to_string(secondary[n]) + "\n");
      ++lines;
    } else if (const auto* package = std::get_if<formats::PolicyStatusRecord>(&record)) {
      std::string statuses;
      for (std::int16_t status : package->packageStatuses) statuses += " " + std::to_string(status);
      expect("    block package record " + std::to_string(number) + ": statuses" + statuses + "\n");
    } else if (const auto* manual = std::get_if<formats::ManualLinesRecord>(&record)) {
      std::string amounts;
      for (std::size_t m = 0; m < manual->manualReals.size(); ++m) {
        const auto& reals = manual->manualReals[m];
        // Only a line with both amounts 0 is left out; amounts 0 and 25 still give "0.00 ->
        // 25.00".
        if (reals[0] == 0.0f && reals[1] == 0.0f) continue;
        amounts += " [" + platform::TrimRight(manual->manualLabels[m], platform::kBlanksAndZeros) +
                   " " + Amount(reals[0]) + " -> " + Amount(reals[1]) + "]";
      }
      // With no amounts the last search would be for a bare line end, which nearly any log
      // contains.
      ASSERT_FALSE(amounts.empty());
      expect("    block manual-coverage record " + std::to_string(number) + ": sub-status " +
             std::to_string(manual->manualSubStatus) + " ");
      expect(amounts + "\n");
    } else if (const auto* memo = std::get_if<formats::MemoRecord>(&record)) {
      expect("    block memo record " + std::to_string(number) + ": \"" +
             platform::TrimRight(memo->memoText, platform::kBlanksAndZeros) + "\"\n");
    }
  }
  // Shows that the walk met coverage lines at all; with none, their checks would be skipped
  // unnoticed.
  EXPECT_EQ(lines, 4);
  // And value for value, everything the block holds of the policy.
  expect("  the block's policy values agree with file #2\n");
}

// Runs the test once for each mode. The expected texts differ only in the refresh steps: 12 for
// mode 1 and 0 for mode 3.
INSTANTIATE_TEST_SUITE_P(HandOverModes, BlockPolicyProcessTest, ::testing::Values(1, 3));

}  // namespace
}  // namespace zq::glrate
