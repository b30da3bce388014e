/*
 * Holds the build settings to expected values written out a second time, so a changed setting
 * shows up as a failed check unless both places are edited. A few predicates and prompt texts are
 * checked while compiling, the rest when the tests run. The main test walks kRows and
 * kAllBuildSettings side by side by index, so both must list the builds in the same order. The
 * later tests take up the forms that groups of builds share, the lengths of some labels, and that
 * no two builds have the same name. The tests only read constants and can run in any order.
 */
#include "glrate/build_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace zq::glrate {
namespace {

// The settings are fixed when a program is built.
static_assert(kGlra1Settings.ReadsNyRatingRows() && kGlra1Settings.ReadsCodeFactorFile());
// Skipping the rating rows must not switch off the factor files: this build answers no to the
// first and yes to the second, and its row below expects kAllButRatingRows.
static_assert(!kGlra1BSettings.ReadsNyRatingRows() && kGlra1BSettings.ReadsNyFactorFiles());
static_assert(!kGlra9Settings.ReadsCodeFactorFile() && !kGlra9Settings.ReadsNyFactorFiles());
// The doubled backslashes put a real backslash and a digit in the text. With single ones, \1 and
// \0 would become control characters, and the NUL from \0 would end the expected text after
// "Location".
static_assert(kGlra2Settings.SlotTextFor(143) == "Enter \\1Tax Location\\0 Code");
// A slot that has text in one build can be blank in another. The lookup then gives empty text, and
// as it is evaluated while compiling it has to work in a constant expression.
static_assert(kGlra3Settings.SlotTextFor(143).empty());

// The differences of the build table outside the prompt table, one row a build.
struct Row {
  // Points at the settings constant itself, not at a copy, because the test compares this address
  // with the entry in kAllBuildSettings.
  const BuildSettings* settings;
  // Besides being compared, the name picks out the builds with a one-off flag, such as "GLRA3" for
  // rewriteHigaLabel.
  std::string_view dosName;
  // Written as generation, year, month, day. This generation is not forms.generation: GLRB1 has 1
  // here and 17 there.
  ReleaseStamp stamp;
  NyLoaders nyLoaders;
  std::string_view loaderModule;
  ManualLineHandling manualLines;
  // Empty means the build has no surcharge. The test derives the expected SurchargeBuild() from
  // this, so a label must be given exactly for the surcharge builds.
  std::string_view surchargeLabel;
  SixthPrintImage sixthImage;
  // True in the rows whose names end in -B or -C, and in no others.
  bool testTarget;
  bool unrounded;
  bool claimsMade;
};

// Short names for the values that many rows repeat. Values needed by few rows, such as
// kTexasFields, are spelled out in the row.
constexpr auto kRef = ManualLineHandling::kReference;
constexpr auto kLine = ManualLineHandling::kSurchargeLine;
constexpr auto kCleared = ManualLineHandling::kCarriedLineCleared;
// Also read by the test itself: a build with this handling asks the surcharge question although it
// has no label.
constexpr auto kStored = ManualLineHandling::kStoredFirstAmount;
constexpr auto kEmpty = SixthPrintImage::kEmpty;

// Row i is checked against kAllBuildSettings[i], so a new build goes at the same place in both.
// GLRB1-C therefore stands last, after GLRC11, and not with the other GLRB builds. The values are
// positional, and the three closing booleans are testTarget, unrounded and claimsMade; swapping
// two of them still compiles.
const Row kRows[] = {
    {&kGlra1Settings,
     "GLRA1",
     {1, 1994, 4, 1},
     NyLoaders::kAll,
     "GLCOMNY",
     kRef,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlra1BSettings,
     "GLRA1-B",
     {1, 1994, 2, 15},
     NyLoaders::kAllButRatingRows,
     "GLCOMNY",
     kRef,
     "",
     kEmpty,
     true,
     false,
     false},
    {&kGlra2Settings,
     "GLRA2",
     {2, 1994, 5, 3},
     NyLoaders::kNone,
     "GLCOMMA",
     kLine,
     "West Virginia Policy Surcharge",
     SixthPrintImage::kLeftAsHeld,
     false,
     false,
     false},
    {&kGlra3Settings,
     "GLRA3",
     {1, 1994, 3, 21},
     NyLoaders::kNone,
     "GLCOMMA",
     kLine,
     "Hawaii Ins. Guar. Assoc. Surcharge",
     SixthPrintImage::kSet,
     false,
     false,
     false},
    {&kGlra4Settings,
     "GLRA4",
     {2, 1994, 4, 20},
     NyLoaders::kNone,
     "GLCOMMA",
     kCleared,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlra5Settings,
     "GLRA5",
     {1, 1994, 2, 25},
     NyLoaders::kNone,
     "GLCOMMA",
     kCleared,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlra6Settings,
     "GLRA6",
     {1, 1994, 2, 3},
     NyLoaders::kNone,
     "GLCOMMA",
     kLine,
     "N.J. Guar. Assoc. Surcharge",
     kEmpty,
     false,
     true,
     false},
    {&kGlra7Settings,
     "GLRA7",
     {1, 1994, 3, 21},
     NyLoaders::kNone,
     "GLCOMMA",
     kRef,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlra8Settings,
     "GLRA8",
     {1, 1994, 3, 28},
     NyLoaders::kNone,
     "GLCOMMA",
     kRef,
     "",
     kEmpty,
     false,
     false,
     true},
    {&kGlra9Settings,
     "GLRA9",
     {1, 1994, 3, 22},
     NyLoaders::kNone,
     "GLCOMMA",
     kRef,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlra9BSettings,
     "GLRA9-B",
     {3, 1994, 2, 10},
     NyLoaders::kNone,
     "GLCOMMA",
     kRef,
     "",
     kEmpty,
     true,
     false,
     false},
    {&kGlrb1Settings,
     "GLRB1",
     {1, 1993, 12, 15},
     NyLoaders::kNone,
     "GLCOMMB",
     kRef,
     "",
     kEmpty,
     false,
     true,
     false},
    {&kGlrb1BSettings,
     "GLRB1-B",
     {7, 1993, 8, 11},
     NyLoaders::kNone,
     "GLCOMMB",
     kRef,
     "",
     kEmpty,
     true,
     true,
     false},
    {&kGlrb2Settings,
     "GLRB2",
     {1, 1993, 4, 15},
     NyLoaders::kNone,
     "GLCOMMB",
     kLine,
     "N.J. Guar. Assoc. Surcharge",
     kEmpty,
     false,
     true,
     false},
    {&kGlrb3Settings,
     "GLRB3",
     {1, 1993, 4, 9},
     NyLoaders::kNone,
     "GLCOMMB",
     kRef,
     "",
     kEmpty,
     false,
     true,
     false},
    {&kGlrc1Settings,
     "GLRC1",
     {2, 1992, 9, 22},
     NyLoaders::kNone,
     "GLRC1",
     kLine,
     "West Virginia Policy Surcharge",
     kEmpty,
     false,
     false,
     false},
    {&kGlrc2Settings,
     "GLRC2",
     {1, 1992, 10, 9},
     NyLoaders::kNone,
     "GLRC2",
     kCleared,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlrc3Settings,
     "GLRC3",
     {1, 1992, 11, 2},
     NyLoaders::kNone,
     "GLRC3",
     kRef,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlrc4Settings,
     "GLRC4",
     {3, 1992, 10, 22},
     NyLoaders::kNone,
     "GLRC4",
     kLine,
     "N.J. Guar. Assoc. Surcharge",
     kEmpty,
     false,
     false,
     false},
    {&kGlrc5Settings,
     "GLRC5",
     {1, 1992, 6, 18},
     NyLoaders::kNone,
     "GLRC5",
     ManualLineHandling::kTexasFields,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlrc6Settings,
     "GLRC6",
     {2, 1992, 7, 17},
     NyLoaders::kNone,
     "GLRC6",
     kStored,
     "",
     SixthPrintImage::kSet,
     false,
     false,
     false},
    {&kGlrc7Settings,
     "GLRC7",
     {1, 1992, 6, 3},
     NyLoaders::kNone,
     "GLRC7",
     kStored,
     "",
     SixthPrintImage::kSet,
     false,
     false,
     false},
    {&kGlrc8Settings,
     "GLRC8",
     {2, 1992, 7, 17},
     NyLoaders::kNone,
     "GLRC8",
     kCleared,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlrc9Settings,
     "GLRC9",
     {1, 1992, 5, 26},
     NyLoaders::kNone,
     "GLRC9",
     kRef,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlrc10Settings,
     "GLRC10",
     {2, 1992, 6, 30},
     NyLoaders::kNone,
     "GLRC10",
     kRef,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlrc11Settings,
     "GLRC11",
     {1, 1992, 5, 29},
     NyLoaders::kNone,
     "GLRC11",
     kRef,
     "",
     kEmpty,
     false,
     false,
     false},
    {&kGlrb1CSettings,
     "GLRB1-C",
     {1, 1993, 1, 14},
     NyLoaders::kNone,
     "GLCOMMB",
     kRef,
     "",
     kEmpty,
     true,
     false,
     false},
};

TEST(BuildSettings, EachBuildAsTheBuildTableSays) {
  // ASSERT, not EXPECT, because the loop indexes kAllBuildSettings by the row count. Going on with
  // a shorter list would read past its end, and with a longer one some builds would go unchecked.
  ASSERT_EQ(std::size(kRows), kAllBuildSettings.size());
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    const BuildSettings& s = *r.settings;
    // Every check in the loop has the same source line for each build, so the trace adds the
    // build's name to a failure.
    SCOPED_TRACE(r.dosName);
    // Compares addresses, which catches a row out of order before the field checks are read.
    EXPECT_EQ(kAllBuildSettings[i], r.settings);
    EXPECT_EQ(s.dosName, r.dosName);
    // The stamp is compared field by field so that a failure shows which part differs.
    EXPECT_EQ(s.stamp.generation, r.stamp.generation);
    EXPECT_EQ(s.stamp.year, r.stamp.year);
    EXPECT_EQ(s.stamp.month, r.stamp.month);
    EXPECT_EQ(s.stamp.day, r.stamp.day);
    EXPECT_EQ(s.nyLoaders, r.nyLoaders);
    EXPECT_EQ(s.loaderModule, r.loaderModule);
    EXPECT_EQ(s.manualLines, r.manualLines);
    EXPECT_EQ(s.surchargeLabel, r.surchargeLabel);
    // GLRA2 has a label, so true is expected. GLRC6 has none, so false is expected, yet its
    // kStored handling still makes it ask the question below.
    EXPECT_EQ(s.SurchargeBuild(), !r.surchargeLabel.empty());
    // The builds with a surcharge line or a stored first amount ask the
    // surcharge question; no other build does.
    EXPECT_EQ(s.AsksSurchargeQuestion(), s.SurchargeBuild() || s.manualLines == kStored);
    EXPECT_EQ(s.sixthPrintImage, r.sixthImage);
    EXPECT_EQ(s.testTarget, r.testTarget);
    EXPECT_EQ(s.unroundedFlaggedProducts, r.unrounded);
    EXPECT_EQ(s.convertClaimsMade, r.claimsMade);
    // The last three flags are set in only one or two builds, so they are worked out from the name
    // instead of having a column. Setting one in another build means extending the comparison
    // here.
    EXPECT_EQ(s.rewriteHigaLabel, r.dosName == "GLRA3");
    EXPECT_EQ(s.resetSurchargeAnswer, r.dosName == "GLRA6" || r.dosName == "GLRB2");
    EXPECT_EQ(s.highestLineNumberAsStored, r.dosName == "GLRC7");
  }
}

