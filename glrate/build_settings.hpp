// The build settings of the pass: one program, built once per state and
// generation. Each deliverable is the same pass over one constexpr settings table
// below; its main selects the table at compile time and no build reads a
// setting at run time. GLRA1 (New York) is the reference; every other table
// says only where its build differs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/release_stamp.hpp"
#include "glrate/block_layout.hpp"
#include "glrate/program_data.hpp"

namespace zq::glrate {

// The steps of the main sequence, each under the error handler.
enum class MainStep : std::uint8_t {
  kHideKeyLine,      // steps 1 and 2: the key line goes, the handler is armed
  kWorkDrive,        // ZQD
  kWorkFile,         // ZQWORK
  kCompanyProfile,   // the company profile records
  kStandbyTitle,     // the title box and "Please Standby"
  kParameterFile,    // ZQP
  kRegionFile,       // the region file
  kRevisionRecord,   // the revision record of General Liability
  kRateTable,        // the preset and the rate-table file
  kClassGroups,      // the class-group file
  kLossCostCheck,    // the loss-cost multiplier check
  kCodeFactorFile,   // the multiplier option and the New York code-factor file
  kRatingTables,     // the revision's rating tables
  kDataTables,       // the tables of program data
  kPromptTable,      // the prompt and field table
  kPolicyFileNames,  // transaction code, label mode and the file names
  kRefreshPolicy,    // the pass over the policy work file
  kHandOver,         // the hand-over values and the chain
};

inline constexpr std::array kGeneration18Steps = {
    MainStep::kHideKeyLine,     MainStep::kWorkDrive,      MainStep::kWorkFile,
    MainStep::kCompanyProfile,  MainStep::kStandbyTitle,   MainStep::kParameterFile,
    MainStep::kRegionFile,      MainStep::kRevisionRecord, MainStep::kRateTable,
    MainStep::kClassGroups,     MainStep::kLossCostCheck,  MainStep::kCodeFactorFile,
    MainStep::kRatingTables,    MainStep::kDataTables,     MainStep::kPromptTable,
    MainStep::kPolicyFileNames, MainStep::kRefreshPolicy,  MainStep::kHandOver,
};

// The single-module passes: no code-factor step (the multiplier option is
// set when the policy header is read), and the transaction code and label
// mode are set before the program data that reads them.
inline constexpr std::array kSingleModuleSteps = {
    MainStep::kHideKeyLine,     MainStep::kWorkDrive,      MainStep::kWorkFile,
    MainStep::kCompanyProfile,  MainStep::kStandbyTitle,   MainStep::kParameterFile,
    MainStep::kRegionFile,      MainStep::kRevisionRecord, MainStep::kRateTable,
    MainStep::kClassGroups,     MainStep::kLossCostCheck,  MainStep::kRatingTables,
    MainStep::kPolicyFileNames, MainStep::kDataTables,     MainStep::kPromptTable,
    MainStep::kRefreshPolicy,   MainStep::kHandOver,
};
inline constexpr std::size_t kMainStepCount = static_cast<std::size_t>(MainStep::kHandOver) + 1;

// The step number each main step starts with on the error screen; -1 keeps
// the number of the step before (the step's own subroutines number
// themselves).
using MainStepNumbers = std::array<int, kMainStepCount>;
inline constexpr MainStepNumbers kGeneration18StepNumbers = {
    0, 99, -1, -1, -1, -1, -1, -1, 1010, 1200, -1, 1200, 3000, 5000, 10000, 10000, 22650, 0};
// The single-module family numbers its program entry from 10, the start
// banner 23000, the prompt table 11000, the policy file from 25000 and the
// main body with the hand-over from 62000.
inline constexpr MainStepNumbers kSingleModuleStepNumbers = {
    10,   99, -1,   -1,   23000, -1,    -1,    -1,    1010,
    1200, -1, 1200, 3000, 5000,  11000, 62000, 25000, 62100};

// How the pass reads and writes the current coverage line.
enum class CoverageLineForm : std::uint8_t {
  kWithLineFlags,     // bytes 618-619 hold the line flags
  kWithoutLineFlags,  // the older form: 618-619 blank, the flags in memory untouched
  kNebraska,          // the older form with worksheet row 2 of every 7301 line
  // No line flags; the limit cells as they stand; the status from the line
  // table; a subline kind outside 0-2 is error 9 (single_module_policy_records.hpp).
  kSingleModule,
  // The single-module form with the newer codec's type word: 7101, 7201 or
  // 7301 by subline kind 0-2 (GLRB1-C).
  kSingleModuleByKind,
};

// How the pass reads and writes the policy header.
enum class PolicyHeaderForm : std::uint8_t {
  kGeneration18,  // the name at 3-10; the subline bits rebuilt from the statuses
  // The name at 3-13; text 6 and further real 10 not read back; the subline
  // bits rebuilt from the stored power-of-two words.
  kSingleModule,
};

// How the manual-coverage record is refreshed.
enum class ManualCoverageForm : std::uint8_t {
  kGeneration18,
  // The sub-status from the stored word (0 under transaction 3), 3 or 6 from
  // transaction 4 on, and the surcharge line's amounts 0 and 0 from
  // transaction 4 on (single_module_steps.hpp).
  kSingleModule,
};

// How many totals the finish writes into region records 2 and 3.
enum class RegionTotalsForm : std::uint8_t {
  kFiveTotals,
  kFourTotals,  // bytes 119-122 keep what the record held
};

// How the hand-over values are set.
enum class HandOverForm : std::uint8_t {
  kGeneration18,
  kSingleModule,  // mode 1 leaves handOver4 as it was
};

// Where the work-drive prefix comes from.
enum class WorkDriveForm : std::uint8_t {
  kEnvironmentValue,   // ZQD as the environment holds it
  kEnvironmentLookup,  // GetEnvironmentValue into a 14-byte buffer
};

// What the error screen of a family of passes does differently.
struct ErrorScreenForm {
  // The single-module passes clear the screen and draw the title box with
  // "Error Handler" once the tables are read (the newer pass writes below
  // what the screen holds).
  bool titleBoxOnceTablesRead = false;
  // Whether a printer error lets the failing step count as done. The
  // single-module passes run one long subroutine per step, and going on
  // behind one would leave tables half loaded or a record half written, so
  // there a printer error ends the pass like any other.
  bool printerErrorsResume = true;
};
inline constexpr ErrorScreenForm kSingleModuleErrorScreen{true, false};

// How the limit lists are read, for the builds without the New York tables.
enum class LimitListForm : std::uint8_t {
  kBlankTested,  // a blank name leaves its list; a blank name 6 copies list 0 into 1
  kEveryName,    // names 5 to 9 and 14 are all read; a blank one is refused (error 64)
};

// How the classification file is read.
enum class ClassificationForm : std::uint8_t {
  kGeneration18,  // up to two continuation records
  // One continuation record (byte 7 = 1); the description compared is the
  // main record's first 70 characters, whatever the lengths.
  kGeneration16,
};

// The order of single-precision operations of the factor products and the
// yearly limit values.
enum class ArithmeticForm : std::uint8_t {
  kGeneration18,
  kSingleModule,  // see single_module_steps.hpp
};

// How the modifier products of the factor selection are formed.
enum class ModifierProductForm : std::uint8_t {
  // FactorProduct and the two flagged products of the build's arithmetic.
  kFlagged,
  // GLRB1-C: FactorProduct and the older rule of SwitchedFactorProduct,
  // modifiers 2 and 3 each by its own bit (numerics.hpp).
  kSwitched,
};

// How the rate-reduction file is read.
enum class RateReductionForm : std::uint8_t {
  kWithKeyword,  // the last item may be "ENABLERATEREDUCTION"
  kNoKeyword,    // no keyword item: rateReductionEnabled keeps its value
};

// What a generation's pass is built from: the layout of its shared block
// (with the size of its line table), the forms of its record codecs and
// loaders, and the steps of its main sequence.
struct GenerationForms {
  std::int16_t generation = 18;
  BlockLayout blockLayout = kGeneration18Layout;
  CoverageLineForm coverageLines = CoverageLineForm::kWithLineFlags;
  RateReductionForm rateReduction = RateReductionForm::kWithKeyword;
  std::span<const MainStep> mainSteps = kGeneration18Steps;
  // The program data the start-up reads. Generation 17 reads the four
  // lineChangeWords behind the line-of-business names.
  std::span<const std::string_view> programData = kProgramData;
  bool lineChangeWords = false;
  // The Nebraska build has no thirdWorksheetRow switch: it behaves as the
  // others do while the switch is on, and the file names step leaves it.
  bool thirdWorksheetRowSwitch = true;
  // Whether the file names step sets isTransaction3; the pass compares the
  // transaction code with 3 in every build.
  bool setsTransaction3 = true;
  // The factor choice reads the override switch from the shared block.
  bool overrideSwitchInBlock = false;
  MainStepNumbers stepNumbers = kGeneration18StepNumbers;
  PolicyHeaderForm policyHeader = PolicyHeaderForm::kGeneration18;
  ManualCoverageForm manualCoverage = ManualCoverageForm::kGeneration18;
  RegionTotalsForm regionTotals = RegionTotalsForm::kFiveTotals;
  HandOverForm handOver = HandOverForm::kGeneration18;
  WorkDriveForm workDrive = WorkDriveForm::kEnvironmentValue;
  ErrorScreenForm errorScreen = {};
  ArithmeticForm arithmetic = ArithmeticForm::kGeneration18;
  ModifierProductForm modifierProducts = ModifierProductForm::kFlagged;
  // The row of "Please Standby" under the start banner.
  std::int16_t standbyRow = 5;
  // Whether the revision's loss-cost mark is kept apart from the flag the
  // multiplier check clears (lossCostRevision).
  bool keepsLossCostRevision = true;
  // Whether the record walk notes the secondary lines' record numbers.
  bool indexesSecondaryLines = true;
  LimitListForm limitLists = LimitListForm::kBlankTested;
  ClassificationForm classification = ClassificationForm::kGeneration18;

