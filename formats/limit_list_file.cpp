/*
 * Fills the columns of a limit table from record 1 of the files a revision names. The three
 * readers share ReadList and differ in which names they read and in what a blank name does. A list
 * whose name is skipped keeps the caller's values, and lists read before a failure stay changed.
 */
#include "formats/limit_list_file.hpp"

#include "formats/rating_table_io.hpp"
#include "platform/dos_error.hpp"

namespace zq::formats {

namespace {

// Names are numbered from 1, so name 14 is element 13. The number is not checked; callers pass
// constants from 5 to 14.
const std::string& NameAt(RevisionFileNames names, int i) {
  return names[static_cast<std::size_t>(i - 1)];
}

void ReadList(std::string_view programDrive, std::string_view name, LimitLists& lists, int list) {
  platform::RecordFile file = OpenTableFile(programDrive, name, LimitListRecord::kRecordSize);
  std::array<std::uint8_t, LimitListRecord::kRecordSize> buffer{};
  GetTableRecord(file, 1, buffer);
  file.Close();
  // The column is written only after the record has been read and decoded, so a failed read leaves
  // this list as it was.
  const LimitListRecord record = LimitListRecord::Decode(buffer);
  for (std::size_t j = 0; j < LimitListRecord::kLimitCount; ++j) {
    lists[j][static_cast<std::size_t>(list)] = record.limits[j];
  }
}

void CopyList(LimitLists& lists, int from, int to) {
  for (auto& row : lists) row[static_cast<std::size_t>(to)] = row[static_cast<std::size_t>(from)];
}

}  // namespace

LimitListRecord LimitListRecord::Decode(Bytes record) {
  if (record.size() != kRecordSize) {
    throw platform::DosError(platform::dos_error::kBadRecordNumber,
                             "limit-list record of " + std::to_string(record.size()) + " bytes");
  }
  LimitListRecord out;
  for (std::size_t j = 0; j < kLimitCount; ++j) out.limits[j] = DecodeInt16(record.data() + 2 * j);
  return out;
}

std::array<std::uint8_t, LimitListRecord::kRecordSize> LimitListRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> out{};
  for (std::size_t j = 0; j < kLimitCount; ++j) EncodeInt16(out.data() + 2 * j, limits[j]);
  return out;
}

bool IsBlankName(std::string_view name) {
  // An empty name also counts as blank.
  return name.find_first_not_of(' ') == std::string_view::npos;
}

void ReadNyFactorFiles(std::string_view programDrive, RevisionFileNames revisionFileNames,
                       LimitLists& limitLists) {
  ReadList(programDrive, NameAt(revisionFileNames, 5), limitLists, 0);
  // The copy has to follow the read of name 5, or list 1 would get the previous limits. Name 6 is
  // not consulted.
  CopyList(limitLists, 0, 1);
  for (int k = 7; k <= 9; ++k) {
    if (!IsBlankName(NameAt(revisionFileNames, k))) {
      // Name 7 goes to list 2, name 8 to list 3 and name 9 to list 4.
      ReadList(programDrive, NameAt(revisionFileNames, k), limitLists, k - 5);
    }
  }
  ReadList(programDrive, NameAt(revisionFileNames, 14), limitLists, 5);
}

void ReadFactorFileList(std::string_view programDrive, RevisionFileNames revisionFileNames,
                        LimitLists& limitLists) {
  for (int k = 5; k <= 9; ++k) {
    if (!IsBlankName(NameAt(revisionFileNames, k))) {
      ReadList(programDrive, NameAt(revisionFileNames, k), limitLists, k - 5);
    } else if (k == 6) {
      // Name 5 has been dealt with by now, so list 0 is current. If name 5 was blank too, the
      // caller's own list 0 is copied.
      CopyList(limitLists, 0, 1);
    }
  }
  ReadList(programDrive, NameAt(revisionFileNames, 14), limitLists, 5);
}

void ReadEveryLimitList(std::string_view programDrive, RevisionFileNames revisionFileNames,
                        LimitLists& limitLists) {
  for (int k = 5; k <= 9; ++k)
    ReadList(programDrive, NameAt(revisionFileNames, k), limitLists, k - 5);
  ReadList(programDrive, NameAt(revisionFileNames, 14), limitLists, 5);
}

}  // namespace zq::formats
