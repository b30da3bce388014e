// The single-module California and Hawaii passes as their own programs: the
// quote program starts each for a stored quote whose manual line 0 is the
// state's surcharge line, and the block that comes back with the chain holds
// the line's first amount as stored.
#include <gtest/gtest.h>

#include <variant>

#include "fixtures/stored_surcharge_quote.hpp"
#include "formats/policy_work_file.hpp"
#include "glrate/build_settings.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "platform/program_runner.hpp"

namespace zq::glrate {
namespace {

std::string Label(std::string_view text) {
  std::string label(text);
  label.resize(40, ' ');
  return label;
}

TEST(StoredSurchargeProcesses, CaliforniaAndHawaiiHandTheStoredFirstAmountOn) {
  const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
  if (build.empty()) GTEST_SKIP() << "ZQ_BUILD_DIR is not set";
  struct Case {
    const BuildSettings* settings;
    fixtures::StoredQuote quote;
    // Header integer 33 after the pass: Hawaii goes on with the lower
    // stored value, California with the region code start-up holds.
    std::int16_t highestLine;
  };
  const Case cases[] = {
      {&kGlrc6Settings, fixtures::CaliforniaSurchargeQuote(), fixtures::kStoredSurchargeRegionCode},
      {&kGlrc7Settings, fixtures::HawaiiSurchargeQuote(), fixtures::kStoredSurchargeHighestLine},
  };
  for (const Case& c : cases) {
    const std::string program = std::string(c.settings->dosName) + ".EXE";
    SCOPED_TRACE(program);
    ASSERT_EQ(c.quote.PassProgram(), program);
    platform::TempDir dir;
    const fixtures::SampleInstallation sample = fixtures::BuildStoredSurchargeSample(
        dir.path(), c.quote, std::filesystem::path(build) / "programs");
    for (const auto& [name, value] : sample.environment) platform::SetEnvironment(name, value);
    platform::Drives() = sample.drives;
    platform::ReplaceTextFile(dir.path() / "keys", {""});
    platform::SetEnvironment("ZQ_KEYS", (dir.path() / "keys").string());
    platform::SetEnvironment("ZQ_TRANSCRIPT", (dir.path() / "transcript").string());

    ASSERT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 1 " + program + " >QUOTE.LOG"), 0);
    const std::string log = ReadText(sample.HostPath("C:\\ZQ\\QUOTE.LOG"));
    EXPECT_NE(log.find("starting " + program + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("QUOTE: received the chain from the re-rating pass\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("  block layout      version 1602, line table of 201 entries, line-change "
                       "words \"Unchanged\" \"Added\" \"Amended\" \"Deleted\", 6 limit lists, 4 "
                       "line-table rows\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("  transaction code  2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("slot 148 \"" + std::string(c.settings->surchargeQuestion) + "\""),
              std::string::npos)
        << log;
    // The answer is copied; the surcharge line's amounts are not these
    // builds' to set; the stored first amount is.
    EXPECT_NE(log.find("  state values      surcharge answer copy 1, surcharge line amounts 0.00 "
                       "0.00\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("  stored surcharge  75.50\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  the block's policy values agree with file #2\n"), std::string::npos)
        << log;

    // No manual line moved, and the header went back with the highest line
    // number the build went on with.
    const formats::PolicyWorkFile policy = formats::DecodePolicyWorkFile(
        platform::ReadWholeFile(
            sample.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName))),
        true);
    EXPECT_EQ(policy.header.headerInts[33], c.highestLine);
    EXPECT_EQ(policy.header.headerInts[40], 1);
    bool manualSeen = false;
    for (const formats::PolicyRecord& record : policy.records) {
      const auto* manual = std::get_if<formats::ManualLinesRecord>(&record);
      if (manual == nullptr) continue;
      manualSeen = true;
      EXPECT_EQ(manual->manualLabels[0], Label(fixtures::kStoredSurchargeLabel));
      EXPECT_EQ(manual->manualReals[0][0], fixtures::kStoredSurchargeFirstAmount);
      EXPECT_EQ(manual->manualLabels[1], Label(fixtures::kStoredSurchargeSecondLabel));
      EXPECT_EQ(manual->manualReals[1][0], fixtures::kStoredSurchargeSecondAmount);
    }
    EXPECT_TRUE(manualSeen);
    platform::UnsetEnvironment("ZQ_KEYS");
    platform::UnsetEnvironment("ZQ_TRANSCRIPT");
  }
}

}  // namespace
}  // namespace zq::glrate
