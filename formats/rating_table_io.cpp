#include "formats/rating_table_io.hpp"

#include <algorithm>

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
  const std::size_t length = file.RecordLength();
  // One read, no size asked first: a record the file does not hold whole
  // is past its end.
  const bool whole =
      recordNumber >= 1 &&
      (record.size() >= length
           ? file.ReadRecords(recordNumber, record.first(length)) == length
           : static_cast<std::uint64_t>(recordNumber) * length <= file.Lof());
  if (!whole) {
    throw DosError(dos_error::kBadRecordNumber, "Bad record number " +
                                                    std::to_string(recordNumber) + " in " +
                                                    file.Path().filename().string());
  }
  if (record.size() >= length) {
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(length), record.end(), 0);
  } else {
    file.Get(recordNumber, record);
  }
}

}  // namespace zq::formats
