// The multiplier index LOSSCOST\LOSREV and the multiplier revision files on
// disk: every operation the multiplier program performs on them, over the
// record codecs of formats/. Both lie in LOSSCOST in the current directory
// of the program drive; each operation resolves that path once and opens,
// deletes and renames through it, so the drive entry a step names cannot
// send two steps of one operation to two places.
//
// A file that is rewritten as a whole (a sort) is written beside the
// original and renamed over it: a failure leaves the old file whole. A file
// that is missing is never created by a read or a check; it reads as empty.
// Before a write the file's read-only attribute is cleared, afterwards the
// data-file attributes are set (read-only too on a network of kind 3).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/multiplier_index.hpp"
#include "formats/multiplier_revision.hpp"

namespace zq::multipliers {

struct IndexedEntry {
  std::int16_t recordNumber = 0;
  formats::MultiplierIndexEntry entry;
};

// The whole index as it stands on disk.
struct IndexListing {
  std::uint64_t length = 0;  // bytes; 0 for a missing file
  formats::MultiplierIndexHeader header;
  formats::StateFirstRecordTable table;
  std::vector<IndexedEntry> entries;  // records 6 onward, blanked ones included
};

enum class IndexSortResult {
  kAlreadySorted,  // nothing to do (also a missing index)
  kSorted,
  kDeleted,  // the index was empty and is gone
  kNoRoom,   // less free space than twice the file and 4,096 bytes: left unsorted
};

// Commercial Auto's fleet status as the fleet menu numbers it.
enum class FleetStatus : std::int16_t { kNone = 0, kFleet = 1, kNonFleet = 2, kBoth = 3 };

struct TerritoryList {
  std::string lineDates;                 // the header's 96 bytes (zero bytes for an empty file)
  std::vector<std::string> territories;  // at most 100, in file order
};

struct LoadedTerritory {
  std::int16_t recordNumber = 0;
  formats::TerritoryFactorRecord record;
};

class MultiplierFiles {
 public:
  // programDrive: the prefix "C:"; networkKind: setting 6 of the work file.
  MultiplierFiles(std::string programDrive, int networkKind);

  const std::string& programDrive() const { return programDrive_; }
  // Absolute DOS paths, from the drive's current directory as it now is.
  std::string IndexPath() const;
  // DosError 64 unless the name is a plain DOS name.
  std::string RevisionPath(std::string_view fileName) const;
  bool RevisionExists(std::string_view fileName) const;

  // ---- the index ----
  IndexListing ReadIndex() const;
  // Appends the entry at the end the file has when it writes; a new index
  // starts as five records of zero bytes. Clears the sorted mark.
  void AddIndexEntry(const formats::MultiplierIndexEntry& entry);
  // Blanks bytes 1-2 of the record, only while it still holds the expected
  // state, date and file name; false (and nothing written) otherwise.
  bool BlankIndexEntry(std::int16_t recordNumber, const formats::MultiplierIndexEntry& expected);
  // True for a missing index too: there is nothing to sort.
  bool IndexIsSorted() const;
  IndexSortResult SortIndex();
  // The entries of a state (codes compared without regard to case) that
  // belong to the user code and company, found through the state table.
  std::vector<IndexedEntry> StateEntries(std::string_view stateCode, char userCode,
                                         int companyNumber) const;
  // The state codes of the index in the order of their first entry: codes
  // of MultiplierStateTable only, never "CW".
  std::vector<std::string> IndexStates() const;

  // ---- revision files ----
  // Nothing for a missing or empty file.
  std::optional<formats::MultiplierRevisionHeader> ReadRevisionHeader(
      std::string_view fileName) const;
  // Writes record 1 of an existing file (DosError 53 when it is missing).
  void WriteRevisionHeader(std::string_view fileName,
                           const formats::MultiplierRevisionHeader& header);
  // A new file holding only its header.
  void CreateRevisionFile(std::string_view fileName,
                          const formats::MultiplierRevisionHeader& header);
  // One record per territory (two for Commercial Auto with both fleet
  // statuses: non-fleet first, then fleet), every factor 1.0; clears the
  // header's sorted mark.
  void AddTerritoryRecords(std::string_view fileName, int lineCode,
                           const std::vector<std::string>& territories, FleetStatus fleet);
  // The territories of a line; for Commercial Auto those of one fleet code
  // (kBoth counts as fleet).
  TerritoryList ListTerritories(std::string_view fileName, int lineCode, FleetStatus fleet) const;
  // The record of one territory (the last one when several match).
  std::optional<LoadedTerritory> LoadTerritoryFactors(std::string_view fileName, int lineCode,
                                                      FleetStatus fleet,
                                                      std::string_view territory) const;
  // Writes one territory record back (renumbered, or deleted with the
  // state code in bytes 1-2) and clears the header's sorted mark.
  void WriteTerritoryRecord(std::string_view fileName, std::int16_t recordNumber,
                            const formats::TerritoryFactorRecord& record);
  // Writes the whole grid of the records (their factors) in one open.
  void WriteTerritoryFactors(std::string_view fileName,
                             const std::vector<LoadedTerritory>& territories);
  // Copies a revision file to a new name beside it (the carry-forward):
  // the copy's status, 0 when done. Never over an existing file.
  int CopyRevisionFile(std::string_view from, std::string_view to);
  // Deletes the file: 0 or the DOS error code.
  int DeleteRevisionFile(std::string_view fileName);
  bool RevisionIsSorted(std::string_view fileName) const;
  // Sorts the territory records through the library's sorter, drops the
  // records marked with the state code and rebuilds the header from the
  // file's own (with lineDates when given). 0, or the sorter's status, in
  // which case the file is left as it was.
  int SortRevisionRecords(std::string_view fileName, const std::string* lineDates = nullptr);

 private:
  void ClearForWrite(const std::string& dosPath) const;
  void SetDataAttributes(const std::string& dosPath) const;
  std::string LossCostPath(std::string_view name) const;

  std::string programDrive_;
  int networkKind_ = 0;
};

// The fleet code a territory record of the line carries for a status.
std::int16_t FleetCodeOf(int lineCode, FleetStatus fleet);

}  // namespace zq::multipliers
