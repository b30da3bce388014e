// Class-group file of a revision (named by the system's revision record):
// random access, one class group a record of A x B x 96 + 32 bytes, where A
// and B are the column and line counts of the rate-table file. Byte
// positions count from 1.
//
//   1-2       2   int16 active word; 0 = inactive record, skipped
//   3         1   not read
//   4-29     26   name; it ends at its first double blank
//   30-31     2   int16 group code
//   32        1   code byte
//   33-      A x B x 96  value blocks of 96 bytes
//
// The value of column k (1 to A) for line of business L is the real at
// 96b + offset + 1 to 96b + offset + 4, b = (k - 1) x B + (L - 1), the first
// term only when A > 1 and the second only when B > 1, offset the region's
// class-group byte offset counted from the record's first byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/coding.hpp"

namespace zq::formats {

struct ClassGroupRecord {
  static constexpr std::size_t kFixedSize = 32;
  static constexpr std::size_t kBlockSize = 96;
  static constexpr std::size_t kNameOffset = 3;  // bytes 4-29
  static constexpr std::size_t kNameWidth = 26;
  static constexpr std::size_t kGroupCodeOffset = 29;  // bytes 30-31
  static constexpr std::size_t kCodeByteOffset = 31;   // byte 32
  static_assert(kCodeByteOffset + 1 == kFixedSize);
  static_assert(kNameOffset + kNameWidth == kGroupCodeOffset);

  static constexpr std::size_t RecordSize(int columnCount, int lineCount) {
    return static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(lineCount) *
               kBlockSize +
           kFixedSize;
  }
  // 1-based position of the value of column k for line L at the given offset.
  static long long ValuePosition(int column, int lineOfBusiness, int columnCount, int lineCount,
                                 int byteOffset);

  std::vector<std::uint8_t> bytes;  // the whole record as stored

  static ClassGroupRecord Decode(Bytes record) { return {{record.begin(), record.end()}}; }
  std::vector<std::uint8_t> Encode() const { return bytes; }
  // A blank record of the given dimensions (inactive, name blank).
  static ClassGroupRecord Blank(int columnCount, int lineCount);

  std::int16_t ActiveWord() const { return DecodeInt16(bytes.data()); }
  void SetActiveWord(std::int16_t word) { EncodeInt16(bytes.data(), word); }
  std::string NameField() const {
    return DecodeBlankPadded(bytes.data() + kNameOffset, kNameWidth);
  }
  void SetNameField(std::string_view name) {
    EncodeBlankPadded(bytes.data() + kNameOffset, kNameWidth, name);
  }
  // The name as the pass takes it: up to its first double blank.
  std::string Name() const;
  std::int16_t GroupCode() const { return DecodeInt16(bytes.data() + kGroupCodeOffset); }
  void SetGroupCode(std::int16_t code) { EncodeInt16(bytes.data() + kGroupCodeOffset, code); }
  std::uint8_t CodeByte() const { return bytes[kCodeByteOffset]; }
  void SetCodeByte(std::uint8_t code) { bytes[kCodeByteOffset] = code; }
  // The real at a 1-based position; error 9 when it does not lie in the record.
  float RealAt(long long position) const;
  void SetRealAt(long long position, float value);
};

// Up to 30 class groups numbered from 1; value(k, e) for columns k = 1 to A
// (value table columns 0-9, entries 0-30); value(0, 0) holds the count.
struct ClassGroupList {
  static constexpr int kMaxEntries = 30;
  static constexpr int kMaxColumns = 9;
  std::array<std::array<float, kMaxEntries + 1>, kMaxColumns + 1> value{};  // [k][e]
  std::array<std::string, kMaxEntries + 1> names{};
  std::array<std::string, kMaxEntries + 1> codeTexts{};
  std::array<std::int16_t, kMaxEntries + 1> codeBytes{};

  int Count() const { return static_cast<int>(value[0][0]); }

  friend bool operator==(const ClassGroupList&, const ClassGroupList&) = default;
};

// Reads the class-group file into the list. A record with a column value of
// 0 or less is dropped whole and leaves no trace in the list, so entry 1
// keeps its preset of 1.0 whenever no record is kept. A missing file is
// error 53; more than 30 kept groups, more than 9 columns or a value
// position outside the record is error 9.
void ReadClassGroupFile(std::string_view classGroupFileName, std::string_view programDrive,
                        int columnCount, int lineCount, ClassGroupList& list,
                        int classGroupSelector, int classGroupByteOffset, int lineOfBusiness);

}  // namespace zq::formats
