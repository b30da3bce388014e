// The region file "RGN" + suffix (policy drive): a random-access file of
// 128-byte records, each a 16-bit record code and 126 data bytes. The quote
// program writes it, the pass reads it whole and rewrites totals in records
// 2 and 3. Offsets from 0 within the record (the data offset is 2 less);
// int16 little-endian signed, reals IEEE single, texts blank-padded. These
// positions and codes are the installed offices' files and must not change.
//
// RegionHeaderRecord (record 1; its code is not examined):
//   offset width  field
//        0     2  record code (carried)
//        2    13  carried
//       15     2  lastRecord, int16 (records 2..lastRecord are read)
//       17     8  carried
//       25    60  RegionStrings(0) quote title
//       85    25  RegionStrings(6)
//      110     1  RegionStrings(7)
//      111     2  RegionStrings(8) policy id
//      113     8  RegionStrings(9)
//      121     1  RegionStrings(10)
//      122     1  RegionStrings(11)
//      123     1  RegionStrings(12) transaction code, one digit
//      124     1  RegionStrings(13)
//      125     1  region flag character
//      126     2  carried
//
// RegionLineRecord (code 18200):
//        0     2  code      62   1  RegionStrings(16) label mode / class-group selector
//        2    60  carried   63  10  RegionStrings(17)
//       73     1  RegionStrings(18) rate-table selector
//       74    20  RegionStrings(19) line title, cut after its first ")"
//       94     8  RegionStrings(20)       102   8  RegionStrings(21)
//      110     4  RegionStrings(22) a real as its bytes
//      114     2  RegionStrings(23) an int16 as its bytes
//      116     5  RegionStrings(24)
//      121     2  RegionStrings(25) class-group offset, an int16 as its bytes
//      123     5  carried
//
// RegionEntryTableRecord (code 18210): code; 12 entries of 10 bytes at
// 2 + 10p for ProductTable row p; 6 carried. An entry:
//        0     1  code byte, element 0 storedPolicy
//        1     2  int16, element 1 revision-list record number
//        3     1  code byte, element 2 revision-name choice
//        4     2  not read (carried; element 3 keeps its value)
//        6     1  code byte, element 4
//        7     2  int16, element 5 (row 0: the multiplier index record)
//        9     1  code byte, element 6
//
// RegionNoteRecord (code 18220): code; 8 RegionStrings(29); 60 RegionStrings(30);
// 58 carried.
// RegionAmountsRecord (codes 18100, 18110): code; 31 reals at 2 + 4k; 2 carried.
// RegionCodesRecord (code 18250): code; 88 carried; RegionCodes(1..11) as
// int16 at 88 + 2(k-1); 16 carried.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/coding.hpp"
#include "formats/record_fields.hpp"

namespace zq::platform {
class RecordFile;
}

namespace zq::formats {

// Record codes; they must not change.
inline constexpr std::int16_t kRegionFirstAmountsCode = 18100;
inline constexpr std::int16_t kRegionSecondAmountsCode = 18110;
inline constexpr std::int16_t kRegionLineCode = 18200;
inline constexpr std::int16_t kRegionEntryTableCode = 18210;
inline constexpr std::int16_t kRegionNoteCode = 18220;
inline constexpr std::int16_t kRegionCodesCode = 18250;

inline constexpr std::size_t kRegionRecordSize = 128;
inline constexpr std::size_t kRegionDataSize = 126;

using RegionStrings = CheckedArray<std::string, 44>;
using ProductRow = CheckedArray<std::int16_t, 7>;
using ProductTable = CheckedArray<ProductRow, 12>;
using RegionTotals = CheckedArray<float, 41>;
using RegionCodes = CheckedArray<std::int16_t, 12>;

// Elements of a ProductTable row.
inline constexpr int kStoredPolicyElement = 0;
inline constexpr int kRevisionRecordElement = 1;
inline constexpr int kNameChoiceElement = 2;
inline constexpr int kMultiplierIndexElement = 5;  // row 0

// The record code of a 128-byte record.
std::int16_t RegionRecordCode(Bytes record);

struct RegionHeaderRecord {
  static constexpr std::size_t kRecordSize = kRegionRecordSize;

  std::int16_t recordCode = 0;
  std::array<std::uint8_t, 13> carried1 = BlankBytes<13>();
  std::int16_t lastRecord = 1;
  std::array<std::uint8_t, 8> carried2 = BlankBytes<8>();
  std::string quoteTitle;       // 60, RegionStrings(0)
  std::string text6;            // 25
  std::string text7;            // 1
  std::string policyId;         // 2, RegionStrings(8)
  std::string text9;            // 8
  std::string text10;           // 1
  std::string text11;           // 1
  std::string transactionCode;  // 1, RegionStrings(12)
  std::string text13;           // 1
  char regionFlag = ' ';
  std::array<std::uint8_t, 2> carried3 = BlankBytes<2>();

  // DosError 62 unless the record is exactly kRecordSize bytes.
  static RegionHeaderRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
  // RegionStrings 0 and 6-13 as the loader sets them.
  void ApplyTo(RegionStrings& strings) const;

  friend bool operator==(const RegionHeaderRecord&, const RegionHeaderRecord&) = default;
};

struct RegionLineRecord {
  static constexpr std::size_t kRecordSize = kRegionRecordSize;