  // The single-module families (GLRC1 to GLRC11).
  constexpr bool SingleModule() const { return blockLayout.singleModuleTables; }
};

inline constexpr GenerationForms kGeneration18Forms{};

// The generation-17 modular builds: the same steps on the generation-18
// engine, with the 201-entry line table.
inline constexpr GenerationForms kGeneration17Forms{
    .generation = 17,
    .blockLayout = kGeneration17Layout,
    .programData = kGeneration17ProgramData,
    .lineChangeWords = true,
    .overrideSwitchInBlock = true,
};

// GLRC1 to GLRC3: one module, the forms of single_module_policy_records.hpp
// and single_module_steps.hpp, and a block with a 201-entry line table.
inline constexpr GenerationForms kSingleModuleForms{
    .generation = 16,
    .blockLayout = kSingleModuleLayout,
    .coverageLines = CoverageLineForm::kSingleModule,
    .rateReduction = RateReductionForm::kNoKeyword,
    .mainSteps = kSingleModuleSteps,
    // The change words stand where generation 17 has them; the pass's
    // factor choice keeps the switch its program data resets (0).
    .programData = kGeneration17ProgramData,
    .lineChangeWords = true,
    .stepNumbers = kSingleModuleStepNumbers,
    .policyHeader = PolicyHeaderForm::kSingleModule,
    .manualCoverage = ManualCoverageForm::kSingleModule,
    .regionTotals = RegionTotalsForm::kFourTotals,
    .handOver = HandOverForm::kSingleModule,
    .workDrive = WorkDriveForm::kEnvironmentLookup,
    .errorScreen = kSingleModuleErrorScreen,
    .arithmetic = ArithmeticForm::kSingleModule,
    .standbyRow = 6,
    .keepsLossCostRevision = false,
};

// GLRC4 to GLRC11: GLRC1's forms with the generation-16 family's limit-list
// loader, classification lookup, record walk and four-row line table.
inline constexpr GenerationForms kGeneration16Forms = [] {
  GenerationForms f = kSingleModuleForms;
  f.blockLayout = kGeneration16Layout;
  f.indexesSecondaryLines = false;
  f.limitLists = LimitListForm::kEveryName;
  f.classification = ClassificationForm::kGeneration16;
  return f;
}();

// GLRB1-C, the earliest release of GLRB1: one module laid out as GLRC1's,
// with GLRB1's start-up order (the multiplier option set after the
// loss-cost check, the file names after the prompt table) and "Please
// Standby" on row 5, the factor choice's switch from the block, the newer
// codec's type word, the switched products and no third-row switch.
inline constexpr GenerationForms kGlrb1CForms = [] {
  GenerationForms f = kSingleModuleForms;
  f.generation = 17;
  f.coverageLines = CoverageLineForm::kSingleModuleByKind;
  f.mainSteps = kGeneration18Steps;
  f.thirdWorksheetRowSwitch = false;
  f.setsTransaction3 = false;
  f.overrideSwitchInBlock = true;
  f.standbyRow = 5;
  f.modifierProducts = ModifierProductForm::kSwitched;
  return f;
}();

// Which New York rating tables a build loads.
enum class NyLoaders : std::uint8_t {
  kAll,               // code-factor file, New York limit lists, rating rows
  kAllButRatingRows,  // GLRA1-B: the code-factor file and New York limit lists
  kNone,              // the other states: the general limit-list reader
};

// What prompt slot 148 asks.
enum class StateQuestion : std::uint8_t {
  kNewYork,    // the reference question ("Select the type of code")
  kSurcharge,  // the state surcharge question into surchargeAnswer
  kNone,       // slot 148 left as the shared block holds it
};

// How the manual-coverage refresh treats manual line 0.
enum class ManualLineHandling : std::uint8_t {
  kReference,
  kSurchargeLine,       // ReserveSurchargeLine keeps line 0 for the state surcharge
  kCarriedLineCleared,  // ClearCarriedSurchargeLine drops a line a surcharge build left
  // Line 0 stays where it is; its first amount as stored goes to the quote
  // program in surchargeStoredAmount.
  kStoredFirstAmount,
  // Texas: no surcharge line; the Texas fields of the record are handed on
  // in the block and written back as they were read.
  kTexasFields,
};

// The sixth print image of the program data tables.
enum class SixthPrintImage : std::uint8_t {
  kEmpty,       // the reference
  kSet,         // sixthPrintImageText
  kLeftAsHeld,  // only the first five are set; the sixth keeps the block's value
};

// The release stamp the build puts behind the program file.
using formats::ReleaseStamp;

// A prompt text of a build that stands in place of the reference text.
struct SlotText {
  std::int16_t slot = -1;
  std::string_view text;
};

struct BuildSettings {
  // The forms of the build's generation.
  GenerationForms forms = kGeneration18Forms;