// The forms of each generation-17 build: the loader and codec forms of its
// module, the line table of its block layout, the third-row switch.
TEST(BuildSettings, EachGeneration17BuildHasTheFormsOfItsModule) {
  struct FormsRow {
    const BuildSettings* settings;
    RateReductionForm rateReduction;
    CoverageLineForm coverageLines;
    bool thirdRowSwitch;
  };
  // GLRB1-B shares its generation with GLRB1 but takes the other rate reduction and coverage line
  // forms. GLRB3 alone has the Nebraska lines and no third-row switch.
  const FormsRow rows[] = {
      {&kGlrb1Settings, RateReductionForm::kWithKeyword, CoverageLineForm::kWithLineFlags, true},
      {&kGlrb1BSettings, RateReductionForm::kNoKeyword, CoverageLineForm::kWithoutLineFlags, true},
      {&kGlrb2Settings, RateReductionForm::kNoKeyword, CoverageLineForm::kWithoutLineFlags, true},
      {&kGlrb3Settings, RateReductionForm::kNoKeyword, CoverageLineForm::kNebraska, false},
  };
  for (const FormsRow& r : rows) {
    const GenerationForms& f = r.settings->forms;
    SCOPED_TRACE(r.settings->dosName);
    EXPECT_EQ(f.generation, 17);
    EXPECT_EQ(f.blockLayout, kGeneration17Layout);
    // Pins the number itself, since the comparison above would still hold if the shared layout
    // constant were changed.
    EXPECT_EQ(f.blockLayout.LastLineNumber(), 200);
    EXPECT_EQ(f.rateReduction, r.rateReduction);
    EXPECT_EQ(f.coverageLines, r.coverageLines);
    EXPECT_EQ(f.thirdWorksheetRowSwitch, r.thirdRowSwitch);
    EXPECT_TRUE(f.lineChangeWords);
    EXPECT_TRUE(f.overrideSwitchInBlock);
    EXPECT_EQ(r.settings->codeMenuCount, 15);
    // Compares two yes/no answers, so it checks both ways: GLRB2 must have a state question, and
    // the other three must have none.
    EXPECT_EQ(r.settings->stateQuestion == StateQuestion::kNone, r.settings != &kGlrb2Settings);
  }
  for (const BuildSettings* s : kAllBuildSettings) {
    // What is left after this skip must use the generation-18 layout. GLRB1-C has to be skipped as
    // well, since its own test expects kSingleModuleLayout.
    if (s->forms.generation == 17 || s->forms.SingleModule()) continue;
    EXPECT_EQ(s->forms.blockLayout, kGeneration18Layout) << s->dosName;
    EXPECT_EQ(s->forms.coverageLines, CoverageLineForm::kWithLineFlags) << s->dosName;
    EXPECT_FALSE(s->forms.lineChangeWords) << s->dosName;
  }
}

