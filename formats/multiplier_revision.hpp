// A multiplier revision file LOSSCOST\<state><MMDDYY>.L<user><company>: a
// random-access file of 384-byte records, the header in record 1 and one
// territory record per territory and line behind it. Offsets from 0, int16
// little-endian signed, reals IEEE single, texts blank-padded; these
// positions are the installed offices' files and must not change.
//
// MultiplierRevisionHeader (record 1):
//   offset width  field
//        0     2  stateCode (the header is recognised by it)
//        2     2  sortedMark: int16 -1 after a sort, 0 at creation; blanks over
//                 offsets 2-4 once territories were added
//        4     2  int16 1
//        6     2  lastRecord, int16
//        8     4  blanks (carried)
//       12    24  lineFirstRecordTable: int16 at 12 + 2L, the first territory
//                 record of line code L (1..10; 0 none); entries 0 and 11 carried
//       36    60  companyName
//       96     9  naicCodes: 5-character NAIC code and 4-character second code
//      105     2  companyNumber, int16 1..6
//      107    96  lineEffectiveDates: MM/DD/YY of line L at 107 + 8L
//      203     8  effectiveDate MM/DD/YY
//      211     2  allowDisplayFlag, int16 1 Yes 2 No
//      213   130  minimumPremiums: 65 x int16
//      343     2  int16 0 (carried)
//      345    39  blanks (carried)
//
// TerritoryFactorRecord (records 2 onward):
//   offset width  field
//        0     2  lineCode, int16 (7 General Liability)
//        2     3  territory, three digits ("000" entire state)
//        5     2  fleetCode, int16 (line 8: 1 fleet, 2 non-fleet; else 0)
//        7     2  int16 0 (carried)
//        9     2  int16 0 (carried)
//       11     4  blanks (carried)
//       15   364  91 reals: cells 1..90 of the factor grid, then one written 1.0
//      379     2  int16 1 (carried)
//      381     2  int16 0 (carried)
//      383     1  blank (carried)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/coding.hpp"
#include "formats/record_fields.hpp"

namespace zq::formats {

inline constexpr std::int16_t kPropertyLineCode = 1;
inline constexpr std::int16_t kInlandMarineLineCode = 4;
inline constexpr std::int16_t kGeneralLiabilityLineCode = 7;
inline constexpr std::int16_t kCommercialAutoLineCode = 8;
inline constexpr std::int16_t kGarageLineCode = 10;
// Fleet codes of Commercial Auto territory records; stored, must not change.
inline constexpr std::int16_t kFleetCode = 1;
inline constexpr std::int16_t kNonFleetCode = 2;

// The factor grid of a line: 15 rows of 6 columns for General Liability, 18
// rows of 5 for every other line; cell n = (stored row - 1) x columns +
// column. Property keeps its shown row 7 in stored row 12 (shown rows 8-12 in
// stored rows 7-11), Inland Marine its shown row 2 in stored row 8 (shown rows
// 3-8 in stored rows 2-7). These orders are the installed offices' files and
// must not change.
struct FactorGridShape {
  int rows = 18;
  int columns = 5;
};
FactorGridShape FactorGridOf(int lineCode);
// The stored row of the row shown at shownRow; DosError 9 outside the grid.
int StoredFactorRow(int lineCode, int shownRow);
// The cell number 1..90 of the cell shown at (shownRow, column); DosError 9
// outside the grid.
int StoredFactorCell(int lineCode, int shownRow, int column);

struct MultiplierRevisionHeader {
  static constexpr std::size_t kRecordSize = 384;
  static constexpr std::size_t kLineTableEntries = 12;
  static constexpr std::size_t kLineDateWidth = 8;
  static constexpr std::size_t kMinimumPremiumCount = 65;
  static constexpr std::int16_t kSortedMark = -1;

