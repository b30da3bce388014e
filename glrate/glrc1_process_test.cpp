// The single-module pass GLRC1 as its own program: the quote program starts
// it for the stored West Virginia quote, it refreshes the policy in its
// family's record forms and chains back with its family's block layout.
#include <gtest/gtest.h>

#include "fixtures/west_virginia_quote.hpp"
#include "formats/coding.hpp"
#include "formats/policy_record.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

class Glrc1ProcessTest : public SampleProcessFixture<> {
 protected:
  fixtures::SampleInstallation BuildSample(const std::filesystem::path& root,
                                           const std::filesystem::path& programs) override {
    return fixtures::BuildWestVirginiaSample(root, programs);
  }
};

std::string TextAt(const std::vector<std::uint8_t>& bytes, std::size_t position, std::size_t n) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(position - 1),
                     bytes.begin() + static_cast<std::ptrdiff_t>(position - 1 + n));
}
std::int16_t IntAt(const std::vector<std::uint8_t>& bytes, std::size_t position) {
  return formats::DecodeInt16(bytes.data() + position - 1);
}
float RealAt(const std::vector<std::uint8_t>& bytes, std::size_t position) {
  return formats::DecodeReal(bytes.data() + position - 1);
}

TEST_F(Glrc1ProcessTest, RefreshesTheWestVirginiaQuoteAndChainsWithItsFamilysBlock) {
  const std::vector<std::uint8_t> regionBefore = platform::ReadWholeFile(RegionPath());
  ASSERT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 1 GLRC1.EXE >QUOTE.LOG"), 0);
  const std::string log = ReadText(sample_.HostPath("C:\\ZQ\\QUOTE.LOG"));
  EXPECT_NE(log.find("starting GLRC1.EXE\n"), std::string::npos) << log;
  EXPECT_NE(log.find("QUOTE: received the chain from the re-rating pass\n"), std::string::npos)
      << log;
  // The stand-in read this family's layout: 201 line-table entries, six lists.
  EXPECT_NE(
      log.find("  block layout      version 1601, line table of 201 entries, line-change words "
               "\"Unchanged\" \"Added\" \"Amended\" \"Deleted\", 6 limit lists\n"),
      std::string::npos)
      << log;
  // Transaction 5: the surcharge line's amounts are handed on as 0 and 0.
  EXPECT_NE(log.find("  state values      surcharge answer copy 1, surcharge line amounts 0.00 "
                     "0.00\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("slot 148 \"\\0Does the \\1West Virginia Policy \\0Surcharge Apply?\""),
            std::string::npos)
      << log;
  // This family keeps no second copy of the loss-cost mark.
  EXPECT_NE(log.find("(revision marks it: 0,"), std::string::npos) << log;
  EXPECT_NE(log.find("  the block's policy values agree with file #2\n"), std::string::npos) << log;

  const std::vector<std::uint8_t> policy = platform::ReadWholeFile(PolicyPath());
  ASSERT_EQ(policy.size() % formats::kPolicyRecordSize, 0u);
  const std::size_t records = policy.size() / formats::kPolicyRecordSize;
  // The memo record was appended, and the header written after it counts it.
  ASSERT_EQ(records, 12u);
  EXPECT_EQ(IntAt(policy, 16), 12);
  EXPECT_EQ(IntAt(policy, 11 * 640 + 1), 7900);
  EXPECT_EQ(TextAt(policy, 3, 11), "G01.001    ");
  for (std::size_t r = 1; r < records; ++r) {
    const std::size_t at = r * 640;
    if (!formats::IsCoverageLineType(IntAt(policy, at + 1))) continue;
    // No line flags, and the blank limit cells went back as they were.
    EXPECT_EQ(TextAt(policy, at + 616, 8), std::string(8, ' ')) << r + 1;
    EXPECT_EQ(TextAt(policy, at + 566, 48), std::string(48, ' ')) << r + 1;
  }
  // Manual line 0 is kept for the surcharge line; the other coverage moved
  // to line 1; the sub-status (3 under transaction 5) is stored as 8.
  const std::size_t manual = 10 * 640;
  ASSERT_EQ(IntAt(policy, manual + 1), 7800);
  EXPECT_EQ(TextAt(policy, manual + 3, 16), "Liquor liability");
  EXPECT_EQ(RealAt(policy, manual + 43), 0.0f);
  EXPECT_EQ(TextAt(policy, manual + 55, 16), "Liquor liability");
  EXPECT_EQ(RealAt(policy, manual + 95), 150.0f);
  EXPECT_EQ(RealAt(policy, manual + 99), 150.0f);
  EXPECT_EQ(TextAt(policy, manual + 107, 20), "Fire legal liability");
  EXPECT_EQ(IntAt(policy, manual + 638), 8);

  // Region records 2 and 3 got four totals; bytes 119-122 are as they were.
  const std::vector<std::uint8_t> region = platform::ReadWholeFile(RegionPath());
  for (std::size_t record : {1u, 2u}) {
    EXPECT_EQ(TextAt(region, record * 128 + 119, 4), TextAt(regionBefore, record * 128 + 119, 4));
  }
  EXPECT_NE(region, regionBefore);

  // "Please Standby" stands on row 6, under the title box.
  const std::string transcript = ReadText(dir_.path() / "transcript");
  EXPECT_NE(transcript.find("╝\n\n\nPlease Standby\n"), std::string::npos) << transcript;
}

