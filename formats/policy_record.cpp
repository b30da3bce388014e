/*
 * Decodes numbers stored as powers of two, refusing other words, and builds the record that marks
 * a freed slot.
 */
#include "formats/policy_record.hpp"

#include "platform/dos_error.hpp"

namespace zq::formats {

std::int16_t DecodeBitInt(const std::uint8_t* src, const char* field) {
  const std::int16_t stored = DecodeInt16(src);
  // A stored 8 passes and gives 3; a stored 6 is refused.
  if (!IsStoredPowerOfTwo(stored)) {
    throw platform::DosError(platform::dos_error::kOverflow,
                             std::string("Overflow: ") + field + " holds " +
                                 std::to_string(stored) + ", which is not a power of two");
  }
  return BitNumber(stored);
}

PolicyRecordBuffer ClearWorkRecord() {
  PolicyRecordBuffer record = BlankPolicyRecord();
  // Needed because two blanks would read as type 8224, not 0.
  EncodeInt16(record.data(), static_cast<std::int16_t>(PolicyRecordType::kFreedSlot));
  return record;
}

}  // namespace zq::formats
