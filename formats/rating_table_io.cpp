#include "formats/rating_table_io.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/dos_path.hpp"

namespace zq::formats {

using platform::DosError;
namespace dos_error = platform::dos_error;

std::filesystem::path TableFilePath(std::string_view programDrive, std::string_view paddedName) {
  const std::string name = platform::CheckedDosName(paddedName);
  return platform::HostPath(std::string(programDrive) + name);
}

platform::RecordFile OpenTableFile(std::string_view programDrive, std::string_view paddedName,
                                   std::size_t recordLength) {
  return platform::RecordFile::Open(TableFilePath(programDrive, paddedName), recordLength,
                                    platform::OpenMode::kReadOnly);
}

void GetTableRecord(const platform::RecordFile& file, std::int64_t recordNumber,
                    std::span<std::uint8_t> record) {
  const std::uint64_t length = file.RecordLength();
  if (recordNumber < 1 || static_cast<std::uint64_t>(recordNumber) * length > file.Lof()) {
    throw DosError(dos_error::kBadRecordNumber, "Bad record number " +
                                                    std::to_string(recordNumber) + " in " +
                                                    file.Path().filename().string());
  }
  file.Get(recordNumber, record);
}

void CheckSubscript(long long index, long long low, long long high, const char* table) {
  if (index < low || index > high) {
    throw DosError(dos_error::kSubscriptOutOfRange, std::string("Subscript out of range: ") +
                                                        table + "(" + std::to_string(index) + ")");
  }
}

std::int16_t RoundToInt16(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0))
    throw DosError(dos_error::kOverflow, "Overflow");
  return static_cast<std::int16_t>(rounded);
}

std::int32_t RoundToInt32(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    throw DosError(dos_error::kOverflow, "Overflow");
  }
  return static_cast<std::int32_t>(rounded);
}

float ItemToReal(std::string_view item) {
  const std::string text(item);
  return std::strtof(text.c_str(), nullptr);
}

std::string ToCapitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace zq::formats
