// Pieces shared by the readers of a revision's rating tables: where a table
// file lies, whole-record reads checked against the file, checked
// subscripts, and the runtime's conversion of table values to integers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_error.hpp"
#include "platform/record_file.hpp"

namespace zq::formats {

// The host path of a table file named by data: the name passes the DOS name
// check (error 64) before it is joined to the program drive ("C:").
std::filesystem::path TableFilePath(std::string_view programDrive, std::string_view paddedName);

// A table file opened for reading only: a missing table is error 53 and is
// never created empty.
platform::RecordFile OpenTableFile(std::string_view programDrive, std::string_view paddedName,
                                   std::size_t recordLength);

// Record n of a table file; error 63 when it lies wholly or partly beyond
// the end of the file (a table never reads made-up zeros).
void GetTableRecord(const platform::RecordFile& file, std::int64_t recordNumber,
                    std::span<std::uint8_t> record);

// Error 9 unless low <= index <= high.
void CheckSubscript(long long index, long long low, long long high, const char* table);

template <typename T, std::size_t N>
T& CheckedAt(std::array<T, N>& cells, long long index, const char* table) {
  CheckSubscript(index, 0, static_cast<long long>(N) - 1, table);
  return cells[static_cast<std::size_t>(index)];
}

// A number converted to a 16-bit (32-bit) integer: nearest, a half to the
// even one; error 6 when it does not fit.
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

// A text item read into a single-precision variable (0 when not a number).
float ItemToReal(std::string_view item);

// The text in capitals (ASCII letters only, as the runtime's UCASE$).
std::string ToCapitals(std::string_view text);

}  // namespace zq::formats
