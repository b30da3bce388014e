/*
 * Keeps the multiplier index and the revision files it names, both made of fixed-length records
 * numbered from 1, with the header in record 1. Reads mostly load a whole file and pick records
 * out of memory, while changes open the file for update. Each header carries a sorted mark and a
 * table of first records that lookups start from. Adding or blanking entries clears the mark
 * first, and the sort methods later rebuild order, table and mark. Creating, copying or deleting a
 * revision file does not touch the index, so the caller has to keep the two in step.
 */
#include "multipliers/multiplier_files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/files/block_copy.hpp"
#include "common/files/dos_services.hpp"
#include "common/files/locks.hpp"
#include "common/files/record_sorter.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/record_file.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {
namespace {

using formats::MultiplierIndexEntry;
using formats::MultiplierIndexHeader;
using formats::MultiplierRevisionHeader;
using formats::TerritoryFactorRecord;
using platform::OpenMode;
using platform::RecordFile;

constexpr std::size_t kIndexRecord = MultiplierIndexEntry::kRecordSize;
constexpr std::size_t kRevisionRecord = MultiplierRevisionHeader::kRecordSize;
constexpr std::int64_t kFirstEntry = formats::kMultiplierIndexFirstEntryRecord;
// An index shorter than its five head records and one entry holds no revisions.
constexpr std::uint64_t kShortestIndexWithEntries = 6 * kIndexRecord;
// ListTerritories stops at this many, while LoadTerritoryFactors searches without a limit.
constexpr std::size_t kMostListedTerritories = 100;

std::filesystem::path Host(const std::string& dosPath) { return platform::HostPath(dosPath); }

// The error code keeps an unreachable path from throwing: it counts as absent, and so does a
// directory.
bool Exists(const std::string& dosPath) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Host(dosPath), ec);
}

// An absent file reads as an empty one, so callers need only test for zero records.
std::vector<std::uint8_t> ReadAll(const std::string& dosPath) {
  if (!Exists(dosPath)) return {};
  return platform::ReadWholeFile(Host(dosPath));
}

// Record numbers start at 1: with a length of 128, record 3 begins at byte 256. The range is not
// checked here, so callers stay between 1 and WholeRecords.
formats::Bytes RecordAt(const std::vector<std::uint8_t>& bytes, std::size_t recordLength,
                        std::int64_t recordNumber) {
  return formats::Bytes(bytes.data() + static_cast<std::size_t>(recordNumber - 1) * recordLength,
                        recordLength);
}

// An incomplete record at the end is not counted: 1000 bytes in records of 128 give 7.
std::int64_t WholeRecords(const std::vector<std::uint8_t>& bytes, std::size_t recordLength) {
  return static_cast<std::int64_t>(bytes.size() / recordLength);
}

// Compares without the padding on the right, since a name read from a record may be filled up to
// its field's width.
bool SameText(std::string_view a, std::string_view b) {
  return platform::TrimRight(a, platform::kBlanksAndZeros) ==
         platform::TrimRight(b, platform::kBlanksAndZeros);
}

// Before an entry changes: a change that then fails leaves an index that is
// only sorted again, never one whose sorted state table misses the change.
void MarkIndexUnsorted(RecordFile& file) {
  MultiplierIndexHeader header = MultiplierIndexHeader::Decode(file.Get(1));
  // A header already marked unsorted is not written again.
  if (header.IsSorted()) {
    header.MarkUnsorted();
    file.Put(1, header.Encode());
  }
}

}  // namespace

// The fleet code is 0 for every line but commercial auto. There, anything other than non-fleet
// gives the fleet code, including kBoth, so a caller that wants both must handle them itself, as
// AddTerritoryRecords does.
std::int16_t FleetCodeOf(int lineCode, FleetStatus fleet) {
  if (lineCode != formats::kCommercialAutoLineCode) return 0;
  return fleet == FleetStatus::kNonFleet ? formats::kNonFleetCode : formats::kFleetCode;
}

MultiplierFiles::MultiplierFiles(std::string programDrive, int networkKind)
    : programDrive_(std::move(programDrive)), networkKind_(networkKind) {}

// Every path is absolute, below LOSSCOST on the program drive, and does not depend on the current
// directory.
std::string MultiplierFiles::LossCostPath(std::string_view name) const {
  return platform::Drives().Absolute(programDrive_ + "LOSSCOST\\" + std::string(name)).ToString();
}

std::string MultiplierFiles::IndexPath() const { return LossCostPath("LOSREV"); }

