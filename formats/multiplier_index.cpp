/*
 * Encodes and decodes a multiplier index: a header record, the quarters of a table giving each
 * state's first record, then the entries. To write one, entries pass through SortIndexEntries, and
 * EncodeSortedIndex then has RebuildIndexHeader derive the header and table from that order before
 * joining the records. To look a state up, its position in kMultiplierStateTable selects a
 * two-byte number in the table. The last functions build and test the names of the revision files.
 */
#include "formats/multiplier_index.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "platform/ascii_text.hpp"
#include "platform/subscript.hpp"

namespace zq::formats {
namespace {

// These sums mirror the field widths used by the Decode and Encode methods below, so a changed
// record size stops the build until the fields agree.
static_assert(2 + 2 + 2 + 2 + 2 + 22 == MultiplierIndexHeader::kRecordSize);
static_assert(2 + StateFirstRecordTable::kQuarterSize == StateFirstRecordTable::kRecordSize);
static_assert(2 + 6 + MultiplierIndexEntry::kFileNameWidth + 2 + 10 ==
              MultiplierIndexEntry::kRecordSize);
// Every state of the table fits in what a reader takes.
static_assert(kMultiplierStateTable.size() * 2 <= StateFirstRecordTable::kReadTableSize);

}  // namespace

std::string UpperStateCode(std::string_view stateCode) {
  return platform::AsciiUpper(stateCode.substr(0, 2));
}

// The position found also fixes where the state's number is stored, at byte 2 * index of the
// table. Reordering kMultiplierStateTable would therefore change the meaning of existing files.
int MultiplierStateIndex(std::string_view stateCode) {
  const std::string code = UpperStateCode(stateCode);
  for (std::size_t i = 0; i < kMultiplierStateTable.size(); ++i) {
    if (kMultiplierStateTable[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

MultiplierIndexHeader MultiplierIndexHeader::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "multiplier index header");
  MultiplierIndexHeader h;
  // Fields are taken in file order, so this sequence and the one in Encode must stay the same. The
  // carried bytes are kept as they are so that a rewrite preserves them.
  FieldReader in(record);
  h.marker = in.Text(2);
  h.sortedMark = in.Int16();
  h.one = in.Int16();
  h.lastRecord = in.Int16();
  h.zero = in.Int16();
  in.Raw(h.carried);
  return h;
}

std::array<std::uint8_t, MultiplierIndexHeader::kRecordSize> MultiplierIndexHeader::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Text(marker, 2);
  out.Int16(sortedMark);
  out.Int16(one);
  out.Int16(lastRecord);
  out.Int16(zero);
  out.Raw(carried);
  return record;
}

void MultiplierIndexHeader::MarkUnsorted() {
  // The byte 0x20 is a blank, so the three integers are stored as six blanks. The marker, the zero
  // field and the carried bytes keep their values.
  constexpr std::int16_t kTwoBlanks = 0x2020;
  sortedMark = kTwoBlanks;
  one = kTwoBlanks;
  lastRecord = kTwoBlanks;
}

// A new table has the blank markers that FirstRecord asks for, so numbers set in it can be read at
// once.
StateFirstRecordTable::StateFirstRecordTable() { markers.fill("  "); }

// Quarters count from 1, and quarter q fills the table from byte (q - 1) * kQuarterSize. Both
// checks come before the first change, so a refused record leaves the table as it was.
void StateFirstRecordTable::DecodeQuarter(int quarter, Bytes record) {
  platform::CheckSubscript(quarter, 1, kQuarterCount, "state first-record table");
  CheckRecordLength(record, kRecordSize, "multiplier index state table");
  FieldReader in(record);
  markers[quarter - 1] = in.Text(2);
  for (std::size_t i = 0; i < kQuarterSize; ++i) {
    table[static_cast<std::size_t>(quarter - 1) * kQuarterSize + i] = in.Byte();
  }
}

std::array<std::uint8_t, StateFirstRecordTable::kRecordSize> StateFirstRecordTable::EncodeQuarter(
    int quarter) const {
  platform::CheckSubscript(quarter, 1, kQuarterCount, "state first-record table");
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Text(markers[quarter - 1], 2);
  for (std::size_t i = 0; i < kQuarterSize; ++i) {
    out.Byte(table[static_cast<std::size_t>(quarter - 1) * kQuarterSize + i]);
  }
  return record;
}

std::int16_t StateFirstRecordTable::FirstRecord(int stateIndex) const {
  platform::CheckSubscript(stateIndex, 0, kTableSize / 2 - 1, "state first-record table");
  const std::size_t offset = static_cast<std::size_t>(stateIndex) * 2;
  // A state beyond the part readers take gives 0, the same answer as a state without entries.
  // Record 1 is the header, so 0 cannot be mistaken for an entry's record.
  if (offset + 2 > kReadTableSize) return 0;
  // A quarter is taken only behind its two blanks; the table starts as zeros.
  const auto taken = [&](std::size_t byte) -> std::uint8_t {
    return markers[static_cast<long long>(byte / kQuarterSize)] == "  " ? table[byte] : 0;
  };
  // Each byte is judged by the marker of its own quarter. State index 3, for example, uses bytes 6
  // and 7.
  const std::uint8_t bytes[2] = {taken(offset), taken(offset + 1)};
  return DecodeInt16(bytes);
}

std::int16_t StateFirstRecordTable::FirstRecordOf(std::string_view stateCode) const {
  const int index = MultiplierStateIndex(stateCode);
  // An unknown state has index -1, which FirstRecord's subscript check would refuse, so it is
  // answered with 0 here.
  return index < 0 ? 0 : FirstRecord(index);
}

// Leaves the markers alone: a number set in a quarter whose marker is not two blanks still reads
// back as 0.
void StateFirstRecordTable::SetFirstRecord(int stateIndex, std::int16_t recordNumber) {
  platform::CheckSubscript(stateIndex, 0, kTableSize / 2 - 1, "state first-record table");
  EncodeInt16(table.data() + static_cast<std::size_t>(stateIndex) * 2, recordNumber);
}

MultiplierIndexEntry MultiplierIndexEntry::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "multiplier index entry");
  MultiplierIndexEntry e;
  FieldReader in(record);
  e.stateCode = in.Text(2);
  e.effectiveDate = in.Text(6);
  e.fileName = in.Text(kFileNameWidth);
  e.zero = in.Int16();
  in.Raw(e.carried);
  return e;
}

