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

#include "common/console/prompt_table.hpp"
#include "glrate/build_settings.hpp"
#include "glrate/prompt_field_types.hpp"

namespace zq::glrate {

struct RaterSharedBlock;
class ProgramDataReader;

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
