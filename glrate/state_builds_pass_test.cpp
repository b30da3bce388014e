// Every state build's pass end to end on a sample installation made for it:
// start-up with the build's tables, the prompt table, the refreshed policy
// and the chain to the quote program.
#include <gtest/gtest.h>

#include <functional>

#include "common/console/prompt_table.hpp"
#include "fixtures/sample_installation.hpp"
#include "formats/policy_work_file.hpp"
#include "glrate/rater_pass.hpp"
#include "glrate/state_steps.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

struct PassRun {
  int status = -1;
  bool chained = false;
  std::string program;
  RaterSharedBlock block;
  formats::PolicyWorkFile policy;
  int step = -1;
};

fixtures::StoredQuote QuoteOf(const BuildSettings& build) {
  return fixtures::SingleBuildQuote(build.dosName, build.stateCode, build.state,
                                    build.ReadsCodeFactorFile(),
                                    build.forms.limitLists == LimitListForm::kEveryName);
}

PassRun RunBuild(const BuildSettings& build,
                 const std::function<void(const fixtures::SampleInstallation&)>& damage = {},
                 const std::string& keys = "") {
  platform::TempDir dir;
  fixtures::SampleOptions options;
  options.quotes = {QuoteOf(build)};
  const fixtures::SampleInstallation sample =
      fixtures::BuildSampleInstallation(dir.path(), options);
  platform::Drives() = sample.drives;
  platform::SetEnvironment("ZQD", "C:");
  std::filesystem::copy_file("/bin/true", sample.HostPath("C:\\ZQ\\QUOTE.EXE"));
  if (damage) damage(sample);

  PassRun run;
  platform::Console console(platform::MakeScriptBackend(platform::ParseKeyScript(keys), ""));
  RaterPass pass(
      console,
      [&](std::string_view program, const std::filesystem::path&,
          const platform::HandOverBlock& block, std::span<const platform::HandedOverFile>) {
        run.chained = true;
        run.program = std::string(program);
        run.block = RaterSharedBlock::Decode(block.Bytes());
      },
      build);
  run.status = pass.Run();
  run.step = pass.step();
  run.policy =
      formats::DecodePolicyWorkFile(platform::ReadWholeFile(sample.HostPath("D:\\G01.001")), true);
  return run;
}

const formats::ManualLinesRecord& Manual(const formats::PolicyWorkFile& file) {
  for (const auto& record : file.records) {
    if (const auto* m = std::get_if<formats::ManualLinesRecord>(&record)) return *m;
  }
  throw std::runtime_error("no manual-coverage record");
}

std::string Label(std::string_view text) {
  std::string label(text);
  label.resize(kManualLabelWidth, ' ');
  return label;
}

TEST(StateBuildPasses, EveryBuildShowsTheStepOfAnErrorInTheRefresh) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fixtures::SampleInstallation&)> damage;
    int step;
  };
  const Case cases[] = {
      {"no classification file",
       [](const fixtures::SampleInstallation& s) {
         fs::remove(s.HostPath("C:\\ZQ\\" + std::string(fixtures::kSampleClassificationFileName)));
       },
       19000},
      {"a read-only region file",
       [](const fixtures::SampleInstallation& s) {
         fs::permissions(s.HostPath("D:\\RGN.001"),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       10000},
  };
  for (const BuildSettings* settings : kAllBuildSettings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(settings->dosName) + ": " + c.what);
      const PassRun run = RunBuild(*settings, c.damage, "\n");
      EXPECT_EQ(run.status, platform::kExitErrorHandler);
      EXPECT_FALSE(run.chained);
      EXPECT_EQ(run.step, c.step);
    }
  }
}

TEST(StateBuildPasses, EveryBuildRefreshesTheSampleAndChains) {
  for (const BuildSettings* settings : kAllBuildSettings) {
    const BuildSettings& build = *settings;
    SCOPED_TRACE(build.dosName);
    const PassRun run = RunBuild(build);
    ASSERT_EQ(run.status, platform::kExitNormal);
    ASSERT_TRUE(run.chained);
    EXPECT_EQ(run.program, "C:QUOTE.EXE");
    const RaterSharedBlock& b = run.block;
    EXPECT_EQ(b.RevisionFileName(1),
              std::string(build.dosName) + ".EXE" + std::string(8 - build.dosName.size(), ' '));

    // Start-up: only New York reads its rating rows; the others take name
    // 6 as a limit list, which the sample leaves blank (list 1 := list 0),
    // but for the generation-16 family, which reads every name and never
    // copies list 0.
    EXPECT_EQ(!b.nyRatingRows.empty(), build.ReadsNyRatingRows());
    const bool everyList = build.forms.limitLists == LimitListForm::kEveryName;
    for (std::size_t j = 0; j < 5; ++j) {
      EXPECT_EQ(b.limitLists[j][1] == b.limitLists[j][0], !everyList) << j;
    }
    EXPECT_EQ(b.startupTables.formatImages[5],
              build.sixthPrintImage == SixthPrintImage::kSet ? "######.##" : "");

    // The prompt table the quote program receives.
    EXPECT_EQ(b.promptTable.slotCount, build.promptSlotCount);
    EXPECT_EQ(b.promptTable.columns[148][0],
              build.stateQuestion == StateQuestion::kSurcharge ? kMemberHeaderInt40 : 0);
    EXPECT_EQ(b.promptTable.PT(80, common::PT_COUNT), build.policyMenuCount);
    EXPECT_EQ(b.promptTable.PT(99, common::PT_COUNT), build.codeMenuCount);
    EXPECT_EQ(b.promptTable.texts[154].empty(),
              !build.newYorkCitySlots && !build.louisianaQuestion);

    // The refreshed policy: the sample's manual line 0 is another coverage
    // with an amount, so a surcharge build moves it down to line 1.
    const formats::ManualLinesRecord& manual = Manual(run.policy);
    if (build.SurchargeBuild()) {
      EXPECT_EQ(manual.manualLabels[0], Label("MANUALLY RATED COVERAGE 1"));
      EXPECT_EQ(manual.manualReals[0][0], 0.0f);
      EXPECT_EQ(manual.manualLabels[1], Label("MANUALLY RATED COVERAGE 1"));
      EXPECT_EQ(manual.manualReals[1][0], 250.0f);
      EXPECT_EQ(manual.manualLabels[3], Label("MANUALLY RATED COVERAGE 3"));
    } else {
      EXPECT_EQ(manual.manualLabels[0], Label("MANUALLY RATED COVERAGE 1"));
      EXPECT_EQ(manual.manualReals[0][0], 250.0f);
      EXPECT_EQ(manual.manualLabels[3], Label(""));
    }
    EXPECT_EQ(run.policy.header.headerInts[kSurchargeAnswerInt],
              build.resetSurchargeAnswer ? kAnswerNo : 0);
    EXPECT_EQ(b.policy.header.headerInts[kSurchargeAnswerInt],
              build.resetSurchargeAnswer ? kAnswerNo : 0);
    // The table factors the limit steps found are the answers of slots
    // 11-13: the quote program sees them where the slots point.
    EXPECT_EQ(b.limitFactorValues, (std::array<float, 6>{1.35f, 1.15f, 1.1f, 0, 0, 0}));
    EXPECT_EQ(b.promptTable.columns[11][0], kMemberLimitFactorValue0);
  }
}

}  // namespace
}  // namespace zq::glrate