  std::string_view dosName;  // the program's name, as it appears in messages
  std::string_view state;
  std::string_view stateCode;  // of its revisions: "CW" for countrywide
  ReleaseStamp stamp;
  // A test target (an earlier build that remains a release of its
  // deliverable), not a deliverable of the program drive.
  bool testTarget = false;

  // Start-up and rating tables.
  NyLoaders nyLoaders = NyLoaders::kAll;
  // The loader module's name: GLCOMNY in New York, GLCOMMA elsewhere in
  // generation 18, GLCOMMB in generation 17.
  std::string_view loaderModule = "GLCOMNY";
  // GLRA1-B and GLRA9-B read lists from program data that GLRA1 holds as
  // constants; GLRA2 holds as constants what GLRA1 reads. The values are the
  // reference's either way: these only record where they come from.
  bool listsFromProgramData = false;
  bool constantsForProgramData = false;

  // Prompt and field table.
  std::int16_t promptSlotCount = 156;
  StateQuestion stateQuestion = StateQuestion::kNewYork;
  std::string_view surchargeQuestion;  // the text of slot 148 with kSurcharge
  bool newYorkCitySlots = true;        // slots 154 and 155
  bool louisianaQuestion = false;      // slot 154 asks the Louisiana exception
  bool louisianaAnswerStored = true;   // ... into the Louisiana answer (not in GLRB1-C)
  std::string_view locationCodeText = "\\E \\1Tax Location \\0\\C";  // slot 143
  std::int16_t locationCodeCount = -6;
  // Slot 75: GLRA2 stores the printout-type count positive (answer 0 is not
  // accepted there).
  bool printoutCountPositive = false;
  // GLRA2 writes the dictionary escapes \A to \T and \a to \z out as words.
  bool dictionaryWordsWrittenOut = false;
  std::array<SlotText, 17> slotTexts{};
  // Slot 90: the blanks between its two cursor escapes.
  std::int16_t variableSlotBlanks = 75;
  // Slot 150's count: element `transitionYearsElement` of limit list
  // `transitionYearsList` (the New York list 6 that no loader fills in the
  // newer pass; element 4 of list 3, from revision name 8, in the
  // single-module passes).
  std::int16_t transitionYearsElement = 1;
  std::int16_t transitionYearsList = 6;

