#include "glrate/rating_tables_loader.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "fixtures/installation_files.hpp"
#include "fixtures/rating_tables_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "glrate/build_settings.hpp"
#include "glrate/rater_pass.hpp"
#include "platform/ascii_text.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/temp_dir.hpp"

namespace zq::glrate {
namespace {

// GLRA1's start-up on the sample installation, up to the chain.
class RatingTablesStartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_ = fixtures::BuildSampleInstallation(dir_.path());
    platform::Drives() = sample_.drives;
    platform::SetEnvironment("ZQD", "C:");
    std::filesystem::copy_file("/bin/true", Host("C:\\ZQ\\QUOTE.EXE"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::path Host(const std::string& dosPath) const { return sample_.HostPath(dosPath); }

  int RunPass(const std::string& keys = "", const BuildSettings& settings = kGlra1Settings) {
    console_ = std::make_unique<platform::Console>(
        platform::MakeScriptBackend(platform::ParseKeyScript(keys), ""));
    chained_ = false;
    pass_ = std::make_unique<RaterPass>(
        *console_,
        [this](std::string_view, const std::filesystem::path&, const platform::HandOverBlock& block,
               std::span<const platform::HandedOverFile>) {
          chained_ = true;
          received_ = RaterSharedBlock::Decode(block.Bytes());
        },
        settings);
    return pass_->Run();
  }

  platform::TempDir dir_;
  fixtures::SampleInstallation sample_;
  std::unique_ptr<platform::Console> console_;
  std::unique_ptr<RaterPass> pass_;
  bool chained_ = false;
  RaterSharedBlock received_;
};

TEST_F(RatingTablesStartUpTest, TheSampleRevisionsTablesReachTheChainedProgram) {
  ASSERT_EQ(RunPass(), platform::kExitNormal) << pass_->errorDetail();
  ASSERT_TRUE(chained_);
  const RaterSharedBlock& b = received_;
  EXPECT_EQ(b, pass_->block());  // the tables survive the hand-over whole

  // Rate table (system name 5) and class groups (name 6).
  EXPECT_EQ(b.rateTables.rateTableInts[44], 440);
  EXPECT_EQ(b.rateTables.groupColumnCount, 2);
  EXPECT_EQ(b.rateTables.groupLineCount, 1);
  EXPECT_EQ(b.rateTables.rateFactorTable1[2][1], 1110);
  EXPECT_EQ(b.rateTables.rateFactorTable2[6][0], 1500);
  EXPECT_FLOAT_EQ(b.rateTables.rateFactorTable3[3][2], 1.75f);
  EXPECT_EQ(b.companyCodes[1], 17);  // K holds row positions after table 3
  EXPECT_EQ(b.classGroupList.Count(), 3);
  EXPECT_EQ(b.classGroupList.names[2], "Manufacturing");
  EXPECT_EQ(b.classGroupList.codeTexts[2], "(10)");  // label mode 1
  EXPECT_FLOAT_EQ(b.classGroupList.value[2][3], 1.40f);

  // Index table with the loss-cost minimums of slots 22-27 laid over it.
  EXPECT_EQ(b.ratingMatrix[8][3], 308);
  EXPECT_EQ(b.ratingTableKeys[16], 1);
  EXPECT_EQ(b.ratingMatrix[9][1], 75);
  EXPECT_EQ(b.ratingMatrix[9][3], 150);
  EXPECT_EQ(b.ratingMatrix[10][2], 150);
  EXPECT_EQ(b.ratingMatrix[10][3], 200);
  // Factor rows: every second value is 1000 times slot 28.
  EXPECT_FLOAT_EQ(b.factorRows[0][0], 2.0f);
  EXPECT_FLOAT_EQ(b.factorRows[0][3], 3.0f);
  EXPECT_FLOAT_EQ(b.factorRows[1][1], 100000.0f);
  EXPECT_FLOAT_EQ(b.factorRows[1][3], 100000.0f);

  // Limit lists, code factors, rate reduction, territories, rating rows.
  EXPECT_EQ(b.limitLists[4][0], 500);
  EXPECT_EQ(b.limitLists[4][1], 500);
  EXPECT_EQ(b.limitLists[0][2], 100);
  EXPECT_EQ(b.limitLists[0][3], 0);  // names 8 and 9 are blank
  EXPECT_EQ(b.limitLists[0][4], 0);
  EXPECT_EQ(b.limitLists[3][5], 10);
  EXPECT_EQ(b.codeFactorTables.CodeFactorCount, 3);
  EXPECT_EQ(b.codeFactorTables.CodeFactorCodes[3], 9158);
  EXPECT_EQ(b.rateReductionTables.RateReductionValues[1][2], 30);
  EXPECT_EQ(b.rateReductionTables.RateReductionRows[1][1], "-1");
  EXPECT_EQ(b.rateReductionTables.rateReductionEnabled, -1);
  EXPECT_EQ(b.territoryTables.TerritoryCount, 3);
  EXPECT_EQ(b.territoryTables.TerritoryLines[1], "002 New York City");
  ASSERT_EQ(b.nyRatingRows.size(), 2u);
  EXPECT_EQ(b.nyRatingRows[1].code, 100002);

  // The program data tables and what start-up sets from them.
  EXPECT_EQ(b.startupTables.statusNames[0], "Does Not Exist");
  EXPECT_EQ(b.startupTables.statusNames[10], "Full Deleted");
  EXPECT_EQ(b.startupTables.promptDictionary[33], "GEN LIABILITY (7) General Liability");
  EXPECT_EQ(b.titleText, "GEN LIABILITY (7) General Liability");
  EXPECT_EQ(b.passRegisters[3], 7);
  EXPECT_EQ(b.tablesReadMarker, 2);
  EXPECT_EQ(b.policy.header.headerTexts[6], "GL0194");
  EXPECT_EQ(b.policy.header.headerInts[8], 640);
  // The stored policy's group integers, read over what start-up set (336).
  EXPECT_EQ(b.policy.header.groups[1].ints[0], 2);
  EXPECT_EQ(b.policy.header.groups[3].ints[8], 1);          // multiplier option with loss costs
  EXPECT_EQ(b.startupTables.worksheetSteps[0][22], "=AP");  // transaction code 5
  EXPECT_EQ(console_->FunctionKeyText(1), "");              // cleared again before the chain
}

TEST_F(RatingTablesStartUpTest, WithoutMultipliersTheTablesHoldWhatTheyStore) {
  fixtures::RegionFileContents region = fixtures::SampleRegionFile();
  region.products.entries[0].element5 = 0;  // no multiplier index record
  fixtures::WriteRegionFile(Host("D:\\RGN.001"), region);
  ASSERT_EQ(RunPass("{ENTER}"), platform::kExitNormal) << pass_->errorDetail();
  const RaterSharedBlock& b = pass_->block();
  EXPECT_EQ(b.lossCostFlag, 0);
  EXPECT_EQ(b.ratingMatrix[9][1], 0);
  EXPECT_EQ(b.ratingMatrix[10][2], 0);
  EXPECT_FLOAT_EQ(b.factorRows[1][1], 100.0f);
  EXPECT_FLOAT_EQ(b.factorRows[1][3], 200.0f);
  EXPECT_EQ(b.policy.header.groups[3].ints[8], 2);
}

TEST_F(RatingTablesStartUpTest, AMissingTableEndsThePassWithError53) {
  for (const char* name :
       {"C:\\ZQ\\GLINDEX1.TBL", "C:\\ZQ\\ZQCLSGRP.DAT", "C:\\ZQ\\GLNY0194.TER"}) {
    SCOPED_TRACE(name);
    SetUp();
    std::filesystem::remove(Host(name));
    EXPECT_EQ(RunPass("{ENTER}"), platform::kExitErrorHandler);
    EXPECT_FALSE(chained_);
    EXPECT_NE(pass_->errorDetail().find("error 53"), std::string::npos) << pass_->errorDetail();
    EXPECT_FALSE(std::filesystem::exists(Host(name)));  // nothing created empty
  }
}

TEST_F(RatingTablesStartUpTest, ATextTableThatEndsEarlyIsNamedInTheError) {
  for (const std::string& name :
       {fixtures::SampleTableNames().rateReduction, fixtures::SampleTableNames().territory,
        fixtures::SampleTableNames().ratingRows}) {
    const std::string trimmed = platform::TrimRight(name, platform::kBlanksAndZeros);
    SCOPED_TRACE(trimmed);
    SetUp();
    std::filesystem::resize_file(Host("C:\\ZQ\\" + trimmed), 3);
    EXPECT_EQ(RunPass("{ENTER}"), platform::kExitErrorHandler);
    EXPECT_FALSE(chained_);
    EXPECT_NE(pass_->errorDetail().find("in " + trimmed + " (error 62 in step 3000)"),
              std::string::npos)
        << pass_->errorDetail();
  }
}

TEST_F(RatingTablesStartUpTest, BuildsWithoutTheNewYorkTablesReadTheGeneralLimitLists) {
  // Name 6 is a limit list there, and neither the code-factor file nor the
  // rating rows are opened.
  const std::string codes =
      platform::TrimRight(fixtures::SampleTableNames().codeFactor, platform::kBlanksAndZeros);
  const std::string rows =
      platform::TrimRight(fixtures::SampleTableNames().ratingRows, platform::kBlanksAndZeros);
  std::filesystem::remove(Host("C:\\ZQ\\" + rows));
  fixtures::WriteLimitListFile(Host("C:\\ZQ\\" + codes), {6, 60, 600, 6000, -6});
  ASSERT_EQ(RunPass("", kGlra9Settings), platform::kExitNormal) << pass_->errorDetail();
  const RaterSharedBlock& b = pass_->block();
  EXPECT_EQ(b.limitLists[0][0], 25);  // name 5
  EXPECT_EQ(b.limitLists[0][1], 6);   // name 6, not a copy of list 0
  EXPECT_EQ(b.limitLists[4][1], -6);
  EXPECT_EQ(b.codeFactorTables.CodeFactorCount, 0);
  EXPECT_TRUE(b.nyRatingRows.empty());
  EXPECT_EQ(b.policy.header.groups[3].ints[8], 1);  // the multiplier option is set all the same
  EXPECT_EQ(b.startupTables.formatImages[5], "");

  // GLRA3 sets a sixth print image; GLRA1-B reads the code factors but no rows.
  fixtures::WriteCodeFactorFile(Host("C:\\ZQ\\" + codes), {1, 1, 1}, {{7, {1, 2, 3}}});
  ASSERT_EQ(RunPass("", kGlra3Settings), platform::kExitNormal) << pass_->errorDetail();
  EXPECT_EQ(pass_->block().startupTables.formatImages[5], "######.##");
  ASSERT_EQ(RunPass("", kGlra1BSettings), platform::kExitNormal) << pass_->errorDetail();
  EXPECT_EQ(pass_->block().codeFactorTables.CodeFactorCodes[1], 7);
  EXPECT_TRUE(pass_->block().nyRatingRows.empty());
}

TEST_F(RatingTablesStartUpTest, AnErrorInTheSecondReaderShowsItsStepBelowTheScreen) {
  // Label mode 5 with the table switch 1 picks a column table 3 does not have.
  fixtures::RegionFileContents region = fixtures::SampleRegionFile();
  region.line.labelMode = "5";
  region.line.text23 = std::string("\x01\x00", 2);
  fixtures::WriteRegionFile(Host("D:\\RGN.001"), region);
  ASSERT_EQ(RunPass("{ENTER}"), platform::kExitErrorHandler);
  EXPECT_FALSE(chained_);
  EXPECT_NE(pass_->errorDetail().find("error 9 in step 5660"), std::string::npos)
      << pass_->errorDetail();
  // The marker was set before the error: the start-up screen stays and the
  // message follows it.
  EXPECT_EQ(pass_->block().tablesReadMarker, 2);
  const std::vector<std::string> rows = console_->screen().Text();
  EXPECT_NE(rows[1].find("General Liability"), std::string::npos) << rows[1];
  EXPECT_EQ(rows[4].rfind("Please Standby", 0), 0u) << rows[4];
  EXPECT_EQ(rows[5].rfind("QVT Error code 9 / 5660", 0), 0u) << rows[5];
}

// The working values of the program data start from empty whatever the
// block held: a chained program must not find the last quote's memo.
TEST(ReadStartupTablesTest, WorkingValuesOfTheBlockStartEmpty) {
  RaterSharedBlock block;
  block.parameterIntegers[3] = 7;
  block.policy.memo.memoText = "the memo of another quote";
  block.titleText = "Another title";
  block.tablesReadMarker = 5;
  block.policy.header.groups[1].twinInts[8] = {9, 9};
  block.policy.header.groups[3].twinInts[8] = {6, 6};
  ProgramDataReader data(kProgramData);
  ReadStartupTables(block, data, nullptr, kGlra1Settings);
  // The limit tables are preset in the header's group twin integers of the
  // three sublines; group 3 has none.
  const auto& groups = block.policy.header.groups;
  EXPECT_EQ(groups[0].twinInts[8], (std::array<std::int16_t, 2>{1, 1}));
  EXPECT_EQ(groups[1].twinInts[8], (std::array<std::int16_t, 2>{4, 4}));
  EXPECT_EQ(groups[2].twinInts[8], (std::array<std::int16_t, 2>{1, 1}));
  EXPECT_EQ(groups[3].twinInts[8], (std::array<std::int16_t, 2>{6, 6}));
  EXPECT_EQ(block.policy.memo.memoText, "");
  EXPECT_EQ(block.titleText, " General Liability");
  EXPECT_EQ(block.tablesReadMarker, 2);
  EXPECT_EQ(data.Position(), kDataTablesItems + kDataTables2Items);
}

}  // namespace
}  // namespace zq::glrate
