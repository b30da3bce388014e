/*
 * Runs the step that builds the prompt and field table on a prepared block and compares texts,
 * columns and choice lists with literal values. Step18 supplies the block and a data reader
 * already moved to the step's first item; a test changes the block first, then calls Build, then
 * reads the table and lists back from the same block. A table of rows holds what varies from build
 * to build, and smaller tests cover builds that stand apart. The hand-over test decodes an encoded
 * block into a second one and checks that slot references land on the second block's own members.
 */
#include "glrate/prompt_field_table.hpp"

#include <gtest/gtest.h>

#include <set>

#include "glrate/program_data.hpp"
#include "glrate/rater_shared_block.hpp"
#include "platform/dos_error.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;

// The block as step 18 finds it: the start-up tables read (the yes/no list
// and the dictionary) and the program data read up to item 461.
struct Step18 {
  // Starts with default values, so a slot that neither the test nor the build writes reads as an
  // empty text and zero columns.
  RaterSharedBlock block;
  // The reader moves forward as Build reads, so one Step18 serves one Build; a second call would
  // start where the first stopped. Tests that compare builds make a new Step18 for each.
  ProgramDataReader data{kProgramData};

  Step18() {
    block.startupTables.yesNoList = {"Yes", "No"};
    // Words 29 and 45 are what \c and \s stand for: \a is word 27, so \c is 27 + 2 = 29 and \s is
    // 27 + 18 = 45. The same two words are expected later as the limitsProcedures list.
    block.startupTables.promptDictionary[29] = "Combined Single Limits";
    block.startupTables.promptDictionary[45] = "Split Limits";
    // With this value and the default regionFlag, slot 75 is expected to get count -4, or 4 in
    // GLRA2. A test that wants other region values overwrites it before Build.
    block.regionStrings[12] = "5";
    // Reads and drops the items that belong to earlier steps, since the reader is positioned by
    // reading. With 461 items consumed, the next read gives item 462.
    for (std::size_t i = 0; i < kDataTablesItems + kDataTables2Items; ++i) data.ReadText();
  }
  // Returns a reference into this object's block, not a copy, so the Step18 must outlive the use
  // of the result. Whatever a test wants the build to find must be in the block before this call.
  const PromptFieldTable& Build(const BuildSettings& settings) {
    BuildPromptTable(data, settings, block);
    return block.promptTable;
  }
};

TEST(BuildPromptTable, ConsumesExactlyTheLastNinetyTwoItems) {
  // Items 462 to 553 are 92 items, and 461 + 92 = 553. The number read must be the same even where
  // a build changes a menu text or leaves a slot unfilled; a missed or extra read would shift the
  // items that follow.
  for (const BuildSettings* settings : kAllBuildSettings) {
    Step18 s;
    s.Build(*settings);
    EXPECT_EQ(s.data.Position(), kProgramDataItems) << settings->dosName;
  }
}