TEST(BuildSettings, TheSingleModuleBuildNamesItsFamilysForms) {
  const GenerationForms& f = kGlrc1Settings.forms;
  EXPECT_EQ(f.blockLayout, kSingleModuleLayout);
  EXPECT_EQ(f.blockLayout.LastLineNumber(), 200);
  // The last line number is 200 in the generation-17 layout too, so it cannot identify a layout.
  // The version must tell this one from generation 18.
  EXPECT_NE(f.blockLayout.version, kGeneration18Layout.version);
  EXPECT_EQ(f.coverageLines, CoverageLineForm::kSingleModule);
  EXPECT_EQ(f.policyHeader, PolicyHeaderForm::kSingleModule);
  EXPECT_EQ(f.rateReduction, RateReductionForm::kNoKeyword);
  EXPECT_EQ(f.regionTotals, RegionTotalsForm::kFourTotals);
  EXPECT_FALSE(f.errorScreen.printerErrorsResume);
  EXPECT_TRUE(f.errorScreen.titleBoxOnceTablesRead);
  // No code-factor step; the file names come before the program data.
  const auto has = [&](MainStep step) {
    return std::find(f.mainSteps.begin(), f.mainSteps.end(), step) != f.mainSteps.end();
  };
  EXPECT_FALSE(has(MainStep::kCodeFactorFile));
  // Gives a step's position in the list, counted from 0. A step that is not in the list gives the
  // list's size, so a missing kPolicyFileNames fails the order check below.
  const auto at = [&](MainStep step) {
    return std::find(f.mainSteps.begin(), f.mainSteps.end(), step) - f.mainSteps.begin();
  };
  EXPECT_LT(at(MainStep::kPolicyFileNames), at(MainStep::kDataTables));
  EXPECT_EQ(f.mainSteps.back(), MainStep::kHandOver);
  EXPECT_TRUE(kGlrc2Settings.forms.SingleModule());
  EXPECT_TRUE(kGlrc3Settings.forms.SingleModule());
  // No other build has the single-module forms (GLRB1-C has its own, below).
  for (const BuildSettings* s : kAllBuildSettings) {
    // The name prefix covers the whole GLRC family. GLRB1-C starts with "GLRB", so it has to be
    // excepted by address.
    if (s->dosName.substr(0, 4) != "GLRC" && s != &kGlrb1CSettings) {
      EXPECT_FALSE(s->forms.SingleModule()) << s->dosName;
      EXPECT_NE(s->forms.coverageLines, CoverageLineForm::kSingleModule) << s->dosName;
    }
  }
}

