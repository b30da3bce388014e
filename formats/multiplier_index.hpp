// The multiplier index LOSSCOST\LOSREV: a random-access file of 32-byte
// records. Record 1 is the header, records 2-5 the first-entry table by
// state, records 6 onward one entry per multiplier revision file. Offsets
// from 0, int16 little-endian signed, texts blank-padded; these positions are
// the installed offices' files and must not change.
//
// MultiplierIndexHeader (record 1):
//   offset width  field
//        0     2  two blanks
//        2     2  sortedMark, int16 -1 when sorted (blanks once unsorted)
//        4     2  int16 1
//        6     2  lastRecord, int16
//        8     2  int16 0
//       10    22  blanks (carried)
//
// StateFirstRecordTable (records 2-5, quarter k = 1..4 is record k + 1):
//   offset width  field
//        0     2  two blanks (a reader takes the quarter only then)
//        2    30  table bytes 30(k-1) .. 30k-1 of a 120-byte table: int16 at
//                 table bytes 2i, 2i+1 the first entry of state i of
//                 MultiplierStateTable (0 none); bytes 106-119 always 0
//
// MultiplierIndexEntry (records 6 onward):
//   offset width  field
//        0     2  stateCode; two blanks = deleted entry
//        2     6  effectiveDate MMDDYY
//        8    12  fileName of the multiplier revision file
//       20     2  int16 0 (carried)
//       22    10  blanks (carried)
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

struct MultiplierState {
  std::string_view code;
  std::string_view name;
};

// Program data: the 53 states of the multiplier index, index 0..52.
inline constexpr std::array<MultiplierState, 53> kMultiplierStateTable = {{
    {"AL", "Alabama"},        {"AK", "Alaska"},        {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},    {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},      {"DC", "Dist of Columbia"},
    {"FL", "Florida"},        {"GA", "Georgia"},       {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},      {"IN", "Indiana"},
    {"IA", "Iowa"},           {"KS", "Kansas"},        {"KY", "Kentucky"},
    {"LA", "Louisiana"},      {"ME", "Maine"},         {"MD", "Maryland"},
    {"MA", "Massachusetts"},  {"MI", "Michigan"},      {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},      {"MT", "Montana"},
    {"NE", "Nebraska"},       {"NV", "Nevada"},        {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},     {"NM", "New Mexico"},    {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},  {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},        {"PA", "Pennsylvania"},
    {"PR", "Puerto Rico"},    {"RI", "Rhode Island"},  {"SC", "South Carolina"},
    {"SD", "South Dakota"},   {"TN", "Tennessee"},     {"TX", "Texas"},
    {"UT", "Utah"},           {"VT", "Vermont"},       {"VA", "Virginia"},
    {"WA", "Washington"},     {"WV", "West Virginia"}, {"WI", "Wisconsin"},
    {"WY", "Wyoming"},        {"CW", "Countrywide"},
}};
// Index of a state code in the table, without regard to case; -1 when it
// is not there.
int MultiplierStateIndex(std::string_view stateCode);
// The two-character code upper-cased, as the index compares state codes.
std::string UpperStateCode(std::string_view stateCode);

// Record numbers of the index (1-based); they must not change.
inline constexpr std::int64_t kMultiplierIndexHeaderRecord = 1;
inline constexpr std::int64_t kMultiplierIndexFirstEntryRecord = 6;

struct MultiplierIndexHeader {
  static constexpr std::size_t kRecordSize = 32;
  static constexpr std::int16_t kSortedMark = -1;

  std::string marker = "  ";
  std::int16_t sortedMark = kSortedMark;
  std::int16_t one = 1;
  std::int16_t lastRecord = 5;
  std::int16_t zero = 0;
  std::array<std::uint8_t, 22> carried = BlankBytes<22>();

  // DosError 62 unless the record is exactly kRecordSize bytes.
  static MultiplierIndexHeader Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;

