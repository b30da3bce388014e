// Factor file of a revision (revision file name 13): random access, 10-byte
// records.
//
//   record 1       bytes 1-2 int16 the number of rows n; bytes 3-10 not read
//   records 2..n+2 bytes 1-4 real column 0, 5-8 real column 1, 9-10 not read
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/coding.hpp"

namespace zq::formats {

struct FactorFileRecord {
  static constexpr std::size_t kRecordSize = 10;
  static constexpr std::size_t kSecondOffset = 4;
  static_assert(kSecondOffset + 4 + 2 == kRecordSize);

  std::array<std::uint8_t, kRecordSize> bytes{};  // as stored; the unread bytes are carried

  static FactorFileRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const { return bytes; }

  std::int16_t RowCount() const { return DecodeInt16(bytes.data()); }  // record 1
  void SetRowCount(std::int16_t n) { EncodeInt16(bytes.data(), n); }
  float Value(int column) const {
    return DecodeReal(bytes.data() + (column == 0 ? 0 : kSecondOffset));
  }
  void SetValue(int column, float v) {
    EncodeReal(bytes.data() + (column == 0 ? 0 : kSecondOffset), v);
  }
};

// FactorRows(column, row): 2 columns by rows 0-30, stored [column][row];
// cell (0, 0) holds n, rows 1 to n + 1 the values of records 2 to n + 2.
using FactorRows = std::array<std::array<float, 31>, 2>;

// Reads the factor file. With lossCostFlag and minimum-premium slot 28 of
// the multiplier header not blank, every second value read becomes 1000
// times that slot. A missing file is error 53, rows past the end error 63,
// n above 29 error 9.
void ReadFactorFile(std::string_view programDrive, std::string_view name, FactorRows& factorRows,
                    bool lossCostFlag, Bytes multiplierHeader);

}  // namespace zq::formats
