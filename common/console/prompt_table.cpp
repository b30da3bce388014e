/*
 * Stores prompt slots together with the lists and variables they refer to. The Refer and Keep
 * methods turn a target into a 16-bit id for a PT column, and Variable, Item and Position turn the
 * id back into the target. An id is the index in its store plus 1, and entries are added but not
 * removed, so an id stays good. Referred targets are held by address and must outlive their use;
 * kept lists are owned by the table and its copies.
 */
#include "common/console/prompt_table.hpp"

#include <algorithm>

#include "platform/dos_error.hpp"

namespace zq::common {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

[[noreturn]] void OutOfRange(const char* what, long long index) {
  throw DosError(dos_error::kSubscriptOutOfRange,
                 std::string("prompt table ") + what + " " + std::to_string(index));
}

// Reference ids are 16-bit table entries; id 0 means none.
template <typename T>
std::int16_t NextId(const std::vector<T>& store) {
  // 32767 is the largest id: with 32766 entries the next one still fits, with 32767 it would
  // overflow 16 bits.
  if (store.size() >= 32767) OutOfRange("references", static_cast<long long>(store.size()));
  return static_cast<std::int16_t>(store.size() + 1);
}

}  // namespace

// A negative count gives an empty table. Both vectors get the same size, so SlotCount guards
// either, and the columns start as 0: a new slot refers to nothing.
PromptTable::PromptTable(int slotCount)
    : texts_(static_cast<std::size_t>(std::max(slotCount, 0))),
      columns_(static_cast<std::size_t>(std::max(slotCount, 0))) {}

std::string& PromptTable::Text(int slot) {
  if (slot < 0 || slot >= SlotCount()) OutOfRange("slot", slot);
  return texts_[slot];
}

const std::string& PromptTable::Text(int slot) const {
  if (slot < 0 || slot >= SlotCount()) OutOfRange("slot", slot);
  return texts_[slot];
}

std::int16_t& PromptTable::PT(int slot, int column) {
  if (slot < 0 || slot >= SlotCount()) OutOfRange("slot", slot);
  if (column < 0 || column > 5) OutOfRange("column", column);
  return columns_[slot][column];
}

std::int16_t PromptTable::PT(int slot, int column) const {
  if (slot < 0 || slot >= SlotCount()) OutOfRange("slot", slot);
  if (column < 0 || column > 5) OutOfRange("column", column);
  return columns_[slot][column];
}

void PromptTable::SetSlot(int slot, std::string text, AnswerVariable answer,
                          const std::vector<std::string>* items, std::int16_t count,
                          const std::vector<std::int16_t>* positions, std::int16_t type,
                          std::int16_t flags) {
  // Checks the slot first, so a bad one throws before any reference is added. The count is stored
  // without comparing it to the list; Item throws when asked beyond the end.
  Text(slot) = std::move(text);
  PT(slot, PT_ANSWER) = ReferVariable(answer);
  PT(slot, PT_CHOICES) = items != nullptr ? ReferItems(*items) : 0;
  PT(slot, PT_COUNT) = count;
  PT(slot, PT_POSITIONS) = positions != nullptr ? ReferPositions(*positions) : 0;
  PT(slot, PT_TYPE) = type;
  PT(slot, PT_FLAGS) = flags;
}

std::int16_t PromptTable::ReferVariable(AnswerVariable variable) {
  if (std::holds_alternative<std::monostate>(variable)) return 0;
  for (std::size_t i = 0; i < variables_.size(); ++i) {
    if (variables_[i] == variable) return static_cast<std::int16_t>(i + 1);
  }
  const std::int16_t id = NextId(variables_);
  variables_.push_back(variable);
  return id;
}

std::int16_t PromptTable::ReferItems(const std::vector<std::string>& items, std::size_t first) {
  for (std::size_t i = 0; i < itemLists_.size(); ++i) {
    // Address and start index identify a list, not its contents: equal lists at two addresses get
    // two ids, and so does one list with two starts.
    if (itemLists_[i].list == &items && itemLists_[i].first == first) {
      return static_cast<std::int16_t>(i + 1);
    }
  }
  const std::int16_t id = NextId(itemLists_);
  itemLists_.push_back({&items, first});
  return id;
}

std::int16_t PromptTable::ReferPositions(const std::vector<std::int16_t>& positions,
                                         std::size_t first) {
  for (std::size_t i = 0; i < positionLists_.size(); ++i) {
    if (positionLists_[i].list == &positions && positionLists_[i].first == first) {
      return static_cast<std::int16_t>(i + 1);
    }
  }
  const std::int16_t id = NextId(positionLists_);
  positionLists_.push_back({&positions, first});
  return id;
}

std::int16_t PromptTable::KeepItems(std::vector<std::string> items) {
  // The copy has its own allocation, so the address taken next stays valid when keptItems_ grows
  // or the table is copied. Keeping equal items again gives a new id.
  keptItems_.push_back(std::make_shared<const std::vector<std::string>>(std::move(items)));
  return ReferItems(*keptItems_.back());
}

std::int16_t PromptTable::KeepPositions(std::vector<std::int16_t> positions) {
  keptPositions_.push_back(std::make_shared<const std::vector<std::int16_t>>(std::move(positions)));
  return ReferPositions(*keptPositions_.back());
}

const AnswerVariable& PromptTable::Variable(std::int16_t reference) const {
  static const AnswerVariable kNone;
  // Id 0 is accepted here and yields the empty variant; Item and Position throw for it.
  if (reference == 0) return kNone;
  if (reference < 0 || reference > static_cast<int>(variables_.size())) {
    OutOfRange("answer reference", reference);
  }
  return variables_[reference - 1];
}

const std::string& PromptTable::Item(std::int16_t reference, int i) const {
  if (reference < 1 || reference > static_cast<int>(itemLists_.size())) {
    OutOfRange("item reference", reference);
  }
  const ListReference<std::string>& ref = itemLists_[reference - 1];
  const std::size_t index = ref.first + static_cast<std::size_t>(i - 1);
  // The index alone is not enough: with first = 4, i = 0 gives index 3, an entry before the slot's
  // own first item.
  if (i < 1 || index >= ref.list->size()) OutOfRange("item", i);
  return (*ref.list)[index];
}

std::int16_t PromptTable::Position(std::int16_t reference, int k) const {
  if (reference < 1 || reference > static_cast<int>(positionLists_.size())) {
    OutOfRange("position reference", reference);
  }
  const ListReference<std::int16_t>& ref = positionLists_[reference - 1];
  // One past the items is the answer field: in a menu of 3 items, k = 4 reaches index first + 3.
  const std::size_t index = ref.first + static_cast<std::size_t>(k - 1);
  if (k < 1 || index >= ref.list->size()) OutOfRange("position", k);
  return (*ref.list)[index];
}

}  // namespace zq::common
