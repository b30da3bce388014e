// Rate-table file of a revision (named by the system's revision record):
// random access, 128-byte records. Byte positions below count from 1.
//
//   record 1, RateTableHeader
//     1-23     23  not read (carried)
//     24-113   90  rateTableInts(0..44), int16, integer i at 24 + 2i
//     114-115   2  not read
//     116       1  A, the class-group column count, as a code byte; blank = 1
//     117       1  B, the class-group line count, as a code byte; blank = 1
//     118-128  11  not read
//   record 2, RateTableDirectory: entry c (0, 1, ...) is the 12 bytes at
//     3 + 12c to 14 + 12c; within it offset 0 = record of table 1, offset 3 =
//     record of table 2, offset L = record of table 3 for line of business L
//     (code bytes, 0 = absent)
//   table records, RateFactorRecord
//     1-6       6  not read
//     7-8       2  int16 switch word (table 3 only): bit 1 maps rows, bit 0
//                  columns through the company and profile code bytes
//     9-16      8  not read
//     17-128  112  7 rows of 4 reals, row r at 17 + 16r, column j at + 4j
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/coding.hpp"

namespace zq::formats {

struct RateTableHeader {
  static constexpr std::size_t kRecordSize = 128;
  static constexpr std::size_t kIntsOffset = 23;  // byte 24
  static constexpr std::size_t kIntCount = 45;
  static constexpr std::size_t kColumnCountOffset = 115;  // byte 116
  static constexpr std::size_t kLineCountOffset = 116;    // byte 117
  static_assert(kIntsOffset + 2 * kIntCount + 2 == kColumnCountOffset);
  static_assert(kLineCountOffset + 12 == kRecordSize);

  std::array<std::uint8_t, kRecordSize> bytes{};  // as stored; the unread bytes are carried
  std::array<std::int16_t, kIntCount> rateTableInts{};
  std::uint8_t columnCountByte = ' ';
  std::uint8_t lineCountByte = ' ';

  static RateTableHeader Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
  // A and B as the pass takes them: a blank code byte means 1.
  std::int16_t ColumnCount() const { return columnCountByte == ' ' ? 1 : columnCountByte; }
  std::int16_t LineCount() const { return lineCountByte == ' ' ? 1 : lineCountByte; }
};

struct RateTableDirectory {
  static constexpr std::size_t kRecordSize = 128;
  static constexpr std::size_t kEntrySize = 12;
  static constexpr std::size_t kFirstEntryPosition = 3;  // 1-based
  static constexpr std::size_t kTable2Offset = 3;

  std::array<std::uint8_t, kRecordSize> bytes{};

  static RateTableDirectory Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const { return bytes; }
  // 1-based position of entry c.
  static constexpr std::size_t EntryPosition(std::size_t entry) {
    return kFirstEntryPosition + kEntrySize * entry;
  }
  // The code byte at a 1-based position; error 9 outside the record.
  std::uint8_t ByteAt(long long position) const;
  // Sets the record numbers of entry c (a 0 stays absent). Table 3's byte is
  // that of line lineOfBusiness.
  void SetEntry(std::size_t entry, std::uint8_t table1Record, std::uint8_t table2Record,
                int lineOfBusiness, std::uint8_t table3Record);
};

struct RateFactorRecord {
  static constexpr std::size_t kRecordSize = 128;
  static constexpr std::size_t kSwitchOffset = 6;  // bytes 7-8
  static constexpr std::size_t kRowsOffset = 16;   // byte 17
  static constexpr std::size_t kRowCount = 7;
  static constexpr std::size_t kColumnCount = 4;
  static_assert(kRowsOffset + kRowCount * kColumnCount * 4 == kRecordSize);

  std::array<std::uint8_t, kRecordSize> bytes{};
  std::int16_t switchWord = 0;
  std::array<std::array<float, kColumnCount>, kRowCount> cells{};

  static RateFactorRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
  // The real at a 1-based record position; error 9 unless it lies in bytes
  // 17-128, the rows.
  float RealAt(long long position) const;
};

// The rating values of the rate-table file as the pass keeps them.
struct RateTables {
  std::array<std::int16_t, 45> rateTableInts{};
  std::int16_t groupColumnCount = 0;                              // A
  std::int16_t groupLineCount = 0;                                // B
  std::array<std::array<std::int16_t, 3>, 6> rateFactorTable1{};  // thousandths
  std::array<std::array<std::int16_t, 2>, 7> rateFactorTable2{};  // thousandths
  std::array<std::array<float, 4>, 7> rateFactorTable3{};

  friend bool operator==(const RateTables&, const RateTables&) = default;
};

// K(0..6) and V(0..3): company and profile code bytes on the way in, byte
// positions of table 3's rows and columns after a table 3 was read.
using CompanyCodeBytes = std::array<std::int16_t, 7>;
using ProfileCodeBytes = std::array<std::int16_t, 4>;

// Every cell of table 3 := 1.0, of tables 1 and 2 := 1000.
void PresetFactorTables(RateTables& tables);

// Reads the rate-table file from the program drive. A table the file does not
// supply keeps its preset. A missing file is error 53; a table record past
// the end error 63; a selector, code byte or switch word that points outside
// the directory entry or the rows is error 9.
void ReadRateTableFile(std::string_view rateTableFileName, std::string_view programDrive,
                       RateTables& tables, CompanyCodeBytes& companyCodes, int lineOfBusiness,
                       ProfileCodeBytes& profileCodes, int rateTableSelector);

}  // namespace zq::formats