// The file name can come from an index record, so it goes through the DOS name check before it
// becomes part of a path.
std::string MultiplierFiles::RevisionPath(std::string_view fileName) const {
  return LossCostPath(platform::CheckedDosName(fileName));
}

bool MultiplierFiles::RevisionExists(std::string_view fileName) const {
  return Exists(RevisionPath(fileName));
}

// Comes before each open for update, because a read-only file would refuse it.
void MultiplierFiles::ClearForWrite(const std::string& dosPath) const {
  int mask = common::dos_attribute::kReadOnly;
  // A file that is not there yet has nothing to clear.
  common::ClearFileAttributes(dosPath, mask);
}

// Counterpart of ClearForWrite: gives the file its data attributes once the writing is finished
// and the file is closed.
void MultiplierFiles::SetDataAttributes(const std::string& dosPath) const {
  int attributes = networkKind_ == 3 ? 129 : 128;
  common::SetDataFileAttributes(dosPath, attributes);
}

// ---- the index ----------------------------------------------------------

IndexListing MultiplierFiles::ReadIndex() const {
  IndexListing listing;
  const std::vector<std::uint8_t> bytes = ReadAll(IndexPath());
  // The length is kept in bytes, because StateEntries and IndexStates use it to tell an index
  // without entries.
  listing.length = bytes.size();
  const std::int64_t records = WholeRecords(bytes, kIndexRecord);
  if (records >= 1)
    listing.header = MultiplierIndexHeader::Decode(RecordAt(bytes, kIndexRecord, 1));
  // The state table lies in four parts in records 2 to 5. A file that ends sooner leaves the
  // remaining parts at their initial values.
  for (int part = 1; part <= 4 && part + 1 <= records; ++part) {
    listing.table.DecodeQuarter(part, RecordAt(bytes, kIndexRecord, part + 1));
  }
  for (std::int64_t r = kFirstEntry; r <= records; ++r) {
    // Numbers beyond 32767 are held at that limit instead of wrapping to negative ones.
    listing.entries.push_back({static_cast<std::int16_t>(std::min<std::int64_t>(r, INT16_MAX)),
                               MultiplierIndexEntry::Decode(RecordAt(bytes, kIndexRecord, r))});
  }
  return listing;
}

// Appends the entry at the end and leaves the index unsorted. It does not look for an equal entry,
// so adding one twice gives two records.
void MultiplierFiles::AddIndexEntry(const MultiplierIndexEntry& entry) {
  const std::string path = IndexPath();
  ClearForWrite(path);
  RecordFile file = RecordFile::Open(Host(path), kIndexRecord, OpenMode::kUpdate);
  // A new index first gets its head records as zeros, so that the first entry lands on record 6,
  // where readers expect it.
  if (file.Lof() == 0) {
    const std::array<std::uint8_t, kIndexRecord> zeros{};
    for (std::int64_t r = 1; r < kFirstEntry; ++r) file.Put(r, zeros);
  }
  // The end as it is now: another station may have appended meanwhile.
  if (file.RecordCount() + 1 > INT16_MAX) {
    throw platform::DosError(platform::dos_error::kOverflow, "the multiplier index is full");
  }
  const std::int64_t at = file.RecordCount() + 1;
  // The mark is cleared before the entry is written, so a failed write cannot leave a new record
  // under a sorted mark.
  MarkIndexUnsorted(file);
  file.Put(at, entry.Encode());
  file.Close();
  SetDataAttributes(path);
}

// Removes an entry by blanking its state code. The record stays in place, so the numbers of the
// others don't change. False means that nothing was blanked.
bool MultiplierFiles::BlankIndexEntry(std::int16_t recordNumber,
                                      const MultiplierIndexEntry& expected) {
  const std::string path = IndexPath();
  // Records 1 to 5 are the header and the state table and must not be blanked as entries.
  if (!Exists(path) || recordNumber < kFirstEntry) return false;
  ClearForWrite(path);
  RecordFile file = RecordFile::Open(Host(path), kIndexRecord, OpenMode::kUpdateExisting);
  bool blanked = false;
  if (recordNumber <= file.RecordCount()) {
    std::vector<std::uint8_t> record = file.Get(recordNumber);
    const MultiplierIndexEntry now = MultiplierIndexEntry::Decode(record);
    // The record number comes from an earlier reading, and a sort since then may have moved the
    // entries. State, date and file name must all still match, or another revision would be lost.
    if (formats::UpperStateCode(now.stateCode) == formats::UpperStateCode(expected.stateCode) &&
        now.effectiveDate == expected.effectiveDate && SameText(now.fileName, expected.fileName)) {
      // Only the two characters of the state code change; the rest of the record is written back
      // as it was read.
      record[0] = ' ';
      record[1] = ' ';
      MarkIndexUnsorted(file);
      file.Put(recordNumber, record);
      blanked = true;
    }
  }
  file.Close();
  SetDataAttributes(path);
  return blanked;
}

