/*
 * Gives the binary table readers their shared way in: a padded table name becomes a host path, the
 * file is opened read-only with its contents held, and records are fetched by number. Readers open
 * with OpenTableFile first and then call GetTableRecord, which turns a number outside the file
 * into error 63.
 */
#include "formats/rating_table_io.hpp"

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
  platform::RecordFile file = platform::RecordFile::Open(TableFilePath(programDrive, paddedName),
                                                         recordLength, platform::OpenMode::kReadOnly);
  // A revision's table does not change while the pass reads it.
  file.HoldContents();
  return file;
}

void GetTableRecord(const platform::RecordFile& file, std::int64_t recordNumber,
                    std::span<std::uint8_t> record) {
  // A table's file is held (OpenTableFile): its length and records come
  // from memory.
  const std::uint64_t length = file.RecordLength();
  // Testing for numbers below 1 first keeps a negative one out of the unsigned cast. The record
  // must be whole: record 5 of 128 bytes needs 640, so a file of 639 is refused.
  if (recordNumber < 1 || static_cast<std::uint64_t>(recordNumber) * length > file.Lof()) {
    throw DosError(dos_error::kBadRecordNumber, "Bad record number " +
                                                    std::to_string(recordNumber) + " in " +
                                                    file.Path().filename().string());
  }
  file.Get(recordNumber, record);
}

}  // namespace zq::formats