  std::int16_t recordCode = kRegionLineCode;
  std::array<std::uint8_t, 60> carried1 = BlankBytes<60>();
  std::string labelMode;          // 1, RegionStrings(16)
  std::string text17;             // 10
  std::string rateTableSelector;  // 1, RegionStrings(18)
  std::string lineTitle;          // 20 as stored; RegionStrings(19) is TitleToParen()
  std::string text20;             // 8
  std::string text21;             // 8
  std::string text22;             // 4: a real as its bytes
  std::string text23;             // 2: an int16 as its bytes
  std::string text24;             // 5
  std::string classGroupOffset;   // 2: an int16 as its bytes, RegionStrings(25)
  std::array<std::uint8_t, 5> carried2 = BlankBytes<5>();

  static RegionLineRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
  // The title up to and including its first ")"; empty without one.
  std::string TitleToParen() const;
  std::int16_t ClassGroupOffsetValue() const;
  void ApplyTo(RegionStrings& strings) const;

  friend bool operator==(const RegionLineRecord&, const RegionLineRecord&) = default;
};

struct ProductEntry {
  std::uint8_t storedPolicy = 0;
  std::int16_t revisionRecord = 0;
  std::uint8_t nameChoice = 0;
  std::array<std::uint8_t, 2> notRead{};
  std::uint8_t element4 = 0;
  std::int16_t element5 = 0;
  std::uint8_t element6 = 0;

  friend bool operator==(const ProductEntry&, const ProductEntry&) = default;
};

struct RegionEntryTableRecord {
  static constexpr std::size_t kRecordSize = kRegionRecordSize;
  static constexpr std::size_t kEntryCount = 12;
  static constexpr std::size_t kEntrySize = 10;

  std::int16_t recordCode = kRegionEntryTableCode;
  CheckedArray<ProductEntry, kEntryCount> entries;
  std::array<std::uint8_t, 6> carried = BlankBytes<6>();

  static RegionEntryTableRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
  // Elements 0, 1, 2, 4, 5 and 6 of every row; element 3 keeps its value.
  void ApplyTo(ProductTable& table) const;

  friend bool operator==(const RegionEntryTableRecord&, const RegionEntryTableRecord&) = default;
};

struct RegionNoteRecord {
  static constexpr std::size_t kRecordSize = kRegionRecordSize;

  std::int16_t recordCode = kRegionNoteCode;
  std::string text29;  // 8
  std::string text30;  // 60
  std::array<std::uint8_t, 58> carried = BlankBytes<58>();

  static RegionNoteRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
  void ApplyTo(RegionStrings& strings) const;

  friend bool operator==(const RegionNoteRecord&, const RegionNoteRecord&) = default;
};

struct RegionAmountsRecord {
  static constexpr std::size_t kRecordSize = kRegionRecordSize;
  static constexpr std::size_t kAmountCount = 31;

  std::int16_t recordCode = kRegionFirstAmountsCode;
  CheckedArray<float, kAmountCount> amounts;
  std::array<std::uint8_t, 2> carried = BlankBytes<2>();

  static RegionAmountsRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
  // Elements 0..30 from the record, element 40 the record number.
  void ApplyTo(RegionTotals& totals, std::int64_t recordNumber) const;

  friend bool operator==(const RegionAmountsRecord&, const RegionAmountsRecord&) = default;
};

struct RegionCodesRecord {
  static constexpr std::size_t kRecordSize = kRegionRecordSize;

  std::int16_t recordCode = kRegionCodesCode;
  std::array<std::uint8_t, 88> carried1 = BlankBytes<88>();
  CheckedArray<std::int16_t, 11> codes;  // index 0 = RegionCodes(1)
  std::array<std::uint8_t, 16> carried2 = BlankBytes<16>();

  static RegionCodesRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
  // RegionCodes(0) the record number, 1..11 from the record.
  void ApplyTo(RegionCodes& regionCodes, std::int64_t recordNumber) const;

  friend bool operator==(const RegionCodesRecord&, const RegionCodesRecord&) = default;
};

// The per-code decoders over the 126 data bytes of a record (DosError 62
// unless exactly 126 bytes).
void DecodeRegion18200(RegionStrings& strings, Bytes data);
void DecodeRegion18210(ProductTable& table, Bytes data);
void DecodeRegion18220(RegionStrings& strings, Bytes data);
void DecodeRegion18100(RegionTotals& totals, Bytes data, std::int64_t recordNumber);
void DecodeRegion18110(RegionTotals& totals, Bytes data, std::int64_t recordNumber);
void DecodeRegion18250(RegionCodes& codes, Bytes data, std::int64_t recordNumber);

// Writes reals 24, 26, 27, 7 and 29 of the amounts layout into a whole
// 128-byte record, in that order (bytes 99-102, 107-110, 111-114, 31-34
// and 119-122, 1-based); the rest of the record is kept.
void PackRegionTotals(MutableBytes record, float value24, float value26, float value27,
                      float value7, float value29);
// The single-module passes' form: reals 24, 26, 27 and 7 only; bytes
// 119-122 keep what the record held.
void PackRegionTotalsFour(MutableBytes record, float value24, float value26, float value27,
                          float value7);

// What the loader takes from the whole file.
struct RegionValues {
  RegionStrings strings;
  char regionFlag = ' ';
  ProductTable productTable;
  RegionTotals firstTotals;
  RegionTotals secondTotals;
  RegionCodes codes;
  std::int16_t lastRecord = 0;  // as record 1 gives it
  // Whether a record of each kind was found (the pass needs the product table).
  bool lineRecordFound = false;
  bool productTableFound = false;
};

// Reads record 1 and records 2..lastRecord, dispatching each by its code
// (other codes are skipped; a later record overwrites an earlier one).
// Records past the end of the file read as zeros and are skipped, so only
// the records the file holds are read. The values start from `initial`.
RegionValues LoadRegionValues(const platform::RecordFile& file, RegionValues initial = {});

}  // namespace zq::formats