bool MultiplierFiles::IndexIsSorted() const {
  const std::string path = IndexPath();
  // Without an index there is nothing to sort.
  if (!Exists(path)) return true;
  RecordFile file = RecordFile::Open(Host(path), kIndexRecord, OpenMode::kReadOnly);
  return MultiplierIndexHeader::Decode(file.Get(1)).IsSorted() && file.Lof() > 0;
}

// Rewrites the index in order with a new header and state table. Record numbers obtained earlier
// are no longer valid after kSorted.
IndexSortResult MultiplierFiles::SortIndex() {
  const std::string path = IndexPath();
  if (IndexIsSorted()) return IndexSortResult::kAlreadySorted;
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  // An index file of no bytes is deleted instead of sorted.
  if (bytes.empty()) {
    common::DeleteFile(path);
    return IndexSortResult::kDeleted;
  }
  const common::DiskFreeSpace space = common::GetDiskFreeSpace(programDrive_);
  const std::int64_t freeBytes =
      space.availableClusters * space.sectorsPerCluster * space.bytesPerSector;
  // Asks for twice the index plus 4096 bytes before anything is written: an index of 10,000 bytes
  // needs 24,096 free. Without the room the old index stays as it is.
  if (freeBytes < 2 * static_cast<std::int64_t>(bytes.size()) + 4096)
    return IndexSortResult::kNoRoom;

  std::vector<MultiplierIndexEntry> entries;
  const std::int64_t records = WholeRecords(bytes, kIndexRecord);
  // Only the entries are carried over; the five head records are made anew from their sorted
  // order.
  for (std::int64_t r = kFirstEntry; r <= records; ++r) {
    entries.push_back(MultiplierIndexEntry::Decode(RecordAt(bytes, kIndexRecord, r)));
  }
  const std::vector<std::uint8_t> sorted =
      formats::EncodeSortedIndex(formats::SortIndexEntries(std::move(entries)));
  ClearForWrite(path);
  platform::ReplaceFile(Host(path), sorted);
  SetDataAttributes(path);
  return IndexSortResult::kSorted;
}

// Finds the revisions of one state that belong to the user code and company, in index order. It
// relies on the state table, so a state whose first entry was added since the last sort is not
// found until SortIndex has run.
std::vector<IndexedEntry> MultiplierFiles::StateEntries(std::string_view stateCode, char userCode,
                                                        int companyNumber) const {
  std::vector<IndexedEntry> found;
  const IndexListing index = ReadIndex();
  if (index.length < kShortestIndexWithEntries) return found;
  const std::int16_t first = index.table.FirstRecordOf(stateCode);
  if (first <= 0) return found;
  const std::string wanted = formats::UpperStateCode(stateCode);
  // Runs to the end of the index rather than stopping at the next state, so entries appended after
  // the sorted part are found too.
  for (const IndexedEntry& e : index.entries) {
    if (e.recordNumber < first) continue;
    if (formats::UpperStateCode(e.entry.stateCode) != wanted) continue;
    if (!formats::MultiplierFileBelongsTo(e.entry.fileName, userCode, companyNumber)) continue;
    found.push_back(e);
  }
  return found;
}

// Reads the entries and not the state table, so it also sees states added since the last sort.
// Each state comes once, in the order of its first entry; countrywide and codes outside the state
// table are left out.
std::vector<std::string> MultiplierFiles::IndexStates() const {
  std::vector<std::string> states;
  const IndexListing index = ReadIndex();
  if (index.length < kShortestIndexWithEntries) return states;
  for (const IndexedEntry& e : index.entries) {
    const std::string code = formats::UpperStateCode(e.entry.stateCode);
    if (code == "CW" || formats::MultiplierStateIndex(code) < 0) continue;
    if (std::find(states.begin(), states.end(), code) == states.end()) states.push_back(code);
  }
  return states;
}

// ---- revision files -----------------------------------------------------