TEST_F(Glrc1ProcessTest, TheFamilysOtherBuildsTreatManualLineZeroTheirWay) {
  // The same stored quote (surcharge answer 1, line 0 another coverage)
  // under the Minnesota build, which clears the line a surcharge build left
  // and answers No, and under the Louisiana build, which moves nothing.
  struct Case {
    const char* program;
    const char* line0Label;
    float line0Amount;
    std::int16_t answer;
    const char* line1Label;
  };
  const std::vector<std::uint8_t> stored = platform::ReadWholeFile(PolicyPath());
  for (const Case& c : {Case{"GLRC2.EXE", "                ", 0.0f, 2, "Fire legal liability"},
                        Case{"GLRC3.EXE", "Liquor liability", 150.0f, 1, "Fire legal liability"}}) {
    SCOPED_TRACE(c.program);
    platform::ReplaceFile(PolicyPath(), stored);
    ASSERT_EQ(
        platform::RunCommandLine(std::string("C:QUOTE.EXE .001 1 ") + c.program + " >QUOTE.LOG"),
        0);
    const std::string log = ReadText(sample_.HostPath("C:\\ZQ\\QUOTE.LOG"));
    EXPECT_NE(log.find("  block layout      version 1601, line table of 201 entries"),
              std::string::npos)
        << log;
    // Neither build hands a surcharge answer or line on.
    EXPECT_NE(log.find("  state values      surcharge answer copy 0, surcharge line amounts 0.00 "
                       "0.00\n"),
              std::string::npos)
        << log;
    const std::vector<std::uint8_t> policy = platform::ReadWholeFile(PolicyPath());
    const std::size_t manual = 10 * 640;
    ASSERT_EQ(IntAt(policy, manual + 1), 7800);
    EXPECT_EQ(TextAt(policy, manual + 3, 16), c.line0Label);
    EXPECT_EQ(RealAt(policy, manual + 43), c.line0Amount);
    EXPECT_EQ(TextAt(policy, manual + 55, 20), c.line1Label);
    EXPECT_EQ(IntAt(policy, 26 + 2 * 40), c.answer);
  }
}

TEST_F(Glrc1ProcessTest, AWorkDrivePrefixTheLookupCannotHoldEndsThroughTheErrorHandler) {
  const std::vector<std::uint8_t> policy = platform::ReadWholeFile(PolicyPath());
  for (const char* zqd : std::initializer_list<const char*>{"C:\\ABCDEFGHIJKL", nullptr}) {
    if (zqd != nullptr) {
      platform::SetEnvironment("ZQD", zqd);
    } else {
      platform::UnsetEnvironment("ZQD");
    }
    EXPECT_EQ(platform::RunCommandLine("C:GLRC1.EXE >GLRC1.LOG"), 1);
    const std::string transcript = ReadText(dir_.path() / "transcript");
    EXPECT_NE(transcript.find("QVT Error code 5 / 99\n\nProgram error\n"), std::string::npos)
        << transcript;
    EXPECT_EQ(platform::ReadWholeFile(PolicyPath()), policy);
  }
}

TEST_F(Glrc1ProcessTest, AnErrorInThePassShowsTheErrorBoxAndTheFamilysStepNumber) {
  // A coverage line whose line number is past this family's line table.
  std::vector<std::uint8_t> policy = platform::ReadWholeFile(PolicyPath());
  formats::EncodeInt16(policy.data() + 640 + 2, 201);
  platform::ReplaceFile(PolicyPath(), policy);
  EXPECT_EQ(platform::RunCommandLine("C:GLRC1.EXE >GLRC1.LOG"), 1);
  const std::string transcript = ReadText(dir_.path() / "transcript");
  EXPECT_NE(transcript.find("Error Handler"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("QVT Error code 9 / 25350\n\nProgram error\n"), std::string::npos)
      << transcript;
  EXPECT_EQ(platform::ReadWholeFile(PolicyPath()), policy);
}

}  // namespace
}  // namespace zq::glrate