  // Program data.
  std::int16_t policyMenuCount = 12;
  // The thirteenth policy-menu item, inserted before "Rate Policy".
  std::string_view policyMenuInsert;
  std::int16_t codeMenuCount = 16;
  // The last of the 15 code-menu items in place of "Tax Location Code".
  std::string_view codeMenuLastItem;
  // The code-menu item in place of "XCU Rating"; empty keeps it.
  std::string_view xcuRatingItem;
  // Texas: the worksheet lists texasWorksheetTexts and
  // texasWorksheetFormats of program data.
  bool texasWorksheetLists = false;
  SixthPrintImage sixthPrintImage = SixthPrintImage::kEmpty;
  std::string_view sixthPrintImageText;
  // The unit code of the ten premium-base kinds "Each" to "Per Permit".
  char eachKindUnitCode = 'T';

  // The pass.
  ManualLineHandling manualLines = ManualLineHandling::kReference;
  std::string_view surchargeLabel;        // marks manual line 0 as the surcharge line
  bool rewriteHigaLabel = false;          // GLRA3: the old "HIGA Surcharge" label
  bool resetSurchargeAnswer = false;      // GLRA6: line 0 amount 0 and the answer reset
  bool convertClaimsMade = false;         // GLRA8: ConvertClaimsMadePolicy
  bool unroundedFlaggedProducts = false;  // GLRA6: FlaggedFactorProductUnrounded
  // GLRC7: the header's highest line number is taken as stored, even when
  // lower than the one start-up holds.
  bool highestLineNumberAsStored = false;
  // Texas: the progress line only for a line whose class code is not 0.
  bool progressLineNeedsClassCode = false;