// GLRB1-C: GLRC1's layout, records and hand-over under GLRB1's start-up
// order, prompt table and lists.
TEST(BuildSettings, TheEarliestCountrywideBuildCombinesBothFamilies) {
  const BuildSettings& c = kGlrb1CSettings;
  const GenerationForms& f = c.forms;
  // Expected values are read from GLRC1's forms where the two builds must agree, so a change to
  // GLRC1 alone fails here instead of letting them drift apart.
  const GenerationForms& single = kGlrc1Settings.forms;
  EXPECT_EQ(f.blockLayout, kSingleModuleLayout);
  // The layout is GLRC1's but the coverage line form is not: GLRC1 has kSingleModule.
  EXPECT_EQ(f.coverageLines, CoverageLineForm::kSingleModuleByKind);
  EXPECT_EQ(f.policyHeader, single.policyHeader);
  EXPECT_EQ(f.manualCoverage, single.manualCoverage);
  EXPECT_EQ(f.regionTotals, single.regionTotals);
  EXPECT_EQ(f.handOver, single.handOver);
  EXPECT_EQ(f.workDrive, single.workDrive);
  EXPECT_EQ(f.arithmetic, single.arithmetic);
  EXPECT_EQ(f.rateReduction, RateReductionForm::kNoKeyword);
  EXPECT_EQ(f.modifierProducts, ModifierProductForm::kSwitched);
  EXPECT_FALSE(f.keepsLossCostRevision);
  // Off here although GLRB1 has it on, so this form cannot be taken over from GLRB1.
  EXPECT_FALSE(f.thirdWorksheetRowSwitch);
  EXPECT_FALSE(f.setsTransaction3);
  EXPECT_TRUE(f.overrideSwitchInBlock);
  EXPECT_EQ(f.standbyRow, 5);
  // GLRB1's order: the multiplier option after the loss-cost check, the
  // file names after the prompt table.
  EXPECT_TRUE(std::equal(f.mainSteps.begin(), f.mainSteps.end(), kGeneration18Steps.begin(),
                         kGeneration18Steps.end()));
  // No surcharge, the Louisiana question without an answer, GLRB1's menus.
  EXPECT_FALSE(c.SurchargeBuild());
  EXPECT_EQ(c.stateQuestion, StateQuestion::kNone);
  // Asking the question and storing its answer are separate settings, and this build does the
  // first without the second.
  EXPECT_TRUE(c.louisianaQuestion);
  EXPECT_FALSE(c.louisianaAnswerStored);
  EXPECT_EQ(c.policyMenuCount, kGlrb1Settings.policyMenuCount);
  EXPECT_EQ(c.variableSlotBlanks, kGlrb1Settings.variableSlotBlanks);
  EXPECT_EQ(c.transitionYearsList, kGlrb1Settings.transitionYearsList);
  // Each check compares a setting with "is this GLRB1-C", so it fails both when this build loses
  // its special value and when another build gains it.
  for (const BuildSettings* s : kAllBuildSettings) {
    EXPECT_EQ(s->forms.modifierProducts == ModifierProductForm::kSwitched, s == &c) << s->dosName;
    EXPECT_EQ(s->louisianaAnswerStored, s != &c) << s->dosName;
  }
}