  std::string stateCode;
  std::int16_t sortedMark = 0;
  std::int16_t one = 1;
  std::int16_t lastRecord = 1;
  std::array<std::uint8_t, 4> carriedAfterLast = BlankBytes<4>();
  CheckedArray<std::int16_t, kLineTableEntries> lineFirstRecordTable;
  std::string companyName;  // 60 characters
  std::string naicCodes;    // 9 characters
  std::int16_t companyNumber = 1;
  std::string lineEffectiveDates;  // 96 characters as stored
  std::string effectiveDate;       // MM/DD/YY
  std::int16_t allowDisplayFlag = 1;
  CheckedArray<std::int16_t, kMinimumPremiumCount> minimumPremiums;
  std::int16_t zero = 0;
  std::array<std::uint8_t, 39> carriedTail = BlankBytes<39>();

  // DosError 62 unless the record is exactly kRecordSize bytes.
  static MultiplierRevisionHeader Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;

  // The first territory record of line code L (0..11, as the table holds
  // them); 0 means the line has no territories.
  std::int16_t LineFirstRecord(int lineCode) const { return lineFirstRecordTable[lineCode]; }
  // The 8-character date field of line code L (0..11).
  std::string LineEffectiveDate(int lineCode) const;
  bool IsSorted() const { return sortedMark == kSortedMark; }
  // Adding territories writes three blanks over bytes 3-5: the sorted mark
  // and the low byte of the integer 1 behind it.
  void MarkTerritoriesAdded();

  friend bool operator==(const MultiplierRevisionHeader&,
                         const MultiplierRevisionHeader&) = default;
};

struct TerritoryFactorRecord;

// Record 1 of a new revision file: sorted mark 0, last record 1, no
// territories (the line table as zero bytes, so every line reads as having
// none), no per-line dates (integer 0 and blanks), display flag 1.
MultiplierRevisionHeader NewRevisionHeader(std::string_view stateCode, std::string_view companyName,
                                           std::string_view naicCodes, std::int16_t companyNumber,
                                           std::string_view effectiveDate,
                                           const CheckedArray<std::int16_t, 65>& minimumPremiums);

// The header of a sorted revision file, started from the file's own header:
// only the sorted mark, the last record and the line table change (and the
// per-line dates when lineDates is given); minimum premiums, display flag,
// company fields and carried bytes stay as they stand. `lineCodes` are the
// first bytes of records 2 onward in their sorted order. DosError 6 when the
// last record would not fit a 16-bit record number.
MultiplierRevisionHeader RebuildRevisionHeader(const MultiplierRevisionHeader& own,
                                               const std::vector<std::uint8_t>& lineCodes,
                                               const std::string* lineDates = nullptr);

struct TerritoryFactorRecord {
  static constexpr std::size_t kRecordSize = 384;
  static constexpr std::size_t kCellCount = 90;
  // The sort key: line code, territory and fleet code, compared as bytes.
  static constexpr std::size_t kKeyLength = 7;

  // A new record: every single 1.0 (the 91st is written so and never read).
  TerritoryFactorRecord() { factors.fill(1.0f); }

  std::int16_t lineCode = 0;
  std::string territory;  // 3 digits
  std::int16_t fleetCode = 0;
  std::int16_t zero1 = 0;
  std::int16_t zero2 = 0;
  std::array<std::uint8_t, 4> carriedBlanks = BlankBytes<4>();
  CheckedArray<float, kCellCount + 1> factors;  // index 0 = cell 1; the last one is carried
  std::int16_t one = 1;
  std::int16_t zero3 = 0;
  std::uint8_t carriedLast = ' ';

  static TerritoryFactorRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;

  // Cell n = 1..90 of the grid in stored order; DosError 9 outside.
  float Cell(int n) const;
  void SetCell(int n, float value);
  // The cell shown at (shownRow, column) of the record's line.
  float ShownCell(int shownRow, int column) const;
  void SetShownCell(int shownRow, int column, float value);

  friend bool operator==(const TerritoryFactorRecord&, const TerritoryFactorRecord&) = default;
};

}  // namespace zq::formats
