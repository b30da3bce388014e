// Pieces shared by the readers of a revision's rating tables: where a table
// file lies and whole-record reads checked against the file.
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

}  // namespace zq::formats