std::array<std::uint8_t, MultiplierIndexEntry::kRecordSize> MultiplierIndexEntry::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Text(stateCode, 2);
  out.Text(effectiveDate, 6);
  out.Text(fileName, kFileNameWidth);
  out.Int16(zero);
  out.Raw(carried);
  return record;
}

// Stricter than the filter in SortIndexEntries: a code with one blank or a zero byte is not live,
// yet it stays in the sorted index.
bool MultiplierIndexEntry::IsLive() const {
  if (stateCode.size() < 2) return false;
  for (char c : stateCode.substr(0, 2)) {
    if (c == ' ' || c == '\0') return false;
  }
  return true;
}

std::string MultiplierIndexEntry::SortKey() const {
  std::string state = stateCode;
  std::string date = effectiveDate;
  // Padding makes the key exactly eight characters, which the date slices here and the fixed array
  // in SortIndexEntries rely on.
  state.resize(2, ' ');
  date.resize(6, ' ');
  // Moves the last two date characters to the front, so NY with 070194 becomes NY940701 and plain
  // text order puts the dates of a state in sequence. Upper case keeps ny and NY together, as
  // RebuildIndexHeader expects.
  return platform::AsciiUpper(state + date.substr(4, 2) + date.substr(0, 2) + date.substr(2, 2));
}

std::vector<MultiplierIndexEntry> SortIndexEntries(std::vector<MultiplierIndexEntry> entries) {
  // The keys side by side in fixed arrays: the sort moves 12 bytes a record.
  struct Keyed {
    std::array<char, 8> key;
    std::uint32_t position;
  };
  std::vector<Keyed> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A blanked entry is dropped; anything else stays, sorted by its key.
    if (entries[i].stateCode.substr(0, 2) == "  ") continue;
    Keyed k{{}, static_cast<std::uint32_t>(i)};
    const std::string key = entries[i].SortKey();
    std::copy_n(key.begin(), k.key.size(), k.key.begin());
    keys.push_back(k);
  }
  // Stable, so entries with equal keys keep the order they came in.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<MultiplierIndexEntry> sorted;
  sorted.reserve(keys.size());
  // Each position occurs once in the keys, so no entry is moved from twice.
  for (const Keyed& k : keys) sorted.push_back(std::move(entries[k.position]));
  return sorted;
}

