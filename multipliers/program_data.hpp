// The program data of the multiplier program: menus, dictionary words, the
// prompt table's texts and kinds, the default minimum premiums and the
// screen positions of the territory marks. Read once at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/console/prompt_table.hpp"
#include "common/console/prompt_text.hpp"

namespace zq::multipliers {

// The prompt table's size: slots 0 to 107.
inline constexpr int kPromptSlots = 108;

// Slots the program asks by number.
namespace slot {
inline constexpr int kMainMenu = 1;
inline constexpr int kEditMenu = 2;
inline constexpr int kFleetMenu = 3;
inline constexpr int kAllowDisplay = 4;
inline constexpr int kLoadRevision = 5;
inline constexpr int kEditTerritories = 6;
inline constexpr int kSelectTerritories = 8;
inline constexpr int kNoTerritories = 9;
inline constexpr int kTerritoryChoice = 10;
inline constexpr int kTerritoryExists = 11;
inline constexpr int kInvalidDate = 28;
inline constexpr int kTerritoryNumber = 31;
inline constexpr int kEffectiveDate = 35;
inline constexpr int kTerritoryEntry = 39;
inline constexpr int kLineMenu = 40;
inline constexpr int kStateChoice = 41;
inline constexpr int kNoneDefined = 47;
inline constexpr int kChangeLineDate = 51;
inline constexpr int kPremiumQuestion = 52;
inline constexpr int kCompanyChoice = 55;
inline constexpr int kRevisionChoice = 56;
inline constexpr int kFactorTable = 58;
inline constexpr int kPrintMenu = 60;
inline constexpr int kCellNumber = 65;
inline constexpr int kFactorValue = 66;
inline constexpr int kPressReturn = 67;
inline constexpr int kAreYouSure = 69;
inline constexpr int kIfNone = 70;
inline constexpr int kWhenDone = 71;
inline constexpr int kDiskFull = 72;
inline constexpr int kEmpty = 73;
inline constexpr int kWhenDoneAtTop = 74;
inline constexpr int kReturnToCancel = 75;
inline constexpr int kTerritoryListHint = 76;
inline constexpr int kNextPage = 77;
inline constexpr int kListContents = 78;
inline constexpr int kNoRevisionsOnDrive = 87;
inline constexpr int kNoQuestions = 93;
inline constexpr int kDiskFullSort = 106;
inline constexpr int kF3NextPage = 107;
}  // namespace slot

// The answers the prompts store into; the program keeps one set.
struct MultMgrAnswers {
  std::int16_t mainChoice = 0;
  std::int16_t editChoice = 0;
  std::int16_t fleetChoice = 0;
  std::int16_t displayFlag = 1;
  std::int16_t loadChoice = 0;
  std::int16_t territoryAction = 0;
  std::int16_t territoryChoice = 0;
  std::int16_t lineChoice = 0;  // zero-based
  std::int16_t stateChoice = 0;
  std::int16_t companyNumber = 0;
  std::int16_t revisionChoice = 0;
  std::int16_t printChoice = 0;
  std::int16_t cellNumber = 0;
  std::int16_t premiumAnswer = 0;
  float factorValue = 0.0f;
  std::string territoryText;
};

// The lists the prompts offer that the program fills at run time.
struct MultMgrLists {
  std::vector<std::string> states;
  std::vector<std::string> companies;
  std::vector<std::string> revisions;
  std::vector<std::string> territories;
  std::vector<std::string> diskRevisions;
  std::vector<std::string> premiumChoices;
};

// The line-of-business menu (slot 40) in order: line choice 0 to 9.
inline constexpr std::array<std::string_view, 10> kLineTexts = {
    "Property", "Time Element",      "Builders' Risk",  "Inland Marine",         "Crime",
    "Glass",    "General Liability", "Commercial Auto", "Workers' Compensation", "Garage"};
inline constexpr std::array<std::string_view, 3> kFleetTexts = {"Fleet", "Non-Fleet",
                                                                "Both Fleet and Non-Fleet"};
inline constexpr std::array<std::string_view, 3> kPrintOptionTexts = {
    "Print to Screen", "Print to Printer", "Delay Printout"};

// The 65 minimum premiums of a new revision.
inline constexpr std::array<std::int16_t, 65> kMinimumPremiumDefaults = {
    50, 25,  20,  10, 10,  5,   10,  5,  18, 10, 20, 20, 18, 10, 18, 10, 10, 5, 10, 5, 18, 10,
    75, 100, 150, 75, 150, 200, 100, 50, 50, 0,  0,  0,  0,  0,  0,  0,  0,  0, 0,  0, 0,  0,
    0,  0,   0,   0,  0,   0,   0,   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0,  0, 0};

// Where the mark of territory n (1 to 100) of the selection screen stands:
// 0 for 1 to 15, whose marks sit one column left of the entry.
struct MarkPosition {
  std::int16_t row = 0;
  std::int16_t column = 0;
};
MarkPosition TerritoryMarkPosition(int n);

// The dictionary as the program fills it: \A to \Z and \a to \z.
common::PromptDictionary MultMgrDictionary();

// Fills every slot of the prompt table: texts, kinds, flags, menus and the
// references to the answers and lists the program keeps.
void BuildMultMgrPromptTable(common::PromptTable& table, MultMgrAnswers& answers,
                             MultMgrLists& lists);

}  // namespace zq::multipliers