std::optional<MultiplierRevisionHeader> MultiplierFiles::ReadRevisionHeader(
    std::string_view fileName) const {
  const std::string path = RevisionPath(fileName);
  if (!Exists(path)) return std::nullopt;
  RecordFile file = RecordFile::Open(Host(path), kRevisionRecord, OpenMode::kReadOnly);
  // An empty file gives the same answer as an absent one: no header.
  if (file.Lof() == 0) return std::nullopt;
  return MultiplierRevisionHeader::Decode(file.Get(1));
}

// Replaces record 1 and leaves the territory records alone. The file must already exist, since
// this open mode does not create it.
void MultiplierFiles::WriteRevisionHeader(std::string_view fileName,
                                          const MultiplierRevisionHeader& header) {
  const std::string path = RevisionPath(fileName);
  ClearForWrite(path);
  RecordFile file = RecordFile::Open(Host(path), kRevisionRecord, OpenMode::kUpdateExisting);
  file.Put(1, header.Encode());
  file.Close();
  SetDataAttributes(path);
}

// The new file holds the header alone; its territories follow through AddTerritoryRecords.
// Contents already under that name are replaced.
void MultiplierFiles::CreateRevisionFile(std::string_view fileName,
                                         const MultiplierRevisionHeader& header) {
  const std::string path = RevisionPath(fileName);
  const auto record = header.Encode();
  platform::ReplaceFile(Host(path), record);
  SetDataAttributes(path);
}

// Appends one record per territory with the factors at their initial values. They go to the end,
// out of order, so the file needs SortRevisionRecords afterwards.
void MultiplierFiles::AddTerritoryRecords(std::string_view fileName, int lineCode,
                                          const std::vector<std::string>& territories,
                                          FleetStatus fleet) {
  // Nothing to add must not clear the sorted mark.
  if (territories.empty()) return;
  const std::string path = RevisionPath(fileName);
  ClearForWrite(path);
  RecordFile file = RecordFile::Open(Host(path), kRevisionRecord, OpenMode::kUpdateExisting);
  std::vector<std::int16_t> codes;
  if (lineCode == formats::kCommercialAutoLineCode && fleet == FleetStatus::kBoth) {
    // With both fleets each territory gets two records, non-fleet first: 3 territories add 6
    // records.
    codes = {formats::kNonFleetCode, formats::kFleetCode};
  } else {
    codes = {FleetCodeOf(lineCode, fleet)};
  }
  // The mark before the records: records added under a sorted mark would
  // never be sorted in.
  MultiplierRevisionHeader header = MultiplierRevisionHeader::Decode(file.Get(1));
  if (header.IsSorted()) {
    header.MarkTerritoriesAdded();
    file.Put(1, header.Encode());
  }
  for (const std::string& territory : territories) {
    for (std::int16_t code : codes) {
      TerritoryFactorRecord record;
      record.lineCode = static_cast<std::int16_t>(lineCode);
      record.territory = territory;
      record.fleetCode = code;
      // Record numbers are kept in 16 bits, so 32767 is the last usable one. The test is made per
      // record, and those appended before the limit stay in the file.
      if (file.RecordCount() + 1 > INT16_MAX) {
        throw platform::DosError(platform::dos_error::kOverflow,
                                 "the multiplier revision file is full");
      }
      file.Put(file.RecordCount() + 1, record.Encode());
    }
  }
  file.Close();
  SetDataAttributes(path);
}

// Lists the territories of one line in file order and returns the dates of all lines with them,
// even when the line has no territories.
TerritoryList MultiplierFiles::ListTerritories(std::string_view fileName, int lineCode,
                                               FleetStatus fleet) const {
  TerritoryList list;
  const std::vector<std::uint8_t> bytes = ReadAll(RevisionPath(fileName));
  const std::int64_t records = WholeRecords(bytes, kRevisionRecord);
  if (records == 0) {
    // Twelve dates of 8 characters, so callers can cut out a line's date without testing whether
    // the file was there.
    list.lineDates = std::string(96, '\0');
    return list;
  }
  const MultiplierRevisionHeader header =
      MultiplierRevisionHeader::Decode(RecordAt(bytes, kRevisionRecord, 1));
  list.lineDates = header.lineEffectiveDates;
  if (lineCode < 0 || lineCode > 11) return list;
  const std::int16_t first = header.LineFirstRecord(lineCode);
  if (first <= 0) return list;
  const std::int16_t fleetCode = FleetCodeOf(lineCode, fleet);
  // Starts at the line's first record but tests every record after it, because records added since
  // the last sort lie behind those of other lines.
  for (std::int64_t r = first; r <= records && list.territories.size() < kMostListedTerritories;
       ++r) {
    const TerritoryFactorRecord t =
        TerritoryFactorRecord::Decode(RecordAt(bytes, kRevisionRecord, r));
    if (t.lineCode != lineCode) continue;
    if (lineCode == formats::kCommercialAutoLineCode && t.fleetCode != fleetCode) continue;
    list.territories.push_back(t.territory);
  }
  return list;
}

