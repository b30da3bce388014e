// From typed multipliers to a rated policy: MULTMGR.EXE, driven by a keys
// script on a fresh sample installation, creates a New York revision with
// a General Liability territory, factors and minimum premiums; the stored
// quote is pointed at the new index record; the quote program starts
// GLRA1, which rates with those multipliers and hands them on.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/installation_files.hpp"
#include "fixtures/sample_installation.hpp"
#include "formats/multiplier_revision.hpp"
#include "multipliers/multiplier_files.hpp"
#include "platform/ascii_text.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"
#include "platform/tmux_testing.hpp"

namespace zq::multipliers {
namespace {

class MultMgrEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
    if (build.empty()) GTEST_SKIP() << "ZQ_BUILD_DIR is not set";
    // The New York quote alone: the state and revision lists hold one each.
    sample_ = fixtures::BuildSampleInstallation(
        dir_.path(), fixtures::NewYorkOnlyOptions(std::filesystem::path(build) / "programs"));
    for (const auto& [name, value] : sample_.environment) platform::SetEnvironment(name, value);
    platform::Drives() = sample_.drives;
    platform::SetEnvironment("ZQ_TODAY", "1994-07-01");
  }
  void TearDown() override {
    platform::UnsetEnvironment("ZQ_KEYS");
    platform::UnsetEnvironment("ZQ_TRANSCRIPT");
  }
  std::string RunWithKeys(const std::string& program, const std::string& keys, int& status) {
    const std::filesystem::path keyFile = dir_.path() / "keys";
    platform::ReplaceFile(keyFile, std::vector<std::uint8_t>(keys.begin(), keys.end()));
    platform::SetEnvironment("ZQ_KEYS", keyFile.string());
    platform::SetEnvironment("ZQ_TRANSCRIPT", (dir_.path() / "transcript").string());
    return platform::RunHostProgram({sample_.HostPath("C:\\ZQ\\" + program).string()}, &status);
  }

  platform::TempDir dir_;
  fixtures::SampleInstallation sample_;
};

TEST_F(MultMgrEndToEndTest, MultipliersTypedInMultMgrRateTheStoredQuote) {
  const std::string keys =
      // Create: the one state, the company, 01/01/93 (nothing earlier to carry).
      std::string("1") + "1" + "010193" +
      // Edit Territories, Add, General Liability, territory 001.
      "1" + "1" + "7\n" + "001\n" + "{F2}" +
      // Update Factors: cell 1 of the first table, then on through the second.
      "2" + "7\n" + "1\n" + "1.5\n" + "{F2}" + "{F2}" +
      // Edit Minimum Premiums: premises/operations, products, factor file.
      "3" + "7\n" + "80\n" + "120\n" + "250\n" + "{F2}" +
      // Out of the edit menu, display allowed, out of the program.
      "{F2}" + "1" + "{F2}";
  int status = -1;
  RunWithKeys("MULTMGR.EXE", keys, status);
  ASSERT_EQ(status, 0) << platform::ReadTextLines(dir_.path() / "transcript").back();

  // The new revision's index record, after the sort.
  const MultiplierFiles files("C:", 0);
  std::int16_t record = 0;
  for (const IndexedEntry& e : files.ReadIndex().entries) {
    if (platform::TrimRight(e.entry.fileName, platform::kBlanksAndZeros) == "NY010193.LO1")
      record = e.recordNumber;
  }
  ASSERT_GT(record, 0);
  const auto header = files.ReadRevisionHeader("NY010193.LO1");
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->minimumPremiums[22], 80);
  EXPECT_EQ(header->LineFirstRecord(formats::kGeneralLiabilityLineCode), 2);

  // The stored quote's product table names the new record.
  fixtures::RegionFileContents region =
      fixtures::SampleRegionFile(fixtures::kNewYorkQuote, fixtures::kNewYorkOnly);
  region.products.entries[0].element5 = record;
  fixtures::WriteRegionFile(sample_.HostPath("D:\\" + std::string(fixtures::kSampleRegionFileName)),
                            region);

  const std::string out = RunWithKeys("QUOTE.EXE", "\n\n\n", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("multiplier file NY010193.LO1"), std::string::npos) << out;
  EXPECT_NE(out.find("loss-cost rating  1"), std::string::npos) << out;
  // The typed minimums laid over the index table and the factor rows.
  EXPECT_NE(out.find("loss-cost overlay key 16: 80 120 150, key 17: 75 150 200, factor row "
                     "value 250000"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("open file #4      NY010193.LO1"), std::string::npos) << out;
}

}  // namespace
}  // namespace zq::multipliers