TEST(BuildSettings, LabelsAreTheirStatedLengths) {
  // Counted with spaces and full stops: West 4, Virginia 8, Policy 6 and Surcharge 9 make 27, and
  // three spaces bring it to 30.
  EXPECT_EQ(kGlra2Settings.surchargeLabel.size(), 30u);
  EXPECT_EQ(kGlra3Settings.surchargeLabel.size(), 34u);
  EXPECT_EQ(kGlra6Settings.surchargeLabel.size(), 27u);
  EXPECT_EQ(kGlra3Settings.sixthPrintImageText, "######.##");
}

TEST(BuildSettings, NamesAreUniqueAndMinnesotaIsCaliforniaRenamed) {
  std::set<std::string_view> names;
  // insert reports false in second when the name is already in the set, so a repeated name fails
  // at its second build.
  for (const BuildSettings* s : kAllBuildSettings) EXPECT_TRUE(names.insert(s->dosName).second);
  // A copy, because the constant cannot be changed. The name, state and stamp are the fields in
  // which the two builds may differ, so they are taken from GLRA4 before comparing.
  BuildSettings minnesota = kGlra5Settings;
  minnesota.dosName = kGlra4Settings.dosName;
  minnesota.state = kGlra4Settings.state;
  minnesota.stamp = kGlra4Settings.stamp;
  // Everything else is the same: compare the fields that steer the program.
  EXPECT_EQ(minnesota.promptSlotCount, kGlra4Settings.promptSlotCount);
  // Both builds have kCarriedLineCleared in their rows above, so changing the handling of one
  // means changing the other too.
  EXPECT_EQ(minnesota.manualLines, kGlra4Settings.manualLines);
  EXPECT_EQ(minnesota.codeMenuCount, kGlra4Settings.codeMenuCount);
  EXPECT_EQ(minnesota.stateQuestion, kGlra4Settings.stateQuestion);
  EXPECT_EQ(minnesota.nyLoaders, kGlra4Settings.nyLoaders);
}

}  // namespace
}  // namespace zq::glrate