// Returns the territory's record with its number, which the write methods need to put it back. The
// territory must match exactly, padding included.
std::optional<LoadedTerritory> MultiplierFiles::LoadTerritoryFactors(
    std::string_view fileName, int lineCode, FleetStatus fleet, std::string_view territory) const {
  const std::vector<std::uint8_t> bytes = ReadAll(RevisionPath(fileName));
  const std::int64_t records = WholeRecords(bytes, kRevisionRecord);
  if (records == 0 || lineCode < 0 || lineCode > 11) return std::nullopt;
  const MultiplierRevisionHeader header =
      MultiplierRevisionHeader::Decode(RecordAt(bytes, kRevisionRecord, 1));
  const std::int16_t first = header.LineFirstRecord(lineCode);
  if (first <= 0) return std::nullopt;
  const std::int16_t fleetCode = FleetCodeOf(lineCode, fleet);
  std::optional<LoadedTerritory> found;
  for (std::int64_t r = first; r <= records; ++r) {
    TerritoryFactorRecord t = TerritoryFactorRecord::Decode(RecordAt(bytes, kRevisionRecord, r));
    if (t.lineCode != lineCode || t.territory != territory) continue;
    if (lineCode == formats::kCommercialAutoLineCode && t.fleetCode != fleetCode) continue;
    // The search goes on after a match, so of several equal records the last one in the file is
    // returned.
    found = LoadedTerritory{static_cast<std::int16_t>(r), std::move(t)};
  }
  return found;
}

// Writes back a record whose line, territory or state mark may have changed, and therefore clears
// the sorted mark. WriteTerritoryFactors is the one for changes to factors alone.
void MultiplierFiles::WriteTerritoryRecord(std::string_view fileName, std::int16_t recordNumber,
                                           const TerritoryFactorRecord& record) {
  const std::string path = RevisionPath(fileName);
  ClearForWrite(path);
  RecordFile file = RecordFile::Open(Host(path), kRevisionRecord, OpenMode::kUpdateExisting);
  // Record 1 is the header, and a number past the end would lengthen the file.
  if (recordNumber < 2 || recordNumber > file.RecordCount()) {
    throw platform::DosError(platform::dos_error::kBadRecordNumber,
                             "territory record " + std::to_string(recordNumber));
  }
  MultiplierRevisionHeader header = MultiplierRevisionHeader::Decode(file.Get(1));
  if (header.IsSorted()) {
    header.MarkTerritoriesAdded();
    file.Put(1, header.Encode());
  }
  file.Put(recordNumber, record.Encode());
  file.Close();
  SetDataAttributes(path);
}

// Writes the records back under their own numbers and leaves the sorted mark as it is. This holds
// only while line, territory and fleet code are those that were loaded, since a changed key would
// be out of order under a sorted mark.
void MultiplierFiles::WriteTerritoryFactors(std::string_view fileName,
                                            const std::vector<LoadedTerritory>& territories) {
  const std::string path = RevisionPath(fileName);
  ClearForWrite(path);
  RecordFile file = RecordFile::Open(Host(path), kRevisionRecord, OpenMode::kUpdateExisting);
  for (const LoadedTerritory& t : territories) {
    // Each number is tested just before its own write, so a bad one throws after the earlier
    // territories have been written.
    if (t.recordNumber < 2 || t.recordNumber > file.RecordCount()) {
      throw platform::DosError(platform::dos_error::kBadRecordNumber,
                               "territory record " + std::to_string(t.recordNumber));
    }
    file.Put(t.recordNumber, t.record.Encode());
  }
  file.Close();
  SetDataAttributes(path);
}

int MultiplierFiles::CopyRevisionFile(std::string_view from, std::string_view to) {
  const std::string target = RevisionPath(to);
  // An existing target is never overwritten; the caller gets the status of a target that could not
  // be created.
  if (Exists(target)) return common::copy_status::kTargetNotCreated;
  return common::CopyFile(RevisionPath(from), target);
}

