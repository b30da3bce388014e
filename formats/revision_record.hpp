// Revision records: the ID and CID files of a revision disk and the revision
// list ZQREV (data drive), random-access files of 256-byte records.
//
// RevisionRecord (ID and CID records, ZQREV records 2 onward; offsets from
// 0, int16 little-endian signed, texts blank-padded). These positions are
// the installed offices' files and must not change.
//
//   offset width  field
//        0     2  stateCode; in ZQREV a blank first byte marks a free slot
//        2     2  programCode, int16 (7 General Liability)
//        4     6  revisionId
//       10    36  description
//       46   192  fileList: 16 names of 12 characters, name k at 46 + 12(k-1)
//      238    18  not read by the system (carried)
//
// RevisionListHeader (ZQREV record 1):
//
//   offset width  field
//        0     2  two blanks (marks the header)
//        2     2  sortedFlag: int16 -1 when sorted; two blanks once an entry changed
//        4     2  lastRecord, int16: the last record of the sorted list
//        6    10  reserved (written as zeros, carried)
//       16   240  stateIndexTable: 120 x int16, entry i the first record of
//                 state i of RevisionStateTable (60 a state not in it)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/coding.hpp"
#include "formats/record_fields.hpp"

namespace zq::formats {

// Program data: the states of the revision list, index 0..59 (0-51 the
// states, 52 countrywide, 53-58 regional codes, 59 the countrywide code of
// archive names).
inline constexpr std::array<std::string_view, 60> kRevisionStateTable = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN",
    "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH",
    "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD", "TN", "TX",
    "UT", "VT", "VA", "WA", "WV", "WI", "WY", "CW", "R1", "R2", "R3", "R4", "R5", "R6", "++"};
// Index of a state in the table (first match); 60 when it is not there.
int RevisionStateIndex(std::string_view stateCode);

inline constexpr std::int16_t kGeneralLiabilityProgramCode = 7;

// The state of a disk (ID or CID) record as the revision list stores and
// matches it: two blanks, countrywide on a disk, become "CW".
std::string ListStateCode(std::string_view diskState);

struct RevisionRecord {
  static constexpr std::size_t kRecordSize = 256;
  static constexpr std::size_t kFileNameCount = 16;
  static constexpr std::size_t kFileNameWidth = 12;
  static constexpr std::size_t kDescriptionWidth = 36;
  static constexpr std::size_t kRevisionIdWidth = 6;

  std::string stateCode;  // 2 characters as stored
  std::int16_t programCode = 0;
  std::string revisionId;                              // 6 characters as stored
  std::string description;                             // 36 characters as stored
  CheckedArray<std::string, kFileNameCount> fileList;  // index 0 = name 1, 12 characters
  std::array<std::uint8_t, 18> unused{};

  // DosError 62 unless the record is exactly kRecordSize bytes.
  static RevisionRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;

  // Name i = 1..16 as stored, blanks kept (12 characters); DosError 9 outside.
  std::string FileName(int i) const;
  void SetFileName(int i, std::string_view name);
  // A blank first byte: a free slot of ZQREV.
  bool IsFreeSlot() const { return stateCode.empty() || stateCode[0] == ' '; }
  // Bytes 1-10 (state, program code as stored, revision id): the match and sort key.
  std::string MatchKey() const;

  friend bool operator==(const RevisionRecord&, const RevisionRecord&) = default;
};

struct RevisionListHeader {
  static constexpr std::size_t kRecordSize = 256;
  static constexpr std::size_t kStateIndexCount = 120;
  static constexpr std::int16_t kSortedMark = -1;

  std::string marker = "  ";                           // two blanks mark the header
  std::array<std::uint8_t, 2> sortedFlag{0xFF, 0xFF};  // int16 -1, or two blanks
  std::int16_t lastRecord = 1;
  std::array<std::uint8_t, 10> reserved{};
  CheckedArray<std::int16_t, kStateIndexCount> stateIndexTable;

  static RevisionListHeader Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;

  // Sorted only with the two blanks in bytes 1-2 and -1 in bytes 3-4.
  bool IsSorted() const;
  // Writing an entry overwrites the sorted flag with two blanks.
  void MarkUnsorted() { sortedFlag = {' ', ' '}; }
  void MarkSorted();
  // Record number of the first revision of a state; 0 when none.
  std::int16_t FirstRecordOf(std::string_view stateCode) const {
    return stateIndexTable[RevisionStateIndex(stateCode)];
  }

  friend bool operator==(const RevisionListHeader&, const RevisionListHeader&) = default;
};

}  // namespace zq::formats