TEST(BuildPromptTable, ReferenceSlotsAsTheyStand) {
  Step18 s;
  const PromptFieldTable& t = s.Build(kGlra1Settings);
  EXPECT_EQ(t.slotCount, 156);
  EXPECT_EQ(t.Text(0), "\\@0601  \\1\\l \\Gs\\0");
  // The six columns stand in the order answer, list, count, positions, type, flags: here no answer
  // field, the subline list with count 3, no positions, type 0 and flags 12.
  EXPECT_EQ(t.columns[0], (PromptFieldTable::Columns{0, kListSublineNames, 3, 0, 0, 12}));
  EXPECT_EQ(t.Text(11), "\\0\\@1401\\E Table \\X \\F\\0\\.");
  EXPECT_EQ(t.columns[11], (PromptFieldTable::Columns{kMemberLimitFactorValue0, 0, 0, 0, 2, 1}));
  // Slot 27 repeats the text of slot 26 but has a type of its own, so the same prompt takes a
  // number in one slot and a choice in the other.
  EXPECT_EQ(t.Text(27), t.Text(26));
  EXPECT_EQ(t.PT(27, common::PT_TYPE), common::PROMPT_NUMBER);
  EXPECT_EQ(t.PT(26, common::PT_TYPE), common::PROMPT_CHOICE);
  EXPECT_EQ(t.Text(44), "Do You Want to \\1Include U Peril?\\0\\ (Underground \\p)");
  EXPECT_EQ(t.Text(62), "\\S \\1\\G      \\0When \\1Done \\0\\J \\1F2");
  EXPECT_EQ(t.columns[62], (PromptFieldTable::Columns{0, 0, 10, 0, 1, 4}));
  EXPECT_EQ(t.Text(83), "Show Revisions \\1Not Applicable\\0");
  // The 75 blanks stand between two copies of the same \@2301 escape. The length belongs to the
  // build: GLRC1 expects 35 blanks in this place.
  EXPECT_EQ(t.Text(90), "\\S \\1\\G\\0 Variable     When \\1Done\\0 \\J \\1F2\\0 \\@2301" +
                            std::string(75, ' ') + "\\@2301\\.");
  EXPECT_EQ(t.columns[105],
            (PromptFieldTable::Columns{kMemberHeaderInt41, kListTerritories, 0, 0, 0, 0}));
  EXPECT_EQ(t.Text(148), "\\1Select\\0 the type of code");
  EXPECT_EQ(t.columns[148], (PromptFieldTable::Columns{0, kListCodeTypes, 3, 0, 0, 0}));
  EXPECT_EQ(t.Text(154), "\\E 3 Digit \\1New York City \\T \\C");
  EXPECT_EQ(t.Text(155), "\\ \\5Invalid \\C");
  EXPECT_EQ(t.columns[155][common::PT_TYPE], common::PROMPT_MESSAGE);
  // Slots the pass gives only a type: 48 a number into limitFactorValues(2).
  EXPECT_EQ(t.columns[48], (PromptFieldTable::Columns{kMemberLimitFactorValue2, 0, 0, 0, 2, 1}));
  for (int slot : {72, 73, 98}) EXPECT_EQ(t.PT(slot, common::PT_TYPE), 5) << slot;
  // Slots beyond 155 are not in a 156-slot table.
  EXPECT_THROW(t.Text(156), DosError);
}

TEST(BuildPromptTable, ListsFromProgramDataAndCode) {
  Step18 s;
  s.Build(kGlra1Settings);
  const RaterSharedBlock& b = s.block;
  EXPECT_EQ(b.promptLists.sublineNames[2], "Owners/Contractors Protective (335)");
  EXPECT_EQ(b.promptLists.policyMenu[11], "Rate Policy");
  EXPECT_EQ(b.promptLists.codeMenu[15], "Municipality Code");
  EXPECT_EQ(b.promptLists.transitionYears[4], "5th Year");
  EXPECT_EQ(b.promptLists.printOptions[1], "Print to Printer");
  EXPECT_EQ(b.promptLists.limitsProcedures,
            (std::array<std::string, 2>{"Combined Single Limits", "Split Limits"}));
  EXPECT_EQ(b.promptLists.premiumBases[16], "Per Permit");
  // The units are stored as bytes, so they are gathered into a string to be compared and printed
  // as letters.
  EXPECT_EQ(
      std::string(b.promptLists.premiumBaseUnits.begin(), b.promptLists.premiumBaseUnits.end()),
      "ACMPSTUTTTTTTTTTT");
  EXPECT_EQ(b.promptLists.codeTypes[1], "Miscellaneous & Buildings or Premises Liability");
}

TEST(BuildPromptTable, CountsAndTextsTakenFromTheRegionAndTables) {
  Step18 s;
  // The flag and the string are changed together. Compared with an unchanged block, the second
  // print option reads Reserved in place of Print to Printer, and slot 75 gets count -3 in place
  // of -4.
  s.block.regionFlag = '2';
  s.block.regionStrings[12] = "3";
  // Slot 74 therefore gets 4, where rounding halves upwards would give 5.
  s.block.classGroupList.value[0][0] = 4.5f;  // a half rounds to the even count
  // GLRA1 takes the count of slot 150 from this cell; GLRC1 takes it from another one.
  s.block.limitLists[1][6] = 3;
  const PromptFieldTable& t = s.Build(kGlra1Settings);
  EXPECT_EQ(s.block.promptLists.printOptions,
            (std::array<std::string, 5>{"Print to Screen", "Reserved", "Reserved", "Attach Memo",
                                        "Add Manually Rated Coverages"}));
  EXPECT_EQ(t.PT(75, common::PT_COUNT), -3);
  EXPECT_EQ(t.PT(74, common::PT_COUNT), 4);
  EXPECT_EQ(t.PT(150, common::PT_COUNT), 3);
}