int MultiplierFiles::DeleteRevisionFile(std::string_view fileName) {
  const std::string path = RevisionPath(fileName);
  // A read-only file would otherwise resist deletion.
  ClearForWrite(path);
  return common::DeleteFile(path);
}

bool MultiplierFiles::RevisionIsSorted(std::string_view fileName) const {
  const std::optional<MultiplierRevisionHeader> header = ReadRevisionHeader(fileName);
  // A file that is absent or empty counts as sorted, since it has nothing to put in order.
  return !header.has_value() || header->IsSorted();
}

// Sorts the territory records, drops the deleted ones for good and rebuilds the header. Returns 0
// when done or when there are no records, otherwise the sorter's status, with the revision file
// unchanged. The line dates may be null.
int MultiplierFiles::SortRevisionRecords(std::string_view fileName, const std::string* lineDates) {
  const std::string name = platform::CheckedDosName(fileName);
  const std::string path = RevisionPath(name);
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  const std::int64_t records = WholeRecords(bytes, kRevisionRecord);
  if (records == 0) return 0;
  const MultiplierRevisionHeader own =
      MultiplierRevisionHeader::Decode(RecordAt(bytes, kRevisionRecord, 1));

  // The sorter's output beside the file, named after it alone: the user
  // code and company digit stay in its extension, so two revisions of one
  // state and date never share it.
  std::string tempName = name.substr(0, std::min<std::size_t>(8, name.find('.')));
  // A full name such as "ABCDEFGH.X12" gives "ABCDEFGH.T12"; a name shorter than 12 characters
  // gets ".TMP".
  tempName += ".T" + (name.size() >= 12 ? name.substr(10, 2) : std::string("MP"));
  const std::string tempPath = LossCostPath(tempName);

  common::SortControl control;
  control.sortOperation = common::sort_operation::kStart;
  control.recordLength = static_cast<std::int16_t>(kRevisionRecord);
  control.keyLength = static_cast<std::int16_t>(TerritoryFactorRecord::kKeyLength);
  // The key starts at the first byte of the record, where the line code is, so the records come
  // out grouped by line.
  control.keyOffset = 0;
  // Equal keys are let through, so two records of the same territory don't stop the sort.
  control.allowDuplicates = 1;
  common::RecordSortCommand(control, tempPath);
  if (control.sortOperation != 0) return control.sortOperation;
  const auto add = [&](std::string_view record) {
    control.sortOperation = common::sort_operation::kAdd;
    common::RecordSortCommand(control, record);
    return control.sortOperation;
  };
  // A record of zero bytes sorts first and holds the place of the header.
  if (const int status = add(std::string(kRevisionRecord, '\0')); status != 0) return status;
  const std::string state = own.stateCode.substr(0, 2);
  for (std::int64_t r = 1; r <= records; ++r) {
    const formats::Bytes record = RecordAt(bytes, kRevisionRecord, r);
    const std::string_view text(reinterpret_cast<const char*>(record.data()), record.size());
    // The header and the deleted territories carry the state code.
    if (text.substr(0, 2) == state) continue;
    if (const int status = add(text); status != 0) return status;
  }
  control.sortOperation = common::sort_operation::kFinish;
  common::RecordSortCommand(control, "");
  if (control.sortOperation != 0) return control.sortOperation;

  // Deletes the sorter's output on every way out from here, exceptions included. The error code
  // keeps the destructor itself from throwing.
  struct RemoveTemp {
    std::filesystem::path host;
    ~RemoveTemp() {
      std::error_code ec;
      std::filesystem::remove(host, ec);
    }
  } removeTemp{Host(tempPath)};
  std::vector<std::uint8_t> sorted = platform::ReadWholeFile(removeTemp.host);
  std::vector<std::uint8_t> lineCodes;
  // Starts at the second record, as the first is the zero placeholder. The line codes in their
  // sorted order are what the new table of first records is built from.
  for (std::size_t offset = kRevisionRecord; offset + kRevisionRecord <= sorted.size();
       offset += kRevisionRecord) {
    lineCodes.push_back(sorted[offset]);
  }
  const auto header = formats::RebuildRevisionHeader(own, lineCodes, lineDates).Encode();
  // The header overwrites the placeholder, so no record moves and the first-record numbers stay
  // right.
  std::copy(header.begin(), header.end(), sorted.begin());
  ClearForWrite(path);
  // The revision file is touched only now, when the complete sorted contents are in memory.
  platform::ReplaceFile(Host(path), sorted);
  SetDataAttributes(path);
  return 0;
}

}  // namespace zq::multipliers
