/*
 * Finds, builds, writes, frees, counts and lists the entries of a revision list, whose records are
 * numbered from 1. To store a disk record, a caller finds its place, builds the entry from it and
 * writes it there; the write first takes the sorted mark off the header. BuildRevisionListHeader
 * makes the header that carries the mark for a list sorted again. The scans compare raw leading
 * bytes, with the state at offset 0 and the program code at offset 2.
 */
#include "formats/revision_list.hpp"

#include <cctype>

namespace zq::formats {
namespace {

using platform::OpenMode;
using platform::RecordFile;

constexpr std::size_t kRecord = RevisionRecord::kRecordSize;

// The header is told by its two leading blanks. A freed entry has them too, so the answer means
// something for record 1 alone.
bool IsHeaderRecord(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() == kRecord && bytes[0] == ' ' && bytes[1] == ' ';
}

RevisionRecord ReadEntry(const RecordFile& list, std::int64_t record) {
  return RevisionRecord::Decode(list.Get(record));
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// The key is built from the converted state, so a blank disk state finds a stored CW entry. It is
// compared with the first ten bytes of a record, which spares decoding it.
RevisionListPlace FindRevisionListPlace(const RecordFile& list, const RevisionRecord& diskRecord) {
  RevisionRecord converted = diskRecord;
  converted.stateCode = ListStateCode(diskRecord.stateCode);
  const std::string key = converted.MatchKey();
  const std::int64_t last = list.RecordCount();
  std::int64_t freeSlot = 0;
  for (std::int64_t r = 1; r <= last; ++r) {
    const std::vector<std::uint8_t> bytes = list.Get(r);
    if (std::string_view(reinterpret_cast<const char*>(bytes.data()), 10) == key) {
      return {r, true};
    }
    // The scan goes on past a free slot because a match may still follow. Later slots replace
    // earlier ones, so with 3 and 5 free the result is 5. Record 1 is left out because the header
    // begins with a blank too.
    if (r >= 2 && bytes[0] == ' ') freeSlot = r;
  }
  return {freeSlot != 0 ? freeSlot : last + 1, false};
}

bool IsConsolidationRevision(const RevisionRecord& record) {
  for (const std::string& name : record.fileList) {
    if (name.find("OOM") != std::string::npos) return true;
  }
  return false;
}

std::string ExpandedTkelvName(std::string_view name) {
  std::string out(name);
  if (out.starts_with("TKELVC")) out[5] = 'D';
  return out;
}

RevisionRecord MakeRevisionListEntry(const RevisionRecord& diskRecord,
                                     const std::string* keptDescription) {
  RevisionRecord entry = diskRecord;
  entry.stateCode = ListStateCode(diskRecord.stateCode);
  if (keptDescription != nullptr) entry.description = *keptDescription;
  if (!IsConsolidationRevision(diskRecord)) {
    for (int i = 1; i <= static_cast<int>(RevisionRecord::kFileNameCount); ++i) {
      entry.SetFileName(i, ExpandedTkelvName(entry.FileName(i)));
    }
  }
  if (diskRecord.revisionId.find("INIT") != std::string::npos) entry.SetFileName(1, "INSTALL.EXE ");
  // Must come last: an INIT revision for NY with program code 0 ends with a blank slot 1, while
  // one for CW keeps INSTALL.EXE.
  if (entry.stateCode != "CW" && entry.programCode == 0) entry.SetFileName(1, "");
  return entry;
}

RevisionRecord FreeRevisionListEntry(RecordFile& list, std::int64_t record) {
  RevisionRecord old = ReadEntry(list, record);
  RevisionRecord freed = old;
  freed.stateCode = "  ";
  list.Put(record, freed.Encode());
  return old;
}

void WriteRevisionListEntry(RecordFile& list, std::int64_t record, const RevisionRecord& entry) {
  // The mark first: a list whose entry write fails is only sorted again,
  // while an entry written under a sorted mark would be looked up in the
  // wrong place.
  if (record != 1 && list.RecordCount() >= 1) {
    const std::vector<std::uint8_t> first = list.Get(1);
    if (IsHeaderRecord(first)) {
      RevisionListHeader header = RevisionListHeader::Decode(first);
      if (header.IsSorted()) {
        header.MarkUnsorted();
        list.Put(1, header.Encode());
      }
    }
  }
  list.Put(record, entry.Encode());
}

bool IsRevisionListSorted(const std::filesystem::path& hostPath) {
  if (!Exists(hostPath)) return false;
  const RecordFile list = RecordFile::Open(hostPath, kRecord, OpenMode::kReadOnly);
  if (list.RecordCount() < 1) return false;
  return RevisionListHeader::Decode(list.Get(1)).IsSorted();
}

void CountStateRevisions(const std::filesystem::path& hostPath, std::string_view stateCode,
                         int& all, int& programCodeOne) {
  if (!Exists(hostPath)) return;
  const RecordFile list = RecordFile::Open(hostPath, kRecord, OpenMode::kReadOnly);
  const std::int64_t last = list.RecordCount();
  // Starting at record 1 does not count the header, since its leading blanks match no named state.
  for (std::int64_t r = 1; r <= last; ++r) {
    const std::vector<std::uint8_t> bytes = list.Get(r);
    if (std::string_view(reinterpret_cast<const char*>(bytes.data()), 2) != stateCode) continue;
    ++all;
    if (DecodeInt16(bytes.data() + 2) == 1) ++programCodeOne;
  }
}

RevisionListHeader BuildRevisionListHeader(const std::vector<RevisionRecord>& entries) {
  RevisionListHeader header;
  header.MarkSorted();
  header.reserved.fill(0);
  header.stateIndexTable.fill(0);
  header.lastRecord = static_cast<std::int16_t>(entries.size() + 1);
  // Starting from two blanks keeps freed entries at the front out of the index. Equal states must
  // stand together: a state that came back later would overwrite the place of its first record.
  std::string current = "  ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& state = entries[i].stateCode;
    if (state == current) continue;
    current = state;
    header.stateIndexTable[RevisionStateIndex(state)] = static_cast<std::int16_t>(i + 2);
  }
  return header;
}

void ReadRevisionList256(const std::filesystem::path& hostPath, std::string_view stateCode,
                         std::int16_t programCode, std::int16_t listSelection,
                         RevisionListing& listing) {
  // The program code alone is compared. A caller that changes the state or the selection but not
  // the code must set listing.programCode to -1 to get a new listing.
  if (programCode == listing.programCode) return;
  listing.items.clear();
  // Set before the file is looked for, so a missing list leaves an empty listing that the next
  // call with this code keeps.
  listing.programCode = programCode;
  if (!Exists(hostPath)) return;
  const RecordFile list = RecordFile::Open(hostPath, kRecord, OpenMode::kReadOnly);
  const std::int64_t last = list.RecordCount();
  for (std::int64_t r = 1; r <= last; ++r) {
    const std::vector<std::uint8_t> bytes = list.Get(r);
    if (std::string_view(reinterpret_cast<const char*>(bytes.data()), 2) != stateCode) continue;
    if (DecodeInt16(bytes.data() + 2) != programCode) continue;
    const RevisionRecord entry = RevisionRecord::Decode(bytes);
    std::string id = entry.revisionId;
    const bool marked = !id.empty() && id[0] == 's';
    if (listSelection == 1 && marked) {
      if (programCode != 0) continue;
      // The id is not padded again: "sZQ1  " becomes the five characters "ZQ1  ".
      id.erase(0, 1);
    }
    if (listSelection == 2 && programCode != 0 && programCode != 8 && programCode != 10 &&
        !marked) {
      continue;
    }
    std::string names;
    for (const std::string& name : entry.fileList) names += name;
    listing.items.push_back({id, static_cast<std::int16_t>(r), names, entry.description});
  }
}

}  // namespace zq::formats
