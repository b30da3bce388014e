// The prompt and field table of the General Liability quote screens: up to
// 158 slots, each a prompt text in the escape language with six integers
// (answer field, choice list, count, positions, type, flags). The pass only
// builds it (BuildPromptTable, step 18) and hands it on in RaterSharedBlock;
// the program it chains to shows the screens.
//
// The references of columns 0 and 1 are member ids of the shared block
// (PromptMember, PromptList), so the table means the same on both sides of
// the chain. The ids are stored in the handed-over block and must not change.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/prompt_table.hpp"
#include "glrate/build_settings.hpp"

namespace zq::glrate {

struct RaterSharedBlock;
class ProgramDataReader;

// Answer fields (column 0). Stored in the block: never renumber.
enum PromptMember : std::int16_t {
  kMemberNone = 0,
  kMemberLimitFactorValue0 = 1,  // limitFactorValues(0), also classKey in a lookup
  kMemberLimitFactorValue1 = 2,
  kMemberLimitFactorValue2 = 3,
  kMemberLimitFactorValue3 = 4,
  kMemberLimitFactorValue4 = 5,
  kMemberLimitFactorValue5 = 6,
  kMemberMemoText = 7,
  kMemberHeaderReal27 = 8,  // the final premium modifier
  kMemberHeaderInt21 = 9,   // policyType
  kMemberHeaderInt22 = 10,
  kMemberHeaderInt23 = 11,
  kMemberHeaderInt30 = 12,
  kMemberHeaderInt40 = 13,  // surchargeAnswer
  kMemberHeaderInt41 = 14,
  kMemberPackageRow0 = 15,  // package rows 0, 3, 6, 9, column 0
  kMemberPackageRow3 = 16,
  kMemberPackageRow6 = 17,
  kMemberPackageRow9 = 18,
  kMemberLouisianaAnswer = 19,
};

// Choice lists (column 1). Stored in the block: never renumber.
enum PromptList : std::int16_t {
  kListNone = 0,
  kListSublineNames = 1,
  kListExposureBases = 2,
  kListPrintOptions = 3,
  kListPrintoutTypes = 4,
  kListPolicyMenu = 5,
  kListSublineMenu = 6,
  kListCodeMenu = 7,
  kListRatingKinds = 8,
  kListRoundingBases = 9,
  kListTables123 = 10,
  kListTablesABC = 11,
  kListPolicyTypes = 12,
  kListMaturityYears = 13,
  kListExclusions = 14,
  kListTransitionYears = 15,
  kListYesNo = 16,
  kListLimitsProcedures = 17,
  kListTerritories = 18,
  kListPremiumBases = 19,
  kListDeductibleKinds = 20,
  kListDeductibleTypes = 21,
  kListCodeTypes = 22,
  kListPackageGroups = 23,
};

// The choice lists the slots offer, as the block carries them.
struct PromptLists {
  std::array<std::string, 3> sublineNames{};
  std::array<std::string, 7> exposureBases{};
  std::array<std::string, 5> printOptions{};
  std::array<std::string, 4> printoutTypes{};
  std::array<std::string, 13> policyMenu{};  // 12 items, 13 in GLRA2 and GLRA3
  std::array<std::string, 8> sublineMenu{};
  std::array<std::string, 16> codeMenu{};  // 16 items in New York, 15 elsewhere
  std::array<std::string, 2> ratingKinds{};
  std::array<std::string, 8> roundingBases{};
  std::array<std::string, 3> tables123{};
  std::array<std::string, 3> tablesABC{};
  std::array<std::string, 2> policyTypes{};
  std::array<std::string, 5> maturityYears{};
  std::array<std::string, 9> exclusions{};
  std::array<std::string, 5> transitionYears{};
  std::array<std::string, 2> limitsProcedures{};
  std::array<std::string, 17> premiumBases{};
  std::array<std::uint8_t, 17> premiumBaseUnits{};  // one letter each
  std::array<std::string, 4> deductibleKinds{};
  std::array<std::string, 2> deductibleTypes{};
  std::array<std::string, 3> codeTypes{};
  std::array<std::string, 30> packageGroups{};  // set by the chained program

  friend bool operator==(const PromptLists&, const PromptLists&) = default;
};

struct PromptFieldTable {
  // Columns of a slot, as the screen driver reads them.
  using Columns = std::array<std::int16_t, 6>;
  // The slots the build dimensions: 156, or 158 in GLRA2, GLRA4, GLRA5, GLRA9.
  std::int16_t slotCount = 0;
  std::array<std::string, kMaxPromptSlots> texts{};
  std::array<Columns, kMaxPromptSlots> columns{};

  // Text(s) and PT(s, column) within slotCount; DosError 9 outside.
  const std::string& Text(int slot) const;
  std::int16_t PT(int slot, int column) const;

  friend bool operator==(const PromptFieldTable&, const PromptFieldTable&) = default;
};

// A slot of the constant part of the table. Only the entries a slot gives
// are written: an answer field, a choice list or a count it does not name,
// and every position list, keep the value the block holds (a chained
// program may have set them). Type and flags are written for every slot of
// the table's list (0 where it names none); a slot outside the list that
// only gets a type keeps the block's flags unless it names some.
struct PromptSlotDef {
  std::int16_t slot = 0;
  // Whether the slot's text is written; a slot that only gets a type (or a
  // text the chained program sets) keeps the text the block holds.
  bool writesText = true;
  std::string_view text;
  std::int16_t answer = kMemberNone;
  std::int16_t choices = kListNone;
  std::int16_t count = 0;
  std::int16_t type = common::PROMPT_CHOICE;
  std::int16_t flags = 0;
  // A slot of the table's list: its type and flags are written even as 0.
  bool listed = true;
};

// The reference (New York) slots of the table, in slot order. Slots whose
// text or count is made while the table is built (27, 60, 74, 75, 83, 90,
// 150) and the state slots (148, 154, 155) are completed by BuildPromptTable.
std::span<const PromptSlotDef> ReferencePromptSlots();

// The text with every dictionary escape \A to \T and \a to \z replaced by
// its word (GLRA2's form); the placeholders \U to \Z and every other escape
// stay. `dictionary` holds words 1-52 at [1]..[52].
std::string WriteOutDictionaryWords(std::string_view text,
                                    std::span<const std::string, 53> dictionary);

// Step 18: reads program data items 462-553 into the choice lists, sets the
// lists made by code, and writes the slots of the build's table into
// block.promptTable. Entries the table does not write keep the block's.
void BuildPromptTable(ProgramDataReader& data, const BuildSettings& settings,
                      RaterSharedBlock& block);

// What a receiving program needs to show a slot: the texts of a list id and
// the variable of a member id, both inside the block. DosError 9 for an id
// that names nothing.
std::span<const std::string> PromptListItems(const RaterSharedBlock& block, std::int16_t list);
common::AnswerVariable PromptAnswerVariable(RaterSharedBlock& block, std::int16_t member);

// The screen driver's table for the block: the same slots, with the
// references made through PromptListItems and PromptAnswerVariable. The
// table refers to the block, which must outlive it.
common::PromptTable MakeScreenPromptTable(RaterSharedBlock& block);

}  // namespace zq::glrate