  constexpr bool ReadsCodeFactorFile() const { return nyLoaders != NyLoaders::kNone; }
  constexpr bool ReadsNyRatingRows() const { return nyLoaders == NyLoaders::kAll; }
  constexpr bool ReadsNyFactorFiles() const { return nyLoaders != NyLoaders::kNone; }
  constexpr bool SurchargeBuild() const {
    return manualLines == ManualLineHandling::kSurchargeLine;
  }
  // The builds that ask the surcharge question hand its answer on.
  constexpr bool AsksSurchargeQuestion() const {
    return stateQuestion == StateQuestion::kSurcharge;
  }
  // The text GLRA2 shows in a slot in place of the reference; empty when none.
  constexpr std::string_view SlotTextFor(int slot) const {
    for (const SlotText& t : slotTexts) {
      if (t.slot == slot) return t.text;
    }
    return {};
  }
};

// What every build but New York shares.
inline constexpr BuildSettings NonNewYork(BuildSettings s) {
  s.nyLoaders = NyLoaders::kNone;
  s.loaderModule = "GLCOMMA";
  s.stateQuestion = StateQuestion::kNone;
  s.newYorkCitySlots = false;
  s.codeMenuCount = 15;
  return s;
}

inline constexpr BuildSettings kGlra1Settings = [] {
  BuildSettings s;
  s.dosName = "GLRA1";
  s.state = "New York";
  s.stateCode = "NY";
  s.stamp = {1, 1994, 4, 1};
  return s;
}();

inline constexpr BuildSettings kGlra1BSettings = [] {
  BuildSettings s = kGlra1Settings;
  s.dosName = "GLRA1-B";
  s.stamp = {1, 1994, 2, 15};
  s.testTarget = true;
  s.nyLoaders = NyLoaders::kAllButRatingRows;
  s.listsFromProgramData = true;
  return s;
}();

inline constexpr BuildSettings kGlra2Settings = [] {
  BuildSettings s = NonNewYork({});
  s.dosName = "GLRA2";
  s.state = "West Virginia";
  s.stateCode = "WV";
  s.stamp = {2, 1994, 5, 3};
  s.promptSlotCount = 158;
  s.stateQuestion = StateQuestion::kSurcharge;
  s.surchargeQuestion = "\\0Does the \\1West Virginia Policy\\0 Surcharge Apply?";
  s.printoutCountPositive = true;
  s.dictionaryWordsWrittenOut = true;
  s.constantsForProgramData = true;
  // Besides the written-out words, a blank next to a colour escape stands on
  // its other side in these texts.
  s.slotTexts = {{
      {17, "Does a \\1Property Damage Aggregate\\0 Apply?"},
      {62, "Select \\1Coverage\\0      When \\1Done\\0 Press \\1F2"},
      {67, "\\0Press \\1Return\\0 to continue \\."},
      {68, "\\0Press \\1Return\\0 to pause and resume"},
      {70, "\\0If \\1None\\0 Press \\1F2\\0  "},
      {71, "\\0When \\1Done\\0 Press \\1F2\\0"},
      {76, "Please put \\1\\Z\\0 Disk in drive \\1\\Y"},
      {84, "  \\0When \\1Done\\0 Press \\1F2\\0"},
      {86, "Code Number \\1\\Y \\2\\Z\\0\\ "},
      {114,
       "  \\1Select\\0 Option     \\0When \\1Done\\0 Press \\1F2\\0     To \\1Print\\0 Press "
       "\\1F3\\0"},
      {118,
       "\\@2001\\0Select \\1Class\\@2040When \\1Done\\0 Press \\1F2\\0\\@2140Press "
       "\\1Return\\0 for Next Page\\@2201 \\@2201\\."},
      {132, "Does \\1Products\\0 Apply?"},
      {140, "\\0To \\1View Codes\\0 Press \\1F3\\0"},
      {141, "Transition Program (a) Rated \\1Minimum\\0 Conversion Factors\\."},
      {142, "Transition Program (a) Rated \\1Maximum\\0 Conversion Factors\\."},
      {143, "Enter \\1Tax Location\\0 Code"},
      {-1, {}},
  }};
  s.policyMenuCount = 13;
  s.policyMenuInsert = "West Virginia Surcharge";
  s.sixthPrintImage = SixthPrintImage::kLeftAsHeld;
  s.manualLines = ManualLineHandling::kSurchargeLine;
  s.surchargeLabel = "West Virginia Policy Surcharge";
  return s;
}();

inline constexpr BuildSettings kGlra3Settings = [] {
  BuildSettings s = NonNewYork({});
  s.dosName = "GLRA3";
  s.state = "Hawaii";
  s.stateCode = "HI";
  s.stamp = {1, 1994, 3, 21};
  s.stateQuestion = StateQuestion::kSurcharge;
  s.surchargeQuestion = "\\0Does the \\1Hawaii Insurance Guaranty Association \\0Surcharge Apply?";
  s.policyMenuCount = 13;
  s.policyMenuInsert = "Hawaii Surcharge";
  s.sixthPrintImage = SixthPrintImage::kSet;
  s.sixthPrintImageText = "######.##";
  s.manualLines = ManualLineHandling::kSurchargeLine;
  s.surchargeLabel = "Hawaii Ins. Guar. Assoc. Surcharge";
  s.rewriteHigaLabel = true;
  return s;
}();

inline constexpr BuildSettings kGlra4Settings = [] {
  BuildSettings s = NonNewYork({});
  s.dosName = "GLRA4";
  s.state = "California";
  s.stateCode = "CA";
  s.stamp = {2, 1994, 4, 20};
  s.promptSlotCount = 158;
  s.manualLines = ManualLineHandling::kCarriedLineCleared;
  return s;
}();

// Minnesota is California's build in every respect but its name and stamp.
inline constexpr BuildSettings kGlra5Settings = [] {
  BuildSettings s = kGlra4Settings;
  s.dosName = "GLRA5";
  s.state = "Minnesota";
  s.stateCode = "MN";
  s.stamp = {1, 1994, 2, 25};
  return s;
}();

inline constexpr BuildSettings kGlra6Settings = [] {
  BuildSettings s = NonNewYork({});
  s.dosName = "GLRA6";
  s.state = "New Jersey";
  s.stateCode = "NJ";
  s.stamp = {1, 1994, 2, 3};
  s.stateQuestion = StateQuestion::kSurcharge;
  s.surchargeQuestion =
      "\\0Does the \\1New Jersey Guaranty Association Assessment Charge\\0 Apply?";
  s.eachKindUnitCode = 'U';
  s.manualLines = ManualLineHandling::kSurchargeLine;
  s.surchargeLabel = "N.J. Guar. Assoc. Surcharge";
  s.resetSurchargeAnswer = true;
  s.unroundedFlaggedProducts = true;
  return s;
}();

inline constexpr BuildSettings kGlra7Settings = [] {
  BuildSettings s = NonNewYork({});
  s.dosName = "GLRA7";
  s.state = "Louisiana";
  s.stateCode = "LA";
  s.stamp = {1, 1994, 3, 21};
  s.louisianaQuestion = true;
  return s;
}();

inline constexpr BuildSettings kGlra8Settings = [] {
  BuildSettings s = NonNewYork({});
  s.dosName = "GLRA8";
  s.state = "Texas";
  s.stateCode = "TX";
  s.stamp = {1, 1994, 3, 28};
  s.locationCodeText = "\\E \\1Place \\C \\0";
  s.locationCodeCount = -5;
  s.codeMenuLastItem = "Place Code";
  s.convertClaimsMade = true;
  return s;
}();

inline constexpr BuildSettings kGlra9Settings = [] {
  BuildSettings s = NonNewYork({});
  s.dosName = "GLRA9";
  s.state = "countrywide";
  s.stateCode = "CW";
  s.stamp = {1, 1994, 3, 22};
  s.promptSlotCount = 158;
  return s;
}();

inline constexpr BuildSettings kGlra9BSettings = [] {
  BuildSettings s = NonNewYork({});
  s.dosName = "GLRA9-B";
  s.state = "countrywide";
  s.stateCode = "CW";
  s.stamp = {3, 1994, 2, 10};
  s.testTarget = true;
  s.listsFromProgramData = true;
  return s;
}();

// Generation 17. GLRB1, the countrywide build, is the reference of its
// generation: the builds without the New York tables, with the 201-entry
// line table, the line-change words, unit code "U" for the ten kinds
// "Each" to "Per Permit", the deductible and premium-base lists read from
// program data, slot 136 naming the coverage, and the flagged products
// unrounded.
inline constexpr BuildSettings Generation17(BuildSettings s) {
  s = NonNewYork(s);
  s.forms = kGeneration17Forms;
  s.loaderModule = "GLCOMMB";
  s.listsFromProgramData = true;
  s.eachKindUnitCode = 'U';
  s.unroundedFlaggedProducts = true;
  s.slotTexts = {{{136, "\\G \\1Reinstated"}, {-1, {}}}};
  return s;
}

inline constexpr BuildSettings kGlrb1Settings = [] {
  BuildSettings s = Generation17({});
  s.dosName = "GLRB1";
  s.state = "countrywide";
  s.stateCode = "CW";
  s.stamp = {1, 1993, 12, 15};
  return s;
}();

// An earlier release of GLRB1, with the older forms of the loader and the
// coverage-line codecs.
inline constexpr BuildSettings kGlrb1BSettings = [] {
  BuildSettings s = kGlrb1Settings;
  s.dosName = "GLRB1-B";
  s.stamp = {7, 1993, 8, 11};
  s.testTarget = true;
  s.forms.rateReduction = RateReductionForm::kNoKeyword;
  s.forms.coverageLines = CoverageLineForm::kWithoutLineFlags;
  return s;
}();

// The earliest release of GLRB1, on the single-module layout: GLRB1's
// prompt table and lists, with the Louisiana question in slot 154 that
// stores its answer nowhere.
inline constexpr BuildSettings kGlrb1CSettings = [] {
  BuildSettings s = kGlrb1Settings;
  s.dosName = "GLRB1-C";
  s.stamp = {1, 1993, 1, 14};
  s.testTarget = true;
  s.forms = kGlrb1CForms;
  s.unroundedFlaggedProducts = false;
  s.louisianaQuestion = true;
  s.louisianaAnswerStored = false;
  return s;
}();

// New Jersey: GLRB1-B's forms with GLRA6's surcharge settings.
inline constexpr BuildSettings kGlrb2Settings = [] {
  BuildSettings s = kGlrb1BSettings;
  s.dosName = "GLRB2";
  s.state = "New Jersey";
  s.stateCode = "NJ";
  s.stamp = {1, 1993, 4, 15};
  s.testTarget = false;
  s.stateQuestion = StateQuestion::kSurcharge;
  s.surchargeQuestion = kGlra6Settings.surchargeQuestion;
  s.manualLines = ManualLineHandling::kSurchargeLine;
  s.surchargeLabel = kGlra6Settings.surchargeLabel;
  s.resetSurchargeAnswer = true;
  return s;
}();

// Nebraska: the older forms without the third-row switch.
inline constexpr BuildSettings kGlrb3Settings = [] {
  BuildSettings s = kGlrb1BSettings;
  s.dosName = "GLRB3";
  s.state = "Nebraska";
  s.stateCode = "NE";
  s.stamp = {1, 1993, 4, 9};
  s.testTarget = false;
  s.forms.coverageLines = CoverageLineForm::kNebraska;
  s.forms.thirdWorksheetRowSwitch = false;
  return s;
}();

// The single-module family: its forms, the code menu without "Municipality
// Code", the ten premium-base kinds coded "U", and its own texts of slots
// 90, 136 and 150. Each build is one module, so the loaders are its own
// subroutines and carry its name.
inline constexpr BuildSettings SingleModule(BuildSettings s, std::string_view dosName) {
  s = NonNewYork(s);
  s.forms = kSingleModuleForms;
  s.dosName = dosName;
  s.loaderModule = dosName;
  s.slotTexts = {{{136, "\\G \\1Reinstated"}, {-1, {}}}};
  s.variableSlotBlanks = 35;
  s.transitionYearsElement = 4;
  s.transitionYearsList = 3;
  s.eachKindUnitCode = 'U';
  return s;
}

// The single-module pass for West Virginia, the reference of its family:
// the West Virginia question and surcharge line.
inline constexpr BuildSettings kGlrc1Settings = [] {
  BuildSettings s = SingleModule({}, "GLRC1");
  s.state = "West Virginia";
  s.stateCode = "WV";
  s.stamp = {2, 1992, 9, 22};
  s.stateQuestion = StateQuestion::kSurcharge;
  s.surchargeQuestion = "\\0Does the \\1West Virginia Policy \\0Surcharge Apply?";
  s.policyMenuCount = 13;
  s.policyMenuInsert = "West Virginia Surcharge";
  s.manualLines = ManualLineHandling::kSurchargeLine;
  s.surchargeLabel = "West Virginia Policy Surcharge";
  return s;
}();

// Minnesota: no state question; a surcharge line another build left is
// cleared.
inline constexpr BuildSettings kGlrc2Settings = [] {
  BuildSettings s = SingleModule({}, "GLRC2");
  s.state = "Minnesota";
  s.stateCode = "MN";
  s.stamp = {1, 1992, 10, 9};
  s.manualLines = ManualLineHandling::kCarriedLineCleared;
  return s;
}();

// The generation-16 family: the single-module family with its own forms.
inline constexpr BuildSettings Generation16(std::string_view dosName) {
  BuildSettings s = SingleModule({}, dosName);
  s.forms = kGeneration16Forms;
  return s;
}

// Louisiana: the Louisiana question in slot 154, which the pass never reads.
inline constexpr BuildSettings kGlrc3Settings = [] {
  BuildSettings s = SingleModule({}, "GLRC3");
  s.state = "Louisiana";
  s.stateCode = "LA";
  s.stamp = {1, 1992, 11, 2};
  s.louisianaQuestion = true;
  return s;
}();

// New Jersey: the New Jersey question and surcharge line.
inline constexpr BuildSettings kGlrc4Settings = [] {
  BuildSettings s = Generation16("GLRC4");
  s.state = "New Jersey";
  s.stateCode = "NJ";
  s.stamp = {3, 1992, 10, 22};
  s.stateQuestion = StateQuestion::kSurcharge;
  s.surchargeQuestion =
      "\\0Does the \\1New Jersey Guaranty Association Assessment Charge\\0 Apply?";
  s.policyMenuCount = 13;
  s.policyMenuInsert = "New Jersey Surcharge";
  s.manualLines = ManualLineHandling::kSurchargeLine;
  s.surchargeLabel = "N.J. Guar. Assoc. Surcharge";
  return s;
}();

// Texas: the place code, its own class-table message and menu words, the
// Texas worksheet lists, the Texas fields of the manual-coverage record in
// a block of its own layout, and no progress line without a class code.
inline constexpr BuildSettings kGlrc5Settings = [] {
  BuildSettings s = Generation16("GLRC5");
  s.state = "Texas";
  s.stateCode = "TX";
  s.stamp = {1, 1992, 6, 18};
  s.forms.blockLayout = kTexasLayout;
  s.slotTexts = {{{58,
                   "Classification Table TXVUX4 is Missing \\ Please Load the Classification "
                   "Disk Utilizing Install"},
                  {136, "\\G \\1Reinstated"},
                  {-1, {}}}};
  s.locationCodeText = "\\E \\1Place \\C \\0";
  s.locationCodeCount = -5;
  s.xcuRatingItem = "X/XC Rating";
  s.codeMenuLastItem = "Place Code";
  s.texasWorksheetLists = true;
  s.manualLines = ManualLineHandling::kTexasFields;
  s.progressLineNeedsClassCode = true;
  return s;
}();

// California: the California question, the thirteenth menu item and the
// sixth print image; manual line 0 stays where it is and its first amount as
// stored goes to the quote program.
inline constexpr BuildSettings kGlrc6Settings = [] {
  BuildSettings s = Generation16("GLRC6");
  s.state = "California";
  s.stateCode = "CA";
  s.stamp = {2, 1992, 7, 17};
  s.stateQuestion = StateQuestion::kSurcharge;
  s.surchargeQuestion = "\\0Does the \\1California Guarantee Association \\0Surcharge Apply?";
  s.policyMenuCount = 13;
  s.policyMenuInsert = "California Surcharge";
  s.sixthPrintImage = SixthPrintImage::kSet;
  s.sixthPrintImageText = "######.##";
  s.manualLines = ManualLineHandling::kStoredFirstAmount;
  return s;
}();

// Hawaii: as California with the Hawaii question, and the highest line
// number as the header stores it.
inline constexpr BuildSettings kGlrc7Settings = [] {
  BuildSettings s = Generation16("GLRC7");
  s.state = "Hawaii";
  s.stateCode = "HI";
  s.stamp = {1, 1992, 6, 3};
  s.stateQuestion = StateQuestion::kSurcharge;
  s.surchargeQuestion = "\\0Does the \\1Hawaii Insurance Guaranty Association \\0Surcharge Apply?";
  s.policyMenuCount = 13;
  s.policyMenuInsert = "HIGA Surcharge";
  s.sixthPrintImage = SixthPrintImage::kSet;
  s.sixthPrintImageText = "######.##";
  s.manualLines = ManualLineHandling::kStoredFirstAmount;
  s.highestLineNumberAsStored = true;
  return s;
}();

// California's second program: a surcharge line another build left is
// cleared.
inline constexpr BuildSettings kGlrc8Settings = [] {
  BuildSettings s = Generation16("GLRC8");
  s.state = "California";
  s.stateCode = "CA";
  s.stamp = {2, 1992, 7, 17};
  s.manualLines = ManualLineHandling::kCarriedLineCleared;
  return s;
}();

inline constexpr BuildSettings kGlrc9Settings = [] {
  BuildSettings s = Generation16("GLRC9");
  s.state = "Arizona";
  s.stateCode = "AZ";
  s.stamp = {1, 1992, 5, 26};
  return s;
}();

inline constexpr BuildSettings kGlrc10Settings = [] {
  BuildSettings s = Generation16("GLRC10");
  s.state = "countrywide";
  s.stateCode = "CW";
  s.stamp = {2, 1992, 6, 30};
  return s;
}();

inline constexpr BuildSettings kGlrc11Settings = [] {
  BuildSettings s = Generation16("GLRC11");
  s.state = "District of Columbia";
  s.stateCode = "DC";
  s.stamp = {1, 1992, 5, 29};
  return s;
}();

// Every build, for tests that walk them all.
inline constexpr std::array<const BuildSettings*, 27> kAllBuildSettings = {
    &kGlra1Settings,  &kGlra1BSettings, &kGlra2Settings,  &kGlra3Settings, &kGlra4Settings,
    &kGlra5Settings,  &kGlra6Settings,  &kGlra7Settings,  &kGlra8Settings, &kGlra9Settings,
    &kGlra9BSettings, &kGlrb1Settings,  &kGlrb1BSettings, &kGlrb2Settings, &kGlrb3Settings,
    &kGlrc1Settings,  &kGlrc2Settings,  &kGlrc3Settings,  &kGlrc4Settings, &kGlrc5Settings,
    &kGlrc6Settings,  &kGlrc7Settings,  &kGlrc8Settings,  &kGlrc9Settings, &kGlrc10Settings,
    &kGlrc11Settings, &kGlrb1CSettings};

// The largest prompt table of any build (GLRA2, GLRA4, GLRA5 and GLRA9
// dimension slots 156 and 157, which no build fills).
inline constexpr int kMaxPromptSlots = 158;
}  // namespace zq::glrate
