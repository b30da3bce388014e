// The prompt table: every question a program asks, described once as a slot
// of a text in the prompt escape language and six integers PT(s, 0) to
// PT(s, 5): answer variable, choice list, count, position list, type and
// flags. The references in columns 0, 1 and 3 are ids of the table's own
// reference store (0 = none), so that a table can be copied and handed on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zq::common {

// PT(s, 4): the kind of answer.
inline constexpr std::int16_t PROMPT_CHOICE = 0;             // choice number stored as is
inline constexpr std::int16_t PROMPT_CHOICE_ZERO_BASED = 1;  // choice number stored minus 1
inline constexpr std::int16_t PROMPT_NUMBER = 2;             // stored as a single
inline constexpr std::int16_t PROMPT_TEXT = 3;
inline constexpr std::int16_t PROMPT_DISPLAY = 4;  // show only
inline constexpr std::int16_t PROMPT_MESSAGE = 5;  // show and wait for one key

// PT(s, 5): flag bits.
inline constexpr std::int16_t PF_RANGE = 1;         // check against minimum and maximum
inline constexpr std::int16_t PF_NO_INPUT = 2;      // show the value, take no input
inline constexpr std::int16_t PF_NO_DEFAULT = 4;    // neither show nor use the value
inline constexpr std::int16_t PF_MULTI_SELECT = 8;  // mark the selected items

// The columns of a slot.
inline constexpr int PT_ANSWER = 0;
inline constexpr int PT_CHOICES = 1;
inline constexpr int PT_COUNT = 2;
inline constexpr int PT_POSITIONS = 3;
inline constexpr int PT_TYPE = 4;
inline constexpr int PT_FLAGS = 5;

// The variable that holds a slot's current value and receives its answer:
// a 16-bit integer for choices, a single for numbers, a text for texts.
using AnswerVariable = std::variant<std::monostate, std::int16_t*, float*, std::string*>;

class PromptTable {
 public:
  explicit PromptTable(int slotCount);

  int SlotCount() const { return static_cast<int>(texts_.size()); }

  // Text(s) and PT(s, column); DosError 9 outside the table.
  std::string& Text(int slot);
  const std::string& Text(int slot) const;
  std::int16_t& PT(int slot, int column);
  std::int16_t PT(int slot, int column) const;

  // Fills slot s. `items` and `positions` are referred to, not copied: the
  // program keeps them (lists built at run time change in place). A
  // position list holds the N item positions and, last, the answer field's.
  void SetSlot(int slot, std::string text, AnswerVariable answer,
               const std::vector<std::string>* items, std::int16_t count,
               const std::vector<std::int16_t>* positions, std::int16_t type, std::int16_t flags);

  // Reference ids for the columns 0, 1 and 3. The same target gives the
  // same id. `first` is the index of the slot's first item or position.
  std::int16_t ReferVariable(AnswerVariable variable);
  std::int16_t ReferItems(const std::vector<std::string>& items, std::size_t first = 0);
  std::int16_t ReferPositions(const std::vector<std::int16_t>& positions, std::size_t first = 0);
  // The same for lists the table keeps a copy of (menus read at start-up).
  std::int16_t KeepItems(std::vector<std::string> items);
  std::int16_t KeepPositions(std::vector<std::int16_t> positions);

  // What a reference reaches; DosError 9 for an unknown id or an index
  // beyond the list. Items and positions count from 1.
  const AnswerVariable& Variable(std::int16_t reference) const;
  const std::string& Item(std::int16_t reference, int i) const;
  std::int16_t Position(std::int16_t reference, int k) const;

 private:
  template <typename T>
  struct ListReference {
    const std::vector<T>* list = nullptr;
    std::size_t first = 0;
  };

  std::vector<std::string> texts_;
  std::vector<std::array<std::int16_t, 6>> columns_;
  std::vector<AnswerVariable> variables_;
  std::vector<ListReference<std::string>> itemLists_;
  std::vector<ListReference<std::int16_t>> positionLists_;
  // Copies of a table share the kept lists, which never change.
  std::vector<std::shared_ptr<const std::vector<std::string>>> keptItems_;
  std::vector<std::shared_ptr<const std::vector<std::int16_t>>> keptPositions_;
};

}  // namespace zq::common
