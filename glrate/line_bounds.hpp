// The bounds of the pass's tables that a coverage record indexes: the line
// table holds the line numbers of the build's block layout (0-205 in
// generation 18) and the group tables sublines 0-2. A line
// number or subline read from a record is checked here before it indexes
// anything, so a damaged record ends the pass through the error handler
// instead of reaching past a table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_error.hpp"

namespace zq::glrate {

inline constexpr int kLastSubline = 2;

// The line number (bytes 3-4 of a coverage or secondary line); error 9
// outside the line table, 0 to lastLineNumber.
inline int CheckedLineNumber(std::int16_t lineNumber, std::int64_t recordNumber,
                             int lastLineNumber) {
  if (lineNumber < 0 || lineNumber > lastLineNumber) {
    throw platform::DosError(platform::dos_error::kSubscriptOutOfRange,
                             "Line number " + std::to_string(lineNumber) + " of record " +
                                 std::to_string(recordNumber) + " is outside 0 to " +
                                 std::to_string(lastLineNumber));
  }
  return lineNumber;
}

// The subline (bytes 5-6 of a coverage line); error 9 outside 0-2.
inline int CheckedSubline(std::int16_t subline, std::int64_t recordNumber) {
  if (subline < 0 || subline > kLastSubline) {
    throw platform::DosError(platform::dos_error::kSubscriptOutOfRange,
                             "Subline " + std::to_string(subline) + " of record " +
                                 std::to_string(recordNumber) + " is outside 0 to 2");
  }
  return subline;
}

}  // namespace zq::glrate
