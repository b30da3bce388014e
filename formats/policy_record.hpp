// What every record of the policy work file shares: 640 bytes, typed by the
// 16-bit word at bytes 1-2, byte 640 a marker byte, blanks where no field
// lies. The layouts of each type are in policy_header_record.hpp,
// coverage_line_record.hpp and policy_package_records.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/coding.hpp"
#include "formats/power_of_two.hpp"

namespace zq::formats {

// The record length of the policy work file; it must not change.
inline constexpr std::size_t kPolicyRecordSize = 640;
// Byte 640 (offset 639) is the record marker.
inline constexpr std::size_t kRecordMarkerOffset = 639;

using PolicyRecordBuffer = std::array<std::uint8_t, kPolicyRecordSize>;

// The type word of a record. The values are stored on disk and must not
// change.
enum class PolicyRecordType : std::int16_t {
  kFreedSlot = 0,
  kHeader = 7000,
  kCoverageLine0 = 7101,
  kCoverageLine1 = 7201,
  kCoverageLine2 = 7301,
  kSecondaryLine0 = 7102,
  kSecondaryLine1 = 7202,
  kSecondaryLine2 = 7302,
  kPackage = 7700,
  kManualLines = 7800,
  kMemo = 7900,
};

inline std::int16_t RecordTypeWord(const std::uint8_t* record) { return DecodeInt16(record); }

inline bool IsCoverageLineType(std::int16_t type) {
  return type == 7101 || type == 7201 || type == 7301;
}
inline bool IsSecondaryLineType(std::int16_t type) {
  return type == 7102 || type == 7202 || type == 7302;
}

// Bytes that no field covers are kept as they were read; a record made in
// memory has blanks there, as the pass builds every record in a blank buffer.
template <std::size_t N>
using CarriedBytes = std::array<std::uint8_t, N>;

inline PolicyRecordBuffer BlankPolicyRecord() { return BlankBytes<kPolicyRecordSize>(); }

template <std::size_t N>
void EncodeCarried(std::uint8_t* dst, const CarriedBytes<N>& bytes) {
  std::copy(bytes.begin(), bytes.end(), dst);
}

template <std::size_t N>
CarriedBytes<N> DecodeCarried(const std::uint8_t* src) {
  CarriedBytes<N> bytes;
  std::copy_n(src, N, bytes.begin());
  return bytes;
}

// A `bitint` field: n stored as PowerOfTwo(n) (error 6 when it cannot be).
inline void EncodeBitInt(std::uint8_t* dst, std::int16_t n) { EncodeInt16(dst, PowerOfTwo(n)); }

// Reads a `bitint` field through BitNumber. A stored word that no
// PowerOfTwo wrote would be rewritten as a different value, so it is error 6
// before anything is written back.
std::int16_t DecodeBitInt(const std::uint8_t* src, const char* field);

// A freed slot: a blank record with type word 0 (the pass's ClearWorkRecord).
PolicyRecordBuffer ClearWorkRecord();

}  // namespace zq::formats
