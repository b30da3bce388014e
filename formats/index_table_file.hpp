// Index-table file of a revision (revision file name 4): random access,
// 60-byte records, each 30 int16 integers, integer j at bytes 2j + 1 and
// 2j + 2.
//
//   record 1       the header column of RatingMatrix: integer 4 the number
//                  of keyed columns, 6 the number of data records, 7 the
//                  highest integer index read from each data record
//   record r + 1   data column r (r = 1 to integer 6), integers 0 to
//                  integer 7 of record 1; integer 4 is the column's key,
//                  integers 6 and 7 the place of its minimum premiums
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/coding.hpp"

namespace zq::formats {

struct IndexTableRecord {
  static constexpr std::size_t kIntCount = 30;
  static constexpr std::size_t kRecordSize = 60;
  static_assert(kIntCount * 2 == kRecordSize);

  std::array<std::int16_t, kIntCount> integers{};

  static IndexTableRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
};

// RatingMatrix(row j, column r): 30 rows by 101 columns, stored [j][r].
using RatingMatrix = std::array<std::array<std::int16_t, 101>, 30>;
// RatingTableKeys(key) = the column that carries the key.
using RatingTableKeys = std::array<std::int16_t, 100>;

// The 384-byte record 1 of the office's multiplier revision file, as the
// loss-cost check read it: minimum-premium slot s is the int16 at bytes
// 214 + 2s and 215 + 2s. Two blanks there mean the slot holds nothing.
bool MinimumPremiumIsBlank(Bytes multiplierHeader, int slot);
std::int16_t MinimumPremium(Bytes multiplierHeader, int slot);

// Reads the index table. With lossCostFlag the minimum premiums of slots
// 22-24 (key 16) and 25-27 (key 17) are laid over the matrix at the place
// the key's column gives; a key no column carries gets no overlay. A
// missing file is error 53, data records past the end error 63; more than
// 100 data records or keyed columns, integer 7 above 29, a key outside 0-99
// or an overlay place outside the matrix is error 9.
void ReadIndexTableFile(std::string_view programDrive, std::string_view name,
                        RatingMatrix& ratingMatrix, RatingTableKeys& ratingTableKeys,
                        bool lossCostFlag, Bytes multiplierHeader);

}  // namespace zq::formats
