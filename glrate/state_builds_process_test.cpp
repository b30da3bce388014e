// Each state build as its own program: the quote program starts it on a
// sample installation made for its state, and the prompt table that comes
// back with the chain shows that the build's settings were compiled in.
#include <gtest/gtest.h>

#include "fixtures/sample_installation.hpp"
#include "glrate/build_settings.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

TEST(StateBuildProcesses, EachProgramCarriesItsOwnSettings) {
  const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
  if (build.empty()) GTEST_SKIP() << "ZQ_BUILD_DIR is not set";
  for (const BuildSettings* settings : kAllBuildSettings) {
    SCOPED_TRACE(settings->dosName);
    const std::string program = std::string(settings->dosName) + ".EXE";
    platform::TempDir dir;
    fixtures::SampleOptions options;
    options.programsDirectory = std::filesystem::path(build) / "programs";
    options.quotes = {fixtures::SingleBuildQuote(
        settings->dosName, settings->stateCode, settings->state, settings->ReadsCodeFactorFile(),
        settings->forms.limitLists == LimitListForm::kEveryName)};
    const fixtures::SampleInstallation sample =
        fixtures::BuildSampleInstallation(dir.path(), options);
    if (settings->testTarget) {
      std::filesystem::copy_file(std::filesystem::path(build) / "test-programs" / program,
                                 sample.HostPath("C:\\ZQ\\" + program));
    }
    for (const auto& [name, value] : sample.environment) platform::SetEnvironment(name, value);
    platform::Drives() = sample.drives;
    const std::filesystem::path keys = dir.path() / "keys";
    platform::ReplaceTextFile(keys, {""});
    platform::SetEnvironment("ZQ_KEYS", keys.string());
    platform::SetEnvironment("ZQ_TRANSCRIPT", (dir.path() / "transcript").string());

    ASSERT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 1 " + program + " >QUOTE.LOG"), 0);
    const std::string log = ReadText(sample.HostPath("C:\\ZQ\\QUOTE.LOG"));
    EXPECT_NE(log.find("starting " + program + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("QUOTE: received the chain from the re-rating pass\n"), std::string::npos)
        << log;
    // The quote program reads the block in the layout of the build's
    // generation.
    EXPECT_NE(log.find(BlockLayoutLine(*settings)), std::string::npos) << log;
    const std::string question = StateQuestionOf(*settings);
    std::string slot154;
    if (settings->newYorkCitySlots) slot154 = "\\E 3 Digit \\1New York City \\T \\C";
    if (settings->louisianaQuestion) {
      slot154 = "Does the \\1Louisiana Payroll Limitation Exception \\0Apply?";
    }
    EXPECT_NE(log.find("  prompt table      " + std::to_string(settings->promptSlotCount) +
                       " slots, slot 148 \"" + question + "\", slot 154 \"" + slot154 + "\"\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("  the block's policy values agree with file #2\n"), std::string::npos)
        << log;
    // The New York tables reach the block only in the builds that read them.
    EXPECT_EQ(log.find(" 0 rating rows\n") == std::string::npos, settings->ReadsNyRatingRows())
        << log;
    EXPECT_EQ(log.find(" 0 codes, ") == std::string::npos, settings->ReadsCodeFactorFile()) << log;
    // What the block carries of the refreshed policy agrees with the file
    // the pass handed over, in every build's forms.
    EXPECT_NE(log.find("  the block's policy values agree with file #2\n"), std::string::npos)
        << log;
    platform::UnsetEnvironment("ZQ_KEYS");
    platform::UnsetEnvironment("ZQ_TRANSCRIPT");
  }
}

}  // namespace
}  // namespace zq::glrate