// Needs the entries of a state side by side, as SortIndexEntries leaves them. Only the first of
// each run is recorded, and a second run of the same state would overwrite the first one's number.
// With no entries, lastRecord is the record just before the first entry place.
MultiplierIndexHead RebuildIndexHeader(const std::vector<MultiplierIndexEntry>& sorted) {
  const std::int64_t last =
      kMultiplierIndexFirstEntryRecord - 1 + static_cast<std::int64_t>(sorted.size());
  // Checked before narrowing to 16 bits; the first-record numbers set below are never above this
  // last one, so they fit as well.
  if (last > INT16_MAX) {
    throw platform::DosError(platform::dos_error::kOverflow,
                             "the multiplier index holds more entries than record numbers reach");
  }
  MultiplierIndexHead head;
  head.header = MultiplierIndexHeader{};
  head.header.lastRecord = static_cast<std::int16_t>(last);
  std::string current = "  ";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const std::string state = UpperStateCode(sorted[i].stateCode);
    if (state == current) continue;
    current = state;
    const int index = MultiplierStateIndex(state);
    // A state missing from the table gets no first record, but its entries still count in
    // lastRecord.
    if (index >= 0) {
      head.table.SetFirstRecord(index, static_cast<std::int16_t>(kMultiplierIndexFirstEntryRecord +
                                                                 static_cast<std::int64_t>(i)));
    }
  }
  return head;
}

std::vector<std::uint8_t> EncodeSortedIndex(const std::vector<MultiplierIndexEntry>& sorted) {
  const MultiplierIndexHead head = RebuildIndexHeader(sorted);
  std::vector<std::uint8_t> bytes;
  bytes.reserve((kMultiplierIndexFirstEntryRecord - 1 + sorted.size()) *
                MultiplierIndexEntry::kRecordSize);
  const auto append = [&](const auto& record) {
    bytes.insert(bytes.end(), record.begin(), record.end());
  };
  // The header and the quarters must together fill the records before
  // kMultiplierIndexFirstEntryRecord, or the numbers in the table would point at the wrong
  // entries.
  append(head.header.Encode());
  for (int quarter = 1; quarter <= static_cast<int>(StateFirstRecordTable::kQuarterCount);
       ++quarter) {
    append(head.table.EncodeQuarter(quarter));
  }
  for (const MultiplierIndexEntry& e : sorted) append(e.Encode());
  return bytes;
}

namespace {

char CompanyDigit(int companyNumber) {
  // Only the last digit enters a file name, so 1234 gives 4 and companies 4 and 1234 share it. The
  // range check also keeps the remainder from going negative.
  platform::CheckSubscript(companyNumber, 0, 9999, "company number");
  return static_cast<char>('0' + companyNumber % 10);
}

}  // namespace

// NY, 070194, user code A and company 1234 give NY070194.LA4, twelve characters. Short parts are
// padded so that the user code stays at index 10; letter case is left as given.
std::string MultiplierRevisionFileName(std::string_view stateCode, std::string_view mmddyy,
                                       char userCode, int companyNumber) {
  std::string state(stateCode.substr(0, 2));
  std::string date(mmddyy.substr(0, 6));
  state.resize(2, ' ');
  date.resize(6, ' ');
  return state + date + ".L" + userCode + CompanyDigit(companyNumber);
}

bool MultiplierFileBelongsTo(std::string_view fileName, char userCode, int companyNumber) {
  const std::string name = platform::TrimRight(fileName, platform::kBlanksAndZeros);
  // The padding is trimmed so that the last character is the company digit, and the length test
  // must come first to make index 10 valid. The company number is range-checked only when the user
  // code matches.
  return name.size() >= 11 && name[10] == userCode && name.back() == CompanyDigit(companyNumber);
}

}  // namespace zq::formats
