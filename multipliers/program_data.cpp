/*
 * Fills a prompt table in one pass from literal texts, the caller's answer variables and the
 * caller's lists. A menu is installed first and then bound to its answer, a slot with a fixed
 * choice list is written cell by cell, and the remaining slots are set with one call each, the
 * plain ones from a constant array. The table is handed addresses inside the answers and lists
 * objects, so both must stay in place for as long as prompts run. The screen position of a
 * territory mark is computed separately, from its number alone.
 */
#include "multipliers/program_data.hpp"

#include <string>
#include <vector>

#include "common/console/menu.hpp"

namespace zq::multipliers {
namespace {

using common::AnswerVariable;
using common::PF_MULTI_SELECT;
using common::PF_NO_DEFAULT;
using common::PF_RANGE;
using common::PROMPT_CHOICE;
using common::PROMPT_CHOICE_ZERO_BASED;
using common::PROMPT_DISPLAY;
using common::PROMPT_MESSAGE;
using common::PROMPT_NUMBER;
using common::PROMPT_TEXT;
using common::PromptTable;

// One row of kPlainSlots. The text views a string literal, so the array can be constexpr; the
// builder makes a std::string of it when the slot is set. The type is a PROMPT_ value and the
// flags are PF_ bits.
struct SlotText {
  int slot;
  std::string_view text;
  std::int16_t type;
  std::int16_t flags;
};

// Slots without a list or an answer of their own.
constexpr SlotText kPlainSlots[] = {
    {slot::kNoTerritories,
     "\\@0701\\1No Territories\\0 have been defined for \\1\\c\\0\\@0901\\1You\\0 must choose "
     "\\1Edit Territories Option\\0 to add them before \\1Updating\\0",
     PROMPT_MESSAGE, 0},
    {slot::kTerritoryExists, "Territory \\1\\x\\0 already exists", PROMPT_MESSAGE, 0},
    {slot::kInvalidDate, "\\@1101\\1Invalid Date\\ ", PROMPT_MESSAGE, 0},
    {slot::kEffectiveDate, "\\2\\0\\E \\1\\v", PROMPT_DISPLAY, 0},
    {slot::kTerritoryEntry,
     "\\@0601\\E \\1Territory Numbers\\0 for \\1\\c\\0\\@0801\\0If \\1no territories or no "
     "territorial distinction,\\0 enter \\1'000'\\0",
     PROMPT_TEXT, 0},
    {slot::kNoneDefined, "\\2You have defined \\3no \\x", PROMPT_MESSAGE, 0},
    {slot::kFactorTable, "\\S \\1\\f \\0to Change for \\1\\c\\0", PROMPT_DISPLAY, 0},
    {slot::kPressReturn, "\\0Press \\1Return \\0to continue \\.", PROMPT_MESSAGE, 0},
    {slot::kIfNone, "\\0If \\1None \\0\\J \\1F2\\0  ", PROMPT_DISPLAY, 0},
    {slot::kWhenDone, "\\0When \\1Done \\0\\J \\1F2\\0", PROMPT_DISPLAY, 0},
    // Empty until a full disk sets it; as an empty hint it lets F2 through.
    {slot::kDiskFull, "", PROMPT_MESSAGE, 0},
    {slot::kEmpty, "", PROMPT_MESSAGE, 0},
    {slot::kWhenDoneAtTop, "\\@0401\\0When \\1Done \\0\\J \\1F2\\0\\@0601", PROMPT_DISPLAY, 0},
    {slot::kReturnToCancel, "\\0Press \\1Return to Cancel\\0 \\.", PROMPT_MESSAGE, 0},
    {slot::kTerritoryListHint, "\\@0457\\1  F3 \\0for \\1Territory List\\0\\@0601", PROMPT_DISPLAY,
     0},
    {slot::kNextPage, "\\0Press \\1Return \\0for \\1Next Page\\0", PROMPT_DISPLAY, 0},
    {slot::kListContents, "\\0Press \\1F3 \\0to \\1List Revision Contents\\0", PROMPT_MESSAGE, 0},
    {slot::kNoRevisionsOnDrive, "\\3No Loss Cost Multiplier Revisions found \\2on drive \\c",
     PROMPT_MESSAGE, 0},
    {slot::kNoQuestions, "\\2No Minimum Premium Rating Questions found for \\c", PROMPT_MESSAGE, 0},
    {slot::kDiskFullSort, "\\0Disk Full - Cannot sort revision file.", PROMPT_MESSAGE, 0},
    {slot::kF3NextPage, "\\0Press \\1F3 \\0For \\1Next Page\\0 \\.", PROMPT_MESSAGE, 0},
};

// Takes an array of any length, so the ten lines and the three print options share it, and builds
// an owned string from each view.
std::vector<std::string> Texts(auto const& items) {
  return std::vector<std::string>(items.begin(), items.end());
}

}  // namespace

// Marks run down columns of 15 rows, starting at row 9. Territory 16 gives row 9 + 15 % 15 = 9 and
// index 15 / 15 = 1, column 14; territory 30 ends that column at row 23; territory 100 gives row
// 18, column 69. The range test also keeps the index within the seven columns, and because it
// turns away 1 to 15, the leading 0 in the column array is only a placeholder that keeps the
// division simple.
MarkPosition TerritoryMarkPosition(int n) {
  if (n < 16 || n > 100) return {};
  static constexpr std::array<std::int16_t, 7> kColumns = {0, 14, 25, 36, 47, 58, 69};
  return {static_cast<std::int16_t>(9 + (n - 1) % 15),
          kColumns[static_cast<std::size_t>((n - 1) / 15)]};
}

common::PromptDictionary MultMgrDictionary() {
  return common::PromptDictionary::WithProgramWords();
}

void BuildMultMgrPromptTable(PromptTable& t, MultMgrAnswers& a, MultMgrLists& lists) {
  using common::InstallMenu;
  using common::MenuRecord;
  // Writes just the answer, type and flags cells. The text, choices and count of the slot must
  // come from InstallMenu or from direct writes beside the call. Flags left out are stored as 0,
  // not kept from before.
  const auto answer = [&](int s, AnswerVariable v, std::int16_t type, std::int16_t flags = 0) {
    t.PT(s, common::PT_ANSWER) = t.ReferVariable(v);
    t.PT(s, common::PT_TYPE) = type;
    t.PT(s, common::PT_FLAGS) = flags;
  };
  // Kept once and shared: the three yes/no slots store this same value in their choices cell.
  const std::int16_t yesNo = t.KeepItems({"Yes", "No"});
  const auto list = [&](int s, std::string text, AnswerVariable v,
                        const std::vector<std::string>* items, std::int16_t type,
                        std::int16_t flags = 0) {
    // The count is the list's size at this moment, so a list that is still empty gives 0, and
    // filling the list later does not change the number passed here.
    t.SetSlot(s, std::move(text), v, items, static_cast<std::int16_t>(items ? items->size() : 0),
              nullptr, type, flags);
  };

  InstallMenu(t, slot::kMainMenu,
              MenuRecord::Positioned("\\S \\1Action \\0",
                                     {{901, "Create"},
                                      {1101, "Edit"},
                                      {1301, "Delete"},
                                      {1501, "Create Loss Cost Multiplier Diskette"},
                                      {1701, "Load Loss Cost Multiplier Diskette"},
                                      {1901, "Print Loss Cost Multipliers"}},
                                     2101));
  answer(slot::kMainMenu, &a.mainChoice, PROMPT_CHOICE);
  InstallMenu(
      t, slot::kEditMenu,
      MenuRecord::Positioned(
          "\\S \\1Action \\0",
          {{1101, "Edit Territories"}, {1301, "Update Factors"}, {1501, "Edit Minimum Premiums"}},
          1701));
  answer(slot::kEditMenu, &a.editChoice, PROMPT_CHOICE);
  InstallMenu(t, slot::kFleetMenu,
              MenuRecord::Positioned("\\S \\1Fleet Status\\0 to \\1Apply Loss Cost Multipliers\\0 ",
                                     {{801, std::string(kFleetTexts[0])},
                                      {1001, std::string(kFleetTexts[1])},
                                      {1201, std::string(kFleetTexts[2])}},
                                     1401));
  answer(slot::kFleetMenu, &a.fleetChoice, PROMPT_CHOICE);
  InstallMenu(t, slot::kLineMenu, MenuRecord::Automatic("\\S \\1Line", Texts(kLineTexts)));
  // The only menu with a zero-based answer: "Property" stores 0 and "Garage" 9, the same numbering
  // RatingQuestion::lineChoice uses. A new line belongs at the end of kLineTexts, or the stored
  // numbers shift.
  answer(slot::kLineMenu, &a.lineChoice, PROMPT_CHOICE_ZERO_BASED);
  InstallMenu(t, slot::kPrintMenu,
              MenuRecord::Automatic("\\S \\1Print \\0Option", Texts(kPrintOptionTexts)));
  answer(slot::kPrintMenu, &a.printChoice, PROMPT_CHOICE);

  t.Text(slot::kAllowDisplay) = "\\1Allow\\0 display of \\1Loss Cost and Loss Cost Multipliers?\\0";
  t.PT(slot::kAllowDisplay, common::PT_CHOICES) = yesNo;
  t.PT(slot::kAllowDisplay, common::PT_COUNT) = 2;
  answer(slot::kAllowDisplay, &a.displayFlag, PROMPT_CHOICE);
  t.Text(slot::kEditTerritories) = "Edit \\1Territories\\0";
  t.PT(slot::kEditTerritories, common::PT_CHOICES) = t.KeepItems({"Add", "Change", "Delete"});
  t.PT(slot::kEditTerritories, common::PT_COUNT) = 3;
  answer(slot::kEditTerritories, &a.territoryAction, PROMPT_CHOICE);
  // These two questions get choices, count and type but no answer variable, so the builder leaves
  // their answer and flags cells as they were.
  for (int s : {slot::kChangeLineDate, slot::kAreYouSure}) {
    t.PT(s, common::PT_CHOICES) = yesNo;
    t.PT(s, common::PT_COUNT) = 2;
    t.PT(s, common::PT_TYPE) = PROMPT_CHOICE;
  }
  t.Text(slot::kChangeLineDate) =
      "Do you want to change the \\1\\c \\0\\effective date from\\ \\ \\1\\x\\0 to \\1\\z\\0?";
  t.Text(slot::kAreYouSure) = "Are you sure?\\0";

  list(slot::kLoadRevision, "\\S \\1Loss Cost Multiplier Revision\\0 to Load", &a.loadChoice,
       &lists.diskRevisions, PROMPT_CHOICE);
  // Shares its list and its answer variable with kTerritoryChoice below, so an answer to either
  // prompt replaces the other's. Only this one allows several picks, and it offers no default.
  list(slot::kSelectTerritories, "Select \\1\\c Territories\\0 to \\1Update\\0", &a.territoryChoice,
       &lists.territories, PROMPT_CHOICE, PF_NO_DEFAULT | PF_MULTI_SELECT);
  list(slot::kTerritoryChoice, "\\S \\1\\c Territory\\0 to \\1\\x\\0", &a.territoryChoice,
       &lists.territories, PROMPT_CHOICE);
  list(slot::kStateChoice, "\\S \\1State", &a.stateChoice, &lists.states, PROMPT_CHOICE);
  list(slot::kCompanyChoice, "\\S \\1Company", &a.companyNumber, &lists.companies, PROMPT_CHOICE);
  list(slot::kRevisionChoice, "\\S \\1Effective Date\\0 for \\1\\c\\0", &a.revisionChoice,
       &lists.revisions, PROMPT_CHOICE);
  t.SetSlot(slot::kTerritoryNumber, "\\E \\y \\N", &a.territoryText, nullptr, 0, nullptr,
            PROMPT_TEXT, 0);
  t.SetSlot(slot::kCellNumber, "\\.", &a.cellNumber, nullptr, 0, nullptr, PROMPT_CHOICE,
            PF_NO_DEFAULT);
  // The one float among the answers. The flag asks for a range, but no limits are passed here.
  t.SetSlot(slot::kFactorValue, "\\E \\1\\f\\.", &a.factorValue, nullptr, 0, nullptr, PROMPT_NUMBER,
            PF_RANGE);
  // Text and count start out empty even if premiumChoices already holds entries, unlike the slots
  // set through the list helper, which take the size of their list.
  t.SetSlot(slot::kPremiumQuestion, "", &a.premiumAnswer, &lists.premiumChoices, 0, nullptr,
            PROMPT_CHOICE, 0);
  // No slot number in kPlainSlots is also set above, so this loop overwrites nothing. A slot that
  // gains an answer or a list has to leave the array, or this last step would clear it again.
  for (const SlotText& s : kPlainSlots) {
    t.SetSlot(s.slot, std::string(s.text), {}, nullptr, 0, nullptr, s.type, s.flags);
  }
}

}  // namespace zq::multipliers