TEST(BuildPromptTable, EntriesItDoesNotWriteKeepTheBlocksValues) {
  Step18 s;
  // This build leaves slot 16 alone entirely, so both its text and its columns must come through.
  // The distinct values 1 to 6 would show a swap between columns as well as a loss.
  s.block.promptTable.texts[16] = "kept";
  s.block.promptTable.columns[16] = {1, 2, 3, 4, 5, 6};
  // Slot 50 is written in part: the build sets its answer field, type 2 and flags 1, while the
  // text stays what the block held.
  s.block.promptTable.texts[50] = "set by the quote program";
  s.block.promptTable.texts[148] = "kept 148";
  const PromptFieldTable& t = s.Build(kGlra9Settings);
  EXPECT_EQ(t.texts[16], "kept");
  EXPECT_EQ(t.columns[16], (PromptFieldTable::Columns{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(t.texts[50], "set by the quote program");
  EXPECT_EQ(t.columns[50], (PromptFieldTable::Columns{kMemberPackageRow0, 0, 0, 0, 2, 1}));
  // The countrywide build does not fill slot 148.
  EXPECT_EQ(t.texts[148], "kept 148");
}

// Within a slot it writes, only the entries the slot gives: a received
// block keeps its position lists, and the answers, lists, counts and flags
// that a slot does not name.
TEST(BuildPromptTable, SlotsKeepTheEntriesTheyDoNotGive) {
  using Columns = PromptFieldTable::Columns;
  struct Case {
    int slot;
    // These columns go into the block before the build, and those in built are expected after it.
    // Where the two agree, the build must leave the held value standing.
    Columns held;
    Columns built;
  };
  // In slot 0 the four 99s must give way to the list id, 3, 0 and 12, while the answer 9 and the
  // position value 7 survive. In slot 105 type 5 becomes 0, but count 3 and flags 6 stay.
  const Case cases[] = {
      // Named: list, count, type, flags. Kept: answer, positions.
      {0, {9, 99, 99, 7, 99, 99}, {9, kListSublineNames, 3, 7, 0, 12}},
      // A listed slot that names only its text: type and flags 0.
      {2, {9, 1, 1, 1, 3, 8}, {9, 1, 1, 1, 0, 0}},
      // A listed slot with an answer field and a run-time text.
      {50, {1, 2, 3, 4, 5, 6}, {kMemberPackageRow0, 2, 3, 4, 2, 1}},
      // Outside the list, given a type (and flags, an answer) only.
      {48, {0, 0, 5, 4, 0, 0}, {kMemberLimitFactorValue2, 0, 5, 4, 2, 1}},
      {72, {1, 2, 3, 4, 0, 6}, {1, 2, 3, 4, 5, 6}},
      {152, {1, 2, 3, 4, 0, 6}, {1, 2, 3, 4, 2, 6}},
      {105, {1, 2, 3, 4, 5, 6}, {kMemberHeaderInt41, kListTerritories, 3, 4, 0, 6}},
  };
  // One build serves the whole table because the cases name different slots. The held columns must
  // be in place first, since the build decides which of them survive.
  Step18 s;
  for (const Case& c : cases)
    s.block.promptTable.columns[static_cast<std::size_t>(c.slot)] = c.held;
  const PromptFieldTable& t = s.Build(kGlra1Settings);
  for (const Case& c : cases)
    EXPECT_EQ(t.columns[static_cast<std::size_t>(c.slot)], c.built) << c.slot;

  // The surcharge question names its columns in full, "no position list" among them.
  Step18 wv;
  // The held position value 4 must become 0 here, where the slots above keep theirs.
  wv.block.promptTable.columns[148] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(wv.Build(kGlra2Settings).columns[148],
            (Columns{kMemberHeaderInt40, kListYesNo, 2, 0, 0, 0}));
}

// What differs between the builds, one row each.
struct BuildRow {
  const BuildSettings* settings;
  // Slots are numbered from 0, so 156 means slots 0 to 155, and 158 adds 156 and 157.
  std::int16_t slotCount;
  std::string_view slot148;  // empty: not filled
  // Zero has two readings. With an empty text the test expects six zero columns; with a text, as
  // in the New York rows, it does not look at the columns. Another value is the expected answer id
  // and brings the yes/no list with count 2 along.
  std::int16_t answer148;
  std::string_view slot154;
  // Zero leaves the columns of slot 154 unchecked in the row test, even where the slot has a text;
  // those of GLRB1-C have a test of their own.
  std::int16_t answer154;
  bool slot155;
  // Rate Policy is expected as the last item. At 13, a surcharge item stands at index 11 and Rate
  // Policy moves to index 12; at 12, index 11 is itself the last item, so policyItem12 must be
  // Rate Policy too.
  std::int16_t policyMenuCount;
  std::string_view policyItem12;  // the 12th item (index 11)
  // The last item is looked up at index count - 1: 16 puts Municipality Code at index 15, and 15
  // puts the tax location or place code at index 14.
  std::int16_t codeMenuCount;
  std::string_view codeMenuLast;
  std::string_view slot143;
  std::int16_t count143;
  std::int16_t count75;
  // The letter expected at unit indexes 7 and 16. Index 6 is U whichever letter a build has here.
  char eachUnit;
};

constexpr std::string_view kTaxLocation = "\\E \\1Tax Location \\0\\C";
constexpr std::string_view kNyQuestion = "\\1Select\\0 the type of code";
constexpr std::string_view kNyCity = "\\E 3 Digit \\1New York City \\T \\C";

// Rows find their build through the settings pointer, so their order is free. The entries vary
// independently: GLRA6, GLRB2 and GLRC4 ask the same New Jersey question, but of these three only
// GLRC4 has the extra policy menu item.
const BuildRow kBuildRows[] = {
    {&kGlra1Settings, 156, kNyQuestion, 0, kNyCity, 0, true, 12, "Rate Policy", 16,
     "Municipality Code", kTaxLocation, -6, -4, 'T'},
    {&kGlra1BSettings, 156, kNyQuestion, 0, kNyCity, 0, true, 12, "Rate Policy", 16,
     "Municipality Code", kTaxLocation, -6, -4, 'T'},
    {&kGlra2Settings, 158, "\\0Does the \\1West Virginia Policy\\0 Surcharge Apply?",
     kMemberHeaderInt40, "", 0, false, 13, "West Virginia Surcharge", 15, "Tax Location Code",
     "Enter \\1Tax Location\\0 Code", -6, 4, 'T'},
    {&kGlra3Settings, 156,
     "\\0Does the \\1Hawaii Insurance Guaranty Association \\0Surcharge Apply?", kMemberHeaderInt40,
     "", 0, false, 13, "Hawaii Surcharge", 15, "Tax Location Code", kTaxLocation, -6, -4, 'T'},
    {&kGlra4Settings, 158, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'T'},
    {&kGlra5Settings, 158, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'T'},
    {&kGlra6Settings, 156,
     "\\0Does the \\1New Jersey Guaranty Association Assessment Charge\\0 Apply?",
     kMemberHeaderInt40, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code", kTaxLocation, -6,
     -4, 'U'},
    {&kGlra7Settings, 156, "", 0, "Does the \\1Louisiana Payroll Limitation Exception \\0Apply?",
     kMemberLouisianaAnswer, false, 12, "Rate Policy", 15, "Tax Location Code", kTaxLocation, -6,
     -4, 'T'},
    {&kGlra8Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Place Code",
     "\\E \\1Place \\C \\0", -5, -4, 'T'},
    {&kGlra9Settings, 158, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'T'},
    {&kGlra9BSettings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'T'},
    {&kGlrb1Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrb1BSettings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrb2Settings, 156,
     "\\0Does the \\1New Jersey Guaranty Association Assessment Charge\\0 Apply?",
     kMemberHeaderInt40, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code", kTaxLocation, -6,
     -4, 'U'},
    {&kGlrb3Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrc1Settings, 156, "\\0Does the \\1West Virginia Policy \\0Surcharge Apply?",
     kMemberHeaderInt40, "", 0, false, 13, "West Virginia Surcharge", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrc2Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrc3Settings, 156, "", 0, "Does the \\1Louisiana Payroll Limitation Exception \\0Apply?",
     kMemberLouisianaAnswer, false, 12, "Rate Policy", 15, "Tax Location Code", kTaxLocation, -6,
     -4, 'U'},
    {&kGlrc4Settings, 156,
     "\\0Does the \\1New Jersey Guaranty Association Assessment Charge\\0 Apply?",
     kMemberHeaderInt40, "", 0, false, 13, "New Jersey Surcharge", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrc5Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Place Code",
     "\\E \\1Place \\C \\0", -5, -4, 'U'},
    {&kGlrc6Settings, 156, "\\0Does the \\1California Guarantee Association \\0Surcharge Apply?",
     kMemberHeaderInt40, "", 0, false, 13, "California Surcharge", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrc7Settings, 156,
     "\\0Does the \\1Hawaii Insurance Guaranty Association \\0Surcharge Apply?", kMemberHeaderInt40,
     "", 0, false, 13, "HIGA Surcharge", 15, "Tax Location Code", kTaxLocation, -6, -4, 'U'},
    {&kGlrc8Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrc9Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrc10Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrc11Settings, 156, "", 0, "", 0, false, 12, "Rate Policy", 15, "Tax Location Code",
     kTaxLocation, -6, -4, 'U'},
    {&kGlrb1CSettings, 156, "", 0, "Does the \\1Louisiana Payroll Limitation Exception \\0Apply?",
     0, false, 12, "Rate Policy", 15, "Tax Location Code", kTaxLocation, -6, -4, 'U'},
};

TEST(StateBuilds, PromptTableDiffersAsTheBuildTableSays) {
  // Stops the test at once when the number of builds and the number of rows differ, so a newly
  // added build needs its row here.
  ASSERT_EQ(std::size(kBuildRows), kAllBuildSettings.size());
  for (const BuildRow& row : kBuildRows) {
    // Names the build in a failure message, since the checks in the loop print only values.
    SCOPED_TRACE(row.settings->dosName);
    Step18 s;
    const PromptFieldTable& t = s.Build(*row.settings);
    const PromptLists& lists = s.block.promptLists;
    EXPECT_EQ(t.slotCount, row.slotCount);
    EXPECT_EQ(t.texts[148], row.slot148);
    if (row.answer148 != 0) {
      EXPECT_EQ(t.columns[148], (PromptFieldTable::Columns{row.answer148, kListYesNo, 2, 0, 0, 0}));
    } else if (row.slot148.empty()) {
      EXPECT_EQ(t.columns[148], (PromptFieldTable::Columns{}));
    }
    EXPECT_EQ(t.texts[154], row.slot154);
    if (row.answer154 != 0) {
      EXPECT_EQ(t.columns[154], (PromptFieldTable::Columns{row.answer154, kListYesNo, 2, 0, 0, 0}));
    }
    EXPECT_EQ(!t.texts[155].empty(), row.slot155);
    EXPECT_EQ(t.PT(80, common::PT_COUNT), row.policyMenuCount);
    EXPECT_EQ(lists.policyMenu[11], row.policyItem12);
    EXPECT_EQ(lists.policyMenu[static_cast<std::size_t>(row.policyMenuCount - 1)], "Rate Policy");
    EXPECT_EQ(t.PT(99, common::PT_COUNT), row.codeMenuCount);
    EXPECT_EQ(lists.codeMenu[static_cast<std::size_t>(row.codeMenuCount - 1)], row.codeMenuLast);
    EXPECT_EQ(t.texts[143], row.slot143);
    EXPECT_EQ(t.PT(143, common::PT_COUNT), row.count143);
    EXPECT_EQ(t.PT(75, common::PT_COUNT), row.count75);
    EXPECT_EQ(lists.premiumBaseUnits[7], static_cast<std::uint8_t>(row.eachUnit));
    EXPECT_EQ(lists.premiumBaseUnits[16], static_cast<std::uint8_t>(row.eachUnit));
    // Generation 17 and the single-module passes name the coverage where
    // generation 18 names the code (GLRA2 writes the word out).
    if (!row.settings->dictionaryWordsWrittenOut) {
      EXPECT_EQ(t.texts[136],
                row.settings->forms.generation == 18 ? "\\C \\1Reinstated" : "\\G \\1Reinstated");
    }
    EXPECT_EQ(lists.premiumBaseUnits[6], 'U');
    // "Show Revisions" stays item 10 in every build.
    EXPECT_EQ(t.texts[83], "Show Revisions \\1Not Applicable\\0");
  }
}

// GLRB1-C asks the Louisiana question with no answer variable, whatever
// the slot held; GLRC3 stores the answer.
TEST(StateBuilds, EarliestCountrywideLouisianaQuestionStoresNoAnswer) {
  using Columns = PromptFieldTable::Columns;
  Step18 s;
  // The sevens show what is overwritten: list, count, type and flags are written, while the
  // position value 7 stays. The held Louisiana id must become 0; if it stayed, the answer would go
  // into that variable.
  s.block.promptTable.columns[154] = {kMemberLouisianaAnswer, 7, 7, 7, 7, 7};
  EXPECT_EQ(s.Build(kGlrb1CSettings).columns[154], (Columns{0, kListYesNo, 2, 7, 0, 0}));
  Step18 louisiana;
  EXPECT_EQ(louisiana.Build(kGlrc3Settings).columns[154][0], kMemberLouisianaAnswer);
}

TEST(StateBuilds, TexasSingleModuleNamesItsClassTableAndItsCodeMenuWords) {
  constexpr std::string_view kReferenceSlot58 =
      "Classification Table is Missing \\ Please Reload the Revision Disk";
  for (const BuildSettings* settings : kAllBuildSettings) {
    SCOPED_TRACE(settings->dosName);
    // Comparing addresses works because kAllBuildSettings holds pointers to the settings objects
    // themselves. GLRA8 shares the Place Code menu word with this build but keeps the reference
    // text of slot 58 and XCU Rating.
    const bool texas = settings == &kGlrc5Settings;
    Step18 s;
    const PromptFieldTable& t = s.Build(*settings);
    // GLRA2 is left out of the text comparison; the slot's type is still checked for it below.
    if (!settings->dictionaryWordsWrittenOut) {
      EXPECT_EQ(t.texts[58], texas ? "Classification Table TXVUX4 is Missing \\ Please Load the "
                                     "Classification Disk Utilizing Install"
                                   : kReferenceSlot58);
    }
    EXPECT_EQ(t.PT(58, common::PT_TYPE), common::PROMPT_MESSAGE);
    // The twelfth code-menu item, and no other, takes the Texas word.
    const PromptLists& lists = s.block.promptLists;
    EXPECT_EQ(lists.codeMenu[11], texas ? "X/XC Rating" : "XCU Rating");
    EXPECT_EQ(lists.codeMenu[10], "Minimum Premium");
    EXPECT_EQ(lists.codeMenu[12], "Rating Variables");
  }
}

TEST(StateBuilds, WestVirginiaWritesTheDictionaryWordsOut) {
  Step18 s;
  const PromptFieldTable& t = s.Build(kGlra2Settings);
  EXPECT_EQ(t.Text(4), "Enter \\1Combined Single Limits\\0");
  EXPECT_EQ(t.Text(6), "Split Limits \\ \\ \\W");
  EXPECT_EQ(t.Text(5), "Enter \\1\\U \\V\\0 Limit");  // \U and \V stay placeholders
  EXPECT_EQ(t.Text(86), "Code Number \\1\\Y \\2\\Z\\0\\ ");
  EXPECT_EQ(t.Text(17), "Does a \\1Property Damage Aggregate\\0 Apply?");
  EXPECT_EQ(t.Text(70), "\\0If \\1None\\0 Press \\1F2\\0  ");
  EXPECT_EQ(t.Text(90),
            "Select \\1Coverage\\0 Variable     When \\1Done\\0 Press \\1F2\\0 \\@2301" +
                std::string(75, ' ') + "\\@2301\\.");
  // No text of the build keeps a dictionary escape.
  for (int slot = 0; slot < t.slotCount; ++slot) {
    const std::string& text = t.texts[static_cast<std::size_t>(slot)];
    // Writing the bound as i + 1 < size keeps an empty text out of the loop, where size() - 1
    // would wrap around, and keeps text[i + 1] inside the text when a backslash comes last.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '\\') continue;
      const char c = text[i + 1];
      // The placeholders \U to \Z pass because the capital range ends at T; digits and signs lie
      // outside both ranges.
      EXPECT_FALSE((c >= 'A' && c <= 'T') || (c >= 'a' && c <= 'z')) << slot << ": " << text;
      // Steps over the character just examined, so an escaped backslash counts as one pair. In \\A
      // the two backslashes are the escape and A is plain text; without this step the second
      // backslash would seem to begin \A.
      ++i;
    }
  }
  // The other builds keep them.
  Step18 ny;
  EXPECT_EQ(ny.Build(kGlra1Settings).Text(4), "\\E \\1\\c\\0");
}

TEST(WriteOutDictionaryWords, ReplacesOnlyTheDictionaryEscapes) {
  std::array<std::string, 53> words;
  // Numbered words make the result show the index used: \T is 20, and \a is 27 because 21 to 26
  // fall to the placeholders \U to \Z. Word 0 stays empty, as no escape refers to it.
  for (std::size_t i = 1; i < words.size(); ++i) words[i] = "w" + std::to_string(i);
  EXPECT_EQ(WriteOutDictionaryWords(R"(\A\T\a\z)", words), "w1w20w27w52");
  // Three backslashes meet in the middle: the first two are one escape and the third begins \@.
  // The replacement must move in pairs to keep them apart.
  EXPECT_EQ(WriteOutDictionaryWords(R"(\U\Z\\\@0601\.\ \^\0\5)", words),
            R"(\U\Z\\\@0601\.\ \^\0\5)");
  EXPECT_EQ(WriteOutDictionaryWords("plain", words), "plain");
}

// The program the pass chains to decodes the block and resolves the
// references of the slots it shows to members of its own copy.
TEST(PromptTableHandOver, ReceiverResolvesTheSlotsToItsBlock) {
  Step18 s;
  s.block.territoryTables.TerritoryCount = 2;
  // This text must travel through the encoding to be found as item 1 of the territory list of slot
  // 105.
  s.block.territoryTables.TerritoryLines[0] = "001 Manhattan";
  s.Build(kGlra2Settings);
  // A second block with its own storage. The addresses below are compared with members of this
  // one, so a reference into the sending block would fail.
  RaterSharedBlock received = RaterSharedBlock::Decode(s.block.Encode());
  // The table can be compared directly because it holds ids and not addresses, which would differ
  // between the two blocks.
  EXPECT_EQ(received.promptTable, s.block.promptTable);
  EXPECT_EQ(received.promptLists, s.block.promptLists);

  // The screen table refers to members of received, so that block has to stay alive and in place
  // while the table is used.
  common::PromptTable screen = MakeScreenPromptTable(received);
  EXPECT_EQ(screen.SlotCount(), 158);
  EXPECT_EQ(screen.Text(148), "\\0Does the \\1West Virginia Policy\\0 Surcharge Apply?");
  // The surcharge question answers into surchargeAnswer of the header.
  const common::AnswerVariable& surcharge = screen.Variable(screen.PT(148, common::PT_ANSWER));
  ASSERT_TRUE(std::holds_alternative<std::int16_t*>(surcharge));
  EXPECT_EQ(std::get<std::int16_t*>(surcharge), &received.policy.header.headerInts[40]);
  // Items are counted from 1: item 2 is yesNoList[1], and item 12 of the policy menu below is
  // policyMenu[11].
  EXPECT_EQ(screen.Item(screen.PT(148, common::PT_CHOICES), 2), "No");
  // The factors entered on slots 11-13 and 116-117 are the values the pass reads.
  for (auto [slot, index] : {std::pair{11, 0}, {12, 1}, {13, 2}, {116, 1}, {117, 2}, {141, 3}}) {
    const common::AnswerVariable& v = screen.Variable(screen.PT(slot, common::PT_ANSWER));
    // Must stop the test on a mismatch, because std::get below throws when the variant holds
    // another type.
    ASSERT_TRUE(std::holds_alternative<float*>(v)) << slot;
    EXPECT_EQ(std::get<float*>(v), &received.limitFactorValues[static_cast<std::size_t>(index)])
        << slot;
  }
  // std::get checks the type as well: a slot bound to another kind of variable throws
  // std::bad_variant_access, which fails the test.
  EXPECT_EQ(std::get<std::string*>(screen.Variable(screen.PT(61, common::PT_ANSWER))),
            &received.policy.memo.memoText);
  EXPECT_EQ(std::get<float*>(screen.Variable(screen.PT(92, common::PT_ANSWER))),
            &received.policy.header.headerReals[27]);
  EXPECT_EQ(std::get<std::int16_t*>(screen.Variable(screen.PT(125, common::PT_ANSWER))),
            &received.policy.header.headerInts[21]);
  EXPECT_EQ(std::get<float*>(screen.Variable(screen.PT(54, common::PT_ANSWER))),
            &received.policy.package.packageRows[6][0]);
  EXPECT_EQ(screen.Item(screen.PT(80, common::PT_CHOICES), 12), "West Virginia Surcharge");
  EXPECT_EQ(screen.Item(screen.PT(80, common::PT_CHOICES), 13), "Rate Policy");
  EXPECT_EQ(screen.Item(screen.PT(105, common::PT_CHOICES), 1), "001 Manhattan");
  EXPECT_EQ(screen.PT(80, common::PT_FLAGS), 12);
}

TEST(PromptTableHandOver, UnknownIdsAreSubscriptErrors) {
  RaterSharedBlock b;
  // Neither id names a list. The test catches the error itself so that it can compare the code
  // too, which EXPECT_THROW does not do.
  for (std::int16_t id : {std::int16_t{-1}, std::int16_t{24}}) {
    try {
      PromptListItems(b, id);
      // Reached only when the call returns without throwing; it records the failure and lets the
      // loop go on to the next id.
      ADD_FAILURE() << id;
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), platform::dos_error::kSubscriptOutOfRange);
    }
  }
  EXPECT_THROW(PromptAnswerVariable(b, 20), DosError);
  // The two none values are treated differently: no member is accepted and gives an empty
  // variable, for slots that store no answer, while no list is refused like an unknown id.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(PromptAnswerVariable(b, kMemberNone)));
  EXPECT_THROW(PromptListItems(b, kListNone), DosError);
}

TEST(StateBuilds, SingleModuleSlotsOfTheirOwn) {
  Step18 s;
  // Both cells get different numbers so that the count shows which one was read: GLRC1 takes 5
  // from here, and GLRA3, given the same two values, takes 9 from limitLists[1][6].
  s.block.limitLists[4][3] = 5;  // element 4 of the list from revision name 8
  s.block.limitLists[1][6] = 9;
  const PromptFieldTable& t = s.Build(kGlrc1Settings);
  EXPECT_EQ(t.Text(136), "\\G \\1Reinstated");
  EXPECT_EQ(t.Text(90), "\\S \\1\\G\\0 Variable     When \\1Done\\0 \\J \\1F2\\0 \\@2301" +
                            std::string(35, ' ') + "\\@2301\\.");
  EXPECT_EQ(t.PT(150, common::PT_COUNT), 5);
  Step18 newer;
  newer.block.limitLists[4][3] = 5;
  newer.block.limitLists[1][6] = 9;
  const PromptFieldTable& n = newer.Build(kGlra3Settings);
  EXPECT_EQ(n.PT(150, common::PT_COUNT), 9);
  EXPECT_EQ(n.Text(136), "\\C \\1Reinstated");
}

}  // namespace
}  // namespace zq::glrate
