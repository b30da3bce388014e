// Rating-rows file of the New York build (revision file name 11): a DOS text
// file read item by item.
//
//   item 1        the number of rows n
//   then n rows   a 32-bit integer and two reals each
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zq::formats {

// One row, 12 bytes in the shared block: a 32-bit integer and two reals.
struct NyRatingRow {
  std::int32_t code = 0;
  float first = 0.0f;
  float second = 0.0f;

  friend bool operator==(const NyRatingRow&, const NyRatingRow&) = default;
};

// Rows 1 to n at elements 0 to n - 1, sized afresh on each read. The shared
// block has room for this many; it is part of its layout and must not change.
using NyRatingRows = std::vector<NyRatingRow>;
inline constexpr int kNyRatingRowsCapacity = 1000;

// Reads the rating rows. A missing file is error 53, an item past the end
// error 62 (a count larger than the file holds fails there, before the
// table is replaced), a negative count or one above the capacity error 9.
void ReadNyRatingRows(std::string_view programDrive, std::string_view name, NyRatingRows& rows);

}  // namespace zq::formats
