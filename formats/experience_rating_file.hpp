// The experience-rating file: random access, 38-byte records. Experience
// revisions deliver it one generation at a time (ECWVUXnn.REV, nn the
// two-digit generation); the loader keeps the cumulative base file
// (ECWVUX00.REV) into which each newer generation is merged, sorted and
// given its state index. Offsets from 0; the positions are the offices'
// files and must not change.
//
// Records 1-3, the state index:
//   offset width  field
//        0     2  two blanks
//        2    36  36 bytes of the 108-byte index: record 1 index bytes
//                 0-35, record 2 bytes 36-71, record 3 bytes 72-107
//
// The 108-byte index: entry i (offset 2i) is a 16-bit little-endian
// record number (unsigned), the first record of state i of
// ExperienceStateTable, 0 when the state has none. Entry 53 takes "CW" and every state not in the
// table.
//
// Records 4 onward:
//   offset width  field
//        0     2  state code (ExperienceStateTable)
//        0     4  first part of the record key
//        4     8  data kept from the record's first appearance
//       12    26  data a newer generation replaces
//       18    10  second part of the record key (inside the replaced data)
//
// After a sort, records 4 on are ordered by offsets 0-9. A record whose
// first two bytes are blanks is dropped by the next sort. The data fields
// are opaque to the system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/coding.hpp"
#include "formats/record_fields.hpp"

namespace zq::formats {

// Program data: the states of the experience index, 0 to 53.
inline constexpr std::array<std::string_view, 54> kExperienceStateTable = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL",
    "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE",
    "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "PR", "RI", "SC",
    "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "HO", "CW"};
// The index entry of a state: its place among entries 0 to 52, else 53
// ("CW" and any state not in the table).
int ExperienceStateTableIndex(std::string_view stateCode);

struct ExperienceRecord {
  static constexpr std::size_t kSize = 38;
  static constexpr std::size_t kKeyWidth = 4;  // first part of the key, from offset 0
  static constexpr std::size_t kKeptOffset = 4;
  static constexpr std::size_t kReplacedOffset = 12;
  static constexpr std::size_t kReplacedWidth = 26;
  static constexpr std::size_t kSecondKeyOffset = 18;
  static constexpr std::size_t kSecondKeyWidth = 10;
  static constexpr std::size_t kSortKeyWidth = 10;  // the sort's key, from offset 0
  static_assert(kKeyWidth + 8 + kReplacedWidth == kSize);
  static_assert(kSecondKeyOffset + kSecondKeyWidth <= kSize);

  // True when the record's first two bytes are blanks: dropped by a sort.
  static bool IsDropped(const std::uint8_t* record) { return record[0] == ' ' && record[1] == ' '; }
  // The 14 bytes that identify a record across generations: offsets 0-3
  // and 18-27.
  static std::string MatchKey(const std::uint8_t* record);
};

struct ExperienceStateIndex {
  static constexpr std::size_t kEntries = 54;
  static constexpr std::size_t kIndexBytes = 108;
  static constexpr std::size_t kRecords = 3;
  static constexpr std::size_t kBytesPerRecord = 36;
  static_assert(kEntries * 2 == kIndexBytes && kRecords * kBytesPerRecord == kIndexBytes);
  static_assert(2 + kBytesPerRecord == ExperienceRecord::kSize);
  // The first data record.
  static constexpr std::int64_t kFirstDataRecord = kRecords + 1;

  // Record numbers, 0 for a state without records. Stored as 16 bits.
  CheckedArray<std::uint16_t, kEntries> firstRecord;

  // From the file's first three records (114 bytes); DosError 62 unless
  // exactly that many. Bytes 1-2 of each record are not checked.
  static ExperienceStateIndex Decode(Bytes records);
  // Records 1-3: two blanks and their 36 bytes of the index each.
  std::array<std::uint8_t, kRecords * ExperienceRecord::kSize> Encode() const;

  // The index of sorted data records, `records` beginning with record 4:
  // each state's first record number. DosError 6 (overflow) when a first
  // record lies beyond what 16 bits hold.
  static ExperienceStateIndex Build(Bytes records);

  friend bool operator==(const ExperienceStateIndex&, const ExperienceStateIndex&) = default;
};

// File names: a generation file has eight characters, a dot and "REV";
// characters 7-8 are its generation. The base has "00" there.
inline constexpr std::string_view kExperienceSortName = "ECWVUX00.TMP";
bool IsExperienceFileName(std::string_view name);
// The base file's name of a generation's name (characters 7-8 "00").
std::string ExperienceBaseName(std::string_view generationName);
// True for the base itself ("00" in characters 7-8).
bool IsExperienceBaseName(std::string_view name);

}  // namespace zq::formats
