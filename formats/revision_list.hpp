// Operations on the revision list ZQREV (record 1 the header, entries from
// record 2; layouts in revision_record.hpp): match, the place of a new
// entry, freeing and writing entries, counts per state, the header of a
// sorted list and the per-state listing of the installer's list reader.
// The sort itself runs through the record sorter above this layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/revision_record.hpp"
#include "platform/record_file.hpp"

namespace zq::formats {

// The revision list's file name (no extension) and its work name while sorting.
inline constexpr std::string_view kRevisionListName = "ZQREV";
inline constexpr std::string_view kRevisionListSortName = "ZQREV.TMP";

// Where an entry for a disk record goes: the first matching record, else
// the last free slot from record 2 on, else a new record behind the last.
struct RevisionListPlace {
  std::int64_t record = 0;
  bool matched = false;
};
// `diskRecord` is the record as the disk holds it (a blank state is "CW").
RevisionListPlace FindRevisionListPlace(const platform::RecordFile& list,
                                        const RevisionRecord& diskRecord);

// True when a file-list slot names a consolidation revision ("OOM").
bool IsConsolidationRevision(const RevisionRecord& record);
// A run-length compressed file "TKELVC..." is installed under the name whose
// sixth character is "D"; other names stay as they are.
std::string ExpandedTkelvName(std::string_view name);

// The entry the list stores for a disk record: the converted state, the
// TKELVC renaming unless it is a consolidation revision, "INSTALL.EXE " in
// slot 1 for an installer ("INIT") revision, and slot 1 blank for program
// code 0 outside "CW". `keptDescription`, when not null, replaces the
// disk's description (a replacement keeps the stored one).
RevisionRecord MakeRevisionListEntry(const RevisionRecord& diskRecord,
                                     const std::string* keptDescription);

// Frees record r (its state becomes one blank padded to two) and returns
// the entry as it stood.
RevisionRecord FreeRevisionListEntry(platform::RecordFile& list, std::int64_t record);
// Writes the entry at record r; a sorted header in record 1 is marked
// unsorted before it.
void WriteRevisionListEntry(platform::RecordFile& list, std::int64_t record,
                            const RevisionRecord& entry);

// Record 1 marks a sorted list. A missing or empty list is not sorted.
bool IsRevisionListSorted(const std::filesystem::path& hostPath);

// Adds the entries of the state to `all`, and those of program code 1 also
// to `programCodeOne`. A missing list counts nothing.
void CountStateRevisions(const std::filesystem::path& hostPath, std::string_view stateCode,
                         int& all, int& programCodeOne);

// The header of a sorted list: `entries` are records 2 onward in sorted
// order; the last record is entries + 1 and each state's first record is
// indexed at its place in RevisionStateTable (60 for one not in it).
RevisionListHeader BuildRevisionListHeader(const std::vector<RevisionRecord>& entries);

// The installer's in-memory list of one state and program code.
struct RevisionListing {
  struct Item {
    std::string revisionId;  // as listed (a leading "s" taken off where selected)
    std::int16_t record = 0;
    std::string fileNames;  // the first 192 bytes of the file list
    std::string description;
  };
  std::vector<Item> items;
  std::int16_t programCode = -1;  // of the last listing built
};
// Builds the listing of `stateCode` and `programCode` with the list
// selection (parameter integer 23): 1 takes ids beginning "s" only for
// program code 0 and lists them without it; 2 takes, for codes other than
// 0, 8 and 10, only ids beginning "s". A listing of the same program code
// as the last one is kept as it is.
void ReadRevisionList256(const std::filesystem::path& hostPath, std::string_view stateCode,
                         std::int16_t programCode, std::int16_t listSelection,
                         RevisionListing& listing);

}  // namespace zq::formats
