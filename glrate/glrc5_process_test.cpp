// The Texas single-module pass GLRC5 as its own program: the quote program
// starts it for the stored Texas quote, it refreshes the policy, keeps the
// Texas fields of the manual-coverage record and chains back with the
// Texas block layout, whose values the quote program shows and checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/texas_quote.hpp"
#include "formats/coding.hpp"
#include "formats/policy_record.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

class Glrc5ProcessTest : public SampleProcessFixture<> {
 protected:
  fixtures::SampleInstallation BuildSample(const std::filesystem::path& root,
                                           const std::filesystem::path& programs) override {
    return fixtures::BuildTexasSample(root, programs);
  }
  // The 0-based offset of the policy's manual-coverage record.
  static std::size_t ManualRecordAt(const std::vector<std::uint8_t>& policy) {
    for (std::size_t at = formats::kPolicyRecordSize;
         at + formats::kPolicyRecordSize <= policy.size(); at += formats::kPolicyRecordSize) {
      if (formats::DecodeInt16(policy.data() + at) == 7800) return at;
    }
    ADD_FAILURE() << "no manual-coverage record";
    return 0;
  }
};

TEST_F(Glrc5ProcessTest, KeepsTheTexasFieldsAndHandsThemOnInItsOwnBlockLayout) {
  const std::vector<std::uint8_t> stored = platform::ReadWholeFile(PolicyPath());
  const std::size_t storedManual = ManualRecordAt(stored);
  ASSERT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 1 GLRC5.EXE >QUOTE.LOG"), 0);
  const std::string log = ReadText(sample_.HostPath("C:\\ZQ\\QUOTE.LOG"));
  EXPECT_NE(log.find("starting GLRC5.EXE\n"), std::string::npos) << log;
  EXPECT_NE(log.find("QUOTE: received the chain from the re-rating pass\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("  block layout      version 1605, line table of 201 entries, line-change "
                     "words \"Unchanged\" \"Added\" \"Amended\" \"Deleted\", 6 limit lists, 4 "
                     "line-table rows, Texas values\n"),
            std::string::npos)
      << log;
  // The worksheet lists of program data, the stored Texas fields, and
  // element 6 of the row the second real negated.
  EXPECT_NE(log.find("  Texas values      worksheet \"Prem \" 0 \" * (Disc %\" 1 \"* PMF)\" 0; "
                     "manual reals 1250.00 0.85 3.50, code 4, row 100.00 95.50 0.90 1.10 86.00 "
                     "12.25 -0.85 7.00 -2.50 110.00\n"),
            std::string::npos)
      << log;
  // No state question; the quote program found the block's policy values,
  // the Texas fields among them, in the file it received.
  EXPECT_NE(log.find("slot 148 \"\", slot 154 \"\"\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  the block's policy values agree with file #2\n"), std::string::npos) << log;

  // The policy was refreshed, and the rewritten manual-coverage record
  // holds bytes 523-576 as they were stored.
  const std::vector<std::uint8_t> policy = platform::ReadWholeFile(PolicyPath());
  EXPECT_NE(policy, stored);
  const std::size_t manual = ManualRecordAt(policy);
  EXPECT_TRUE(std::equal(stored.begin() + static_cast<std::ptrdiff_t>(storedManual + 522),
                         stored.begin() + static_cast<std::ptrdiff_t>(storedManual + 576),
                         policy.begin() + static_cast<std::ptrdiff_t>(manual + 522)));
  EXPECT_EQ(formats::DecodeReal(policy.data() + manual + 522), 1250.0f);
  EXPECT_EQ(formats::DecodeInt16(policy.data() + manual + 534), 4);
  EXPECT_EQ(formats::DecodeReal(policy.data() + manual + 536 + 4 * 6), 0.0f);
  for (std::size_t p = 577; p <= 637; ++p) EXPECT_EQ(policy[manual + p - 1], ' ') << p;
}

}  // namespace
}  // namespace zq::glrate
