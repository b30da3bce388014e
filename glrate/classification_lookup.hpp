// The classification lookup of a coverage line: a binary search over the
// revision's classification file by class code, the class's continuation
// records joined into one text for the chained program, and the line word
// that marks which stored values no longer match the revision.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/classification_file.hpp"

namespace zq::glrate {

// What FindClassRecord found.
struct ClassSearchResult {
  std::int16_t classFound = 0;  // 1 found, 0 not found
  std::int64_t mainRecordNumber = 0;
  formats::ClassMainRecord main;
  // The main record as 128 characters, then 122 characters of the first
  // continuation record and 50 of the second, as far as they exist.
  std::string classRecordText;
};

// The binary search over records 2 to N for the class whose code equals the
// key exactly (single-precision equality). A hit on a continuation record
// steps back to its main record. The header record is never a candidate:
// a file with N below 2 holds no class. Error 63 when the file is damaged:
// a continuation record without a main record before it, or continuation
// records counted beyond the last record.
ClassSearchResult FindClassRecord(const formats::ClassificationFile& file, float classKey);

// Bits of the line word rebuilt by a successful lookup.
inline constexpr int kClassValueChangedBit = 0;
inline constexpr int kClassDescriptionChangedBit = 7;

// CheckClassCode: bit 0 when the class value at bytes 8-9 differs from
// lineInts(15); bit 7 when the class description (characters 51 on of the
// record text) differs from the line's, compared only when both are shorter
// than 71 characters or both longer.
std::int16_t ClassLineWord(const ClassSearchResult& found, std::int16_t lineInt15,
                           std::string_view lineDescription);

}  // namespace zq::glrate
