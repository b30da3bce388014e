/*
 * Reads one slot of the prompt table, checked against slotCount, the build's own number, so a slot
 * between slotCount and kMaxPromptSlots raises error 9 too.
 */
#include "glrate/prompt_field_types.hpp"

#include "platform/dos_error.hpp"

namespace zq::glrate {

using platform::DosError;
namespace dos_error = platform::dos_error;

const std::string& PromptFieldTable::Text(int slot) const {
  if (slot < 0 || slot >= slotCount) {
    throw DosError(dos_error::kSubscriptOutOfRange, "prompt slot " + std::to_string(slot));
  }
  return texts[static_cast<std::size_t>(slot)];
}

std::int16_t PromptFieldTable::PT(int slot, int column) const {
  // Checked before the casts, which would turn -1 into a huge index.
  if (slot < 0 || slot >= slotCount || column < 0 || column > 5) {
    throw DosError(dos_error::kSubscriptOutOfRange,
                   "prompt slot " + std::to_string(slot) + " column " + std::to_string(column));
  }
  return columns[static_cast<std::size_t>(slot)][static_cast<std::size_t>(column)];
}

}  // namespace zq::glrate