  bool IsSorted() const { return marker == "  " && sortedMark == kSortedMark; }
  // An append or a blanking overwrites bytes 3-8 with six blanks.
  void MarkUnsorted();

  friend bool operator==(const MultiplierIndexHeader&, const MultiplierIndexHeader&) = default;
};

struct StateFirstRecordTable {
  static constexpr std::size_t kRecordSize = 32;
  static constexpr std::size_t kQuarterCount = 4;
  static constexpr std::size_t kQuarterSize = 30;
  static constexpr std::size_t kTableSize = kQuarterCount * kQuarterSize;
  // A reader takes the first 108 bytes (states 0..53).
  static constexpr std::size_t kReadTableSize = 108;

  CheckedArray<std::string, kQuarterCount> markers;  // two blanks each
  std::array<std::uint8_t, kTableSize> table{};

  StateFirstRecordTable();

  // Quarter k = 1..4 (record k + 1 of the index).
  void DecodeQuarter(int quarter, Bytes record);
  std::array<std::uint8_t, kRecordSize> EncodeQuarter(int quarter) const;

  // The first entry of state index i as a reader sees it: 0 when the quarter
  // holding it is not marked with two blanks, or i lies past the 108 bytes.
  std::int16_t FirstRecord(int stateIndex) const;
  std::int16_t FirstRecordOf(std::string_view stateCode) const;
  void SetFirstRecord(int stateIndex, std::int16_t recordNumber);

  friend bool operator==(const StateFirstRecordTable&, const StateFirstRecordTable&) = default;
};

struct MultiplierIndexEntry {
  static constexpr std::size_t kRecordSize = 32;
  static constexpr std::size_t kFileNameWidth = 12;

  std::string stateCode;      // 2 characters; blanks = deleted
  std::string effectiveDate;  // MMDDYY
  std::string fileName;       // 12 characters as stored
  std::int16_t zero = 0;
  std::array<std::uint8_t, 10> carried = BlankBytes<10>();

  static MultiplierIndexEntry Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;

  // A deleted entry, or a record that was never written (zeros).
  bool IsLive() const;
  // The key of the index sort: state, then year, month and day of the
  // MMDDYY date (bytes 1-2, 7-8, 3-4, 5-6), upper-cased.
  std::string SortKey() const;

  friend bool operator==(const MultiplierIndexEntry&, const MultiplierIndexEntry&) = default;
};

// Records 1 to 5 of an index whose entries stand in sorted order.
struct MultiplierIndexHead {
  MultiplierIndexHeader header;
  StateFirstRecordTable table;
};

// The entries of records 6 onward as the sort leaves them: every record
// whose first two bytes are not blanks, ordered by SortKey. Equal keys keep
// the order they had in the file, so the same index always sorts the same.
std::vector<MultiplierIndexEntry> SortIndexEntries(std::vector<MultiplierIndexEntry> entries);
// The header (sorted mark, last record) and the first-entry table of sorted
// entries: the first record of each run of one state, codes compared
// without regard to case; a code not in MultiplierStateTable gets no entry.
// DosError 6 when the last record would not fit a 16-bit record number.
MultiplierIndexHead RebuildIndexHeader(const std::vector<MultiplierIndexEntry>& sorted);
// The whole index file of sorted entries, records 1 onward.
std::vector<std::uint8_t> EncodeSortedIndex(const std::vector<MultiplierIndexEntry>& sorted);

// The name of a multiplier revision file: state code, MMDDYY, ".L", the
// user code of the login and the last digit of the company number, as in
// "NY010194.LO1". The name is stored in the index and must not change.
std::string MultiplierRevisionFileName(std::string_view stateCode, std::string_view mmddyy,
                                       char userCode, int companyNumber);
// True when a stored file name belongs to the user code and company: the
// user code as its eleventh character and the company digit at its end.
bool MultiplierFileBelongsTo(std::string_view fileName, char userCode, int companyNumber);

}  // namespace zq::formats
