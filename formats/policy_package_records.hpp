// The optional records of the policy work file, at most one of each: the
// package record (7700), the manually rated coverages (7800) and the memo
// (7900). A record that falls empty becomes a freed slot (type 0).
//
// Package record, 1-based byte positions:
//   1-2     int16            7700
//   3-84    41 x int16       package integers at 3 + 2k
//   85-96   6 x bitint       package statuses at 85 + 2k
//   97-132  6 x text 6       package codes at 97 + 6k
//   133-180 6 x 2 x single   package couples: couple k at 133 + 8k, element j at + 4j
//   181-612 18 x 6 x single  package rows: row r at 181 + 24r, element j at + 4j
//   613-639 carried
//   640     byte             recordMarker
//
// Manually rated coverages:
//   1-2     int16            7800
//   3-522   10 x 52          line m at 3 + 52m: label text 40, reals 0, 1, 2 at + 40, + 44, + 48
//   523-637 carried
//   638-639 bitint           manual sub-status
//   640     byte             recordMarker
//
// Memo:
//   1-2     int16            7900
//   3-242   text 240         memo text
//   243-482 4 x 3 x 5 single memo real (g, j, i) at 243 + 60g + 20j + 4i
//   483-637 carried
//   638-639 bitint           the manual sub-status (the same number as in the 7800 record)
//   640     byte             recordMarker
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/policy_record.hpp"

namespace zq::formats {

// Text widths of the three records.
inline constexpr std::size_t kPackageCodeWidth = 6;
inline constexpr std::size_t kManualLabelWidth = 40;
inline constexpr std::size_t kMemoTextWidth = 240;

struct PolicyStatusRecord {
  static constexpr std::size_t kRecordSize = kPolicyRecordSize;

  std::array<std::int16_t, 41> packageInts{};
  std::array<std::int16_t, 6> packageStatuses{};  // bitint, held as numbers
  std::array<std::string, 6> packageCodes{};      // 6 characters each
  std::array<std::array<float, 2>, 6> packageCouples{};
  std::array<std::array<float, 6>, 18> packageRows{};
  CarriedBytes<27> carriedTail = BlankBytes<27>();
  std::uint8_t recordMarker = ' ';

  friend bool operator==(const PolicyStatusRecord&, const PolicyStatusRecord&) = default;
};

using ManualLineRealRows = std::array<std::array<float, 3>, 10>;

struct ManualLinesRecord {
  static constexpr std::size_t kRecordSize = kPolicyRecordSize;

  std::array<std::string, 10> manualLabels{};  // 40 characters each
  ManualLineRealRows manualReals{};
  std::int16_t manualSubStatus = 0;  // bitint
  CarriedBytes<115> carriedTail = BlankBytes<115>();
  std::uint8_t recordMarker = ' ';

  friend bool operator==(const ManualLinesRecord&, const ManualLinesRecord&) = default;
};

struct MemoRecord {
  static constexpr std::size_t kRecordSize = kPolicyRecordSize;

  std::string memoText;  // its first 240 characters are stored
  // [group g][row j][real i]
  std::array<std::array<std::array<float, 5>, 3>, 4> memoReals{};
  // The copy of the manual sub-status the record was read with; the pass
  // writes the one of the 7800 record here.
  std::int16_t manualSubStatus = 0;
  CarriedBytes<155> carriedTail = BlankBytes<155>();
  std::uint8_t recordMarker = ' ';

  friend bool operator==(const MemoRecord&, const MemoRecord&) = default;
};

// Each pack writes its layout (error 6 for a number that cannot be stored as
// a power of two); each unpack reads it back (error 6 for a stored word that
// is not a power of two, with memory left unchanged).
PolicyRecordBuffer Pack7700Record(const PolicyStatusRecord& record);
void Unpack7700Record(const PolicyRecordBuffer& buffer, PolicyStatusRecord& record);
PolicyRecordBuffer Pack7800Record(const ManualLinesRecord& record);
void Unpack7800Record(const PolicyRecordBuffer& buffer, ManualLinesRecord& record);
PolicyRecordBuffer Pack7900Record(const MemoRecord& record);
void Unpack7900Record(const PolicyRecordBuffer& buffer, MemoRecord& record);

}  // namespace zq::formats
