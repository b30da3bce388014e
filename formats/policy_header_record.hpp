// Record 1 of the policy work file, type 7000: the policy header.
//
// Byte positions are 1-based as in the record; int16 little-endian,
// single = IEEE single precision, text blank-padded, bitint = a number n
// stored as 2 to the n.
//
//   1-2     int16        7000
//   3-10    text 8       "G" + policy id + file-name suffix
//   11-13   carried      (blank)
//   14-15   int16        headerInts(8), the record length 640
//   16-17   int16        headerInts(9), the record count
//   18-19   text 2       last two characters of the decimal text of headerInts(10)
//   20-25   text 6       revision id
//   26-113  44 x int16   headerInts(0..43) at 26 + 2i; 0, 1, 2 and 11 bitint
//   114-160 texts        header texts 0..6, widths 6, 6, 6, 6, 8, 5, 10
//   161-304 36 x single  header reals at 161 + 4i
//   305-348 11 x single  further reals at 305 + 4i
//   349-380 16 x int16   further integers at 349 + 2i
//   381-452 4 x 9 int16  group g integers 0..8 at 381 + 18g + 2k
//   453-468 4 x 2 int16  group g twin integers, row 8, at 453 + 4g + 2k
//   469-516 4 x 3 single group g reals at 469 + 12g + 4k
//   517-524 4 x int16    group g word at 517 + 2g
//   525-556 4 x 4 int16  group g codes 4, 5, 6 at 525 + 8g + 0/2/4, code 7 bitint at + 6
//   557-604 4 x 3 single group g factors at 557 + 12g + 4k
//   605-639 carried      (blank)
//   640     byte         recordMarker
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/policy_record.hpp"

namespace zq::formats {

// One of the four header groups. Only part of each table is stored; the rest
// lives in memory only.
struct PolicyHeaderGroup {
  std::array<std::int16_t, 11> ints{};                     // 0..8 stored
  std::array<std::array<std::int16_t, 2>, 11> twinInts{};  // row 8 stored
  std::array<float, 3> reals{};
  std::int16_t word = 0;
  std::array<std::int16_t, 8> codes{};  // 4..7 stored; code 7 held as a number n
  std::array<float, 3> factors{};

  friend bool operator==(const PolicyHeaderGroup&, const PolicyHeaderGroup&) = default;
};

inline constexpr std::array<std::size_t, 7> kHeaderTextWidths = {6, 6, 6, 6, 8, 5, 10};
// headerInts elements stored as bitint.
inline constexpr std::array<int, 4> kHeaderBitIntElements = {0, 1, 2, 11};

struct PolicyHeaderRecord {
  static constexpr std::size_t kRecordSize = kPolicyRecordSize;

  std::string fileBaseName;  // "G" + policy id + suffix, 8 characters
  CarriedBytes<3> carriedAfterName = BlankBytes<3>();
  std::string revisionId;  // 6 characters
  // 51 integers; 0..43 stored. Bytes 14-19 repeat elements 8, 9 and 10 and
  // are written from them.
  std::array<std::int16_t, 51> headerInts{};
  std::array<std::string, 7> headerTexts{};
  std::array<float, 36> headerReals{};
  std::array<float, 11> furtherReals{};
  std::array<std::int16_t, 16> furtherInts{};
  std::array<PolicyHeaderGroup, 4> groups{};
  CarriedBytes<35> carriedTail = BlankBytes<35>();
  std::uint8_t recordMarker = ' ';

  friend bool operator==(const PolicyHeaderRecord&, const PolicyHeaderRecord&) = default;
};

// "G" + policy id + suffix, as bytes 3-10 hold it.
std::string PolicyFileBaseName(std::string_view policyId, std::string_view suffix);

// Writes the type-7000 layout. Error 6 when a bitint number cannot be stored.
PolicyRecordBuffer PackHeaderRecord(const PolicyHeaderRecord& header);
// Reads the record back. The values of bytes 26-604 replace those in memory;
// the name, revision id, carried bytes and marker are kept beside them.
// Error 6 when a stored bitint word is not a power of two.
void UnpackHeaderRecord(const PolicyRecordBuffer& record, PolicyHeaderRecord& header);

}  // namespace zq::formats
