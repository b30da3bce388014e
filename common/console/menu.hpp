// Menus and choice lists. A menu is a prompt slot with a choice list; its
// record comes from program data in one of two forms: positioned (each item
// and the answer field at a screen position RRCC) or automatic (columns that
// fit below the prompt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console/prompt_table.hpp"
#include "common/console/prompt_text.hpp"

namespace zq::common {

struct MenuRecord {
  std::string promptText;
  std::vector<std::string> itemTexts;
  // Positioned form: N item positions and the answer field's, each
  // row x 100 + column, 0 = where the previous output ended (for the answer
  // field: below the list). Empty in the automatic form.
  std::vector<std::int16_t> positions;

  static MenuRecord Positioned(std::string promptText,
                               std::vector<std::pair<std::int16_t, std::string>> items,
                               std::int16_t answerPosition);
  static MenuRecord Automatic(std::string promptText, std::vector<std::string> items);

  // Reads a record from program data items from `next` on: the count, the
  // prompt text, then per item its position (positioned form) and its text,
  // and last the answer position (positioned form). False, with `next`
  // left, when the items run out or a count or position is not a whole
  // number (a count below 0 or above 32767 included).
  static bool Read(std::span<const std::string_view> items, std::size_t& next, bool positioned,
                   MenuRecord& menu);

  bool IsPositioned() const { return !positions.empty(); }
  std::int16_t ItemCount() const { return static_cast<std::int16_t>(itemTexts.size()); }
};

// Puts the menu into slot s: its text, N into PT(s, 2), its items into
// PT(s, 1) and, positioned, its positions into PT(s, 3). The answer
// variable, type and flags of the slot are the program's.
void InstallMenu(PromptTable& table, int slot, const MenuRecord& menu);

// value OR 2^bit for bits 0 to 15; another bit leaves the value.
std::int16_t FnDriverSetBit(std::int16_t value, int bit);
// -1 when the bit is set in the word, else 0.
std::int16_t FnDriverTestBit(std::int16_t word, int bit);

// Shows the choice list of slot s below its prompt: numbered items, the
// current choice in C(3), "* " marks for the selected items of a
// multi-select list. `answerRow` enters as the row after the prompt and
// hints; on return it and output.margin give the answer field.
void ShowChoiceList(const PromptContext& context, const PromptTable& table, int slot, float current,
                    std::int16_t selectionMask, int& answerRow, PromptOutput& output);

}  // namespace zq::common
