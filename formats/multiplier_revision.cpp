/*
 * Converts the 384-byte records of a multiplier revision file to and from structs, maps factor
 * grid positions as shown to their stored cells, and builds the header of a new or newly sorted
 * file. Decode and Encode step through the fields in one shared order, so the order of their
 * statements is the file layout. Access by shown position runs from the record's line code through
 * StoredFactorCell and StoredFactorRow to Cell or SetCell. No file is opened here; callers supply
 * the bytes and the sorted line codes.
 */
#include "formats/multiplier_revision.hpp"

#include <cstdint>

#include "platform/subscript.hpp"

namespace zq::formats {
namespace {

using H = MultiplierRevisionHeader;
// The terms are the field widths in record order. A changed width or count fails here, but two
// swapped fields would not.
static_assert(2 + 2 + 2 + 2 + 4 + H::kLineTableEntries * 2 + 60 + 9 + 2 +
                  H::kLineTableEntries * H::kLineDateWidth + 8 + 2 + H::kMinimumPremiumCount * 2 +
                  2 + 39 ==
              H::kRecordSize);
// The + 1 is the 91st real, stored behind the 90 grid cells.
static_assert(2 + 3 + 2 + 2 + 2 + 4 + (TerritoryFactorRecord::kCellCount + 1) * 4 + 2 + 2 + 1 ==
              TerritoryFactorRecord::kRecordSize);
// The General Liability word of the header sits at bytes 27-28 (1-based).
static_assert(12 + 2 * kGeneralLiabilityLineCode == 26);

}  // namespace

// Both shapes come to 90 cells (15 x 6 and 18 x 5), so one record layout serves every line. A line
// code that is not known also gets 18 x 5.
FactorGridShape FactorGridOf(int lineCode) {
  if (lineCode == kGeneralLiabilityLineCode) return FactorGridShape{15, 6};
  return FactorGridShape{18, 5};
}

int StoredFactorRow(int lineCode, int shownRow) {
  platform::CheckSubscript(shownRow, 1, FactorGridOf(lineCode).rows, "factor grid rows");
  // Each special case rotates a block of rows: one row goes to the block's end and the rows behind
  // it move up by one. The mapping must stay one to one, or two shown rows would share cells.
  if (lineCode == kPropertyLineCode) {
    if (shownRow == 7) return 12;
    if (shownRow >= 8 && shownRow <= 12) return shownRow - 1;
  } else if (lineCode == kInlandMarineLineCode) {
    if (shownRow == 2) return 8;
    if (shownRow >= 3 && shownRow <= 8) return shownRow - 1;
  }
  return shownRow;
}

int StoredFactorCell(int lineCode, int shownRow, int column) {
  const FactorGridShape grid = FactorGridOf(lineCode);
  platform::CheckSubscript(column, 1, grid.columns, "factor grid columns");
  // Property row 7, column 3 is stored row 12: (12 - 1) x 5 + 3 = cell 58. The row is
  // range-checked inside StoredFactorRow.
  return (StoredFactorRow(lineCode, shownRow) - 1) * grid.columns + column;
}

MultiplierRevisionHeader MultiplierRevisionHeader::Decode(Bytes record) {
  // Checked before any read, because the fields below use up exactly kRecordSize bytes.
  CheckRecordLength(record, kRecordSize, "multiplier revision header");
  MultiplierRevisionHeader h;
  FieldReader in(record);
  h.stateCode = in.Text(2);
  h.sortedMark = in.Int16();
  h.one = in.Int16();
  h.lastRecord = in.Int16();
  in.Raw(h.carriedAfterLast);
  for (auto& entry : h.lineFirstRecordTable) entry = in.Int16();
  h.companyName = in.Text(60);
  h.naicCodes = in.Text(9);
  h.companyNumber = in.Int16();
  h.lineEffectiveDates = in.Text(kLineTableEntries * kLineDateWidth);
  h.effectiveDate = in.Text(8);
  h.allowDisplayFlag = in.Int16();
  for (auto& premium : h.minimumPremiums) premium = in.Int16();
  h.zero = in.Int16();
  in.Raw(h.carriedTail);
  return h;
}

std::array<std::uint8_t, MultiplierRevisionHeader::kRecordSize> MultiplierRevisionHeader::Encode()
    const {
  std::array<std::uint8_t, kRecordSize> record{};
  // The writer is given a pointer without a length, so the fields written must add up to
  // kRecordSize and follow the order of Decode.
  FieldWriter out(record.data());
  out.Text(stateCode, 2);
  out.Int16(sortedMark);
  out.Int16(one);
  out.Int16(lastRecord);
  out.Raw(carriedAfterLast);
  for (auto entry : lineFirstRecordTable) out.Int16(entry);
  out.Text(companyName, 60);
  out.Text(naicCodes, 9);
  out.Int16(companyNumber);
  out.Text(lineEffectiveDates, kLineTableEntries * kLineDateWidth);
  out.Text(effectiveDate, 8);
  out.Int16(allowDisplayFlag);
  for (auto premium : minimumPremiums) out.Int16(premium);
  out.Int16(zero);
  out.Raw(carriedTail);
  return record;
}

std::string MultiplierRevisionHeader::LineEffectiveDate(int lineCode) const {
  platform::CheckSubscript(lineCode, 0, kLineTableEntries - 1, "lineEffectiveDates");
  std::string dates = lineEffectiveDates;
  dates.resize(kLineTableEntries * kLineDateWidth, ' ');
  return dates.substr(static_cast<std::size_t>(lineCode) * kLineDateWidth, kLineDateWidth);
}

void MultiplierRevisionHeader::MarkTerritoriesAdded() {
  constexpr std::int16_t kTwoBlanks = 0x2020;
  sortedMark = kTwoBlanks;
  // Only the low byte, stored first, becomes a blank; the high byte stays. 0x0001 turns into
  // 0x0020, so one reads as 32 afterwards.
  one = static_cast<std::int16_t>((static_cast<std::uint16_t>(one) & 0xFF00u) | 0x20u);
}

MultiplierRevisionHeader NewRevisionHeader(std::string_view stateCode, std::string_view companyName,
                                           std::string_view naicCodes, std::int16_t companyNumber,
                                           std::string_view effectiveDate,
                                           const CheckedArray<std::int16_t, 65>& minimumPremiums) {
  MultiplierRevisionHeader h;
  h.stateCode = std::string(stateCode);
  h.sortedMark = 0;
  h.one = 1;
  h.lastRecord = 1;
  h.lineFirstRecordTable.fill(0);
  h.companyName = std::string(companyName);
  h.naicCodes = std::string(naicCodes);
  h.companyNumber = companyNumber;
  // The per-line dates as integer 0 and blanks, as every office's files hold them.
  h.lineEffectiveDates = std::string(2, '\0') + std::string(94, ' ');
  h.effectiveDate = std::string(effectiveDate);
  h.allowDisplayFlag = 1;
  h.minimumPremiums = minimumPremiums;
  return h;
}

MultiplierRevisionHeader RebuildRevisionHeader(const MultiplierRevisionHeader& own,
                                               const std::vector<std::uint8_t>& lineCodes,
                                               const std::string* lineDates) {
  // Counted in 64 bits so that the limit is tested before narrowing: 32766 line codes give last
  // record 32767, one more throws.
  const std::int64_t last = 1 + static_cast<std::int64_t>(lineCodes.size());
  if (last > INT16_MAX) {
    throw platform::DosError(
        platform::dos_error::kOverflow,
        "the multiplier revision file holds more records than record numbers reach");
  }
  MultiplierRevisionHeader h = own;
  h.sortedMark = MultiplierRevisionHeader::kSortedMark;
  h.one = 1;
  h.lastRecord = static_cast<std::int16_t>(last);
  // Cleared first, so that a line which has lost its territories reads 0 and does not keep an old
  // record number.
  h.lineFirstRecordTable.fill(0);
  // Line codes are bytes 0..255, so -1 matches none and the first record always starts a run.
  int previous = -1;
  for (std::size_t i = 0; i < lineCodes.size(); ++i) {
    const int line = lineCodes[i];
    if (line == previous) continue;
    previous = line;
    if (line >= 1 && line <= 11) h.lineFirstRecordTable[line] = static_cast<std::int16_t>(i + 2);
  }
  if (lineDates != nullptr) h.lineEffectiveDates = *lineDates;
  return h;
}

TerritoryFactorRecord TerritoryFactorRecord::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "territory factor");
  TerritoryFactorRecord t;
  FieldReader in(record);
  t.lineCode = in.Int16();
  t.territory = in.Text(3);
  t.fleetCode = in.Int16();
  t.zero1 = in.Int16();
  t.zero2 = in.Int16();
  in.Raw(t.carriedBlanks);
  // Reads all 91 reals, including the one Cell cannot reach, so that it is written back as it was.
  for (auto& f : t.factors) f = in.Real();
  t.one = in.Int16();
  t.zero3 = in.Int16();
  t.carriedLast = in.Byte();
  return t;
}

std::array<std::uint8_t, TerritoryFactorRecord::kRecordSize> TerritoryFactorRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Int16(lineCode);
  out.Text(territory, 3);
  out.Int16(fleetCode);
  out.Int16(zero1);
  out.Int16(zero2);
  out.Raw(carriedBlanks);
  for (auto f : factors) out.Real(f);
  out.Int16(one);
  out.Int16(zero3);
  out.Byte(carriedLast);
  return record;
}

float TerritoryFactorRecord::Cell(int n) const {
  // The limit is the 90 grid cells, not the array's 91 elements, which keeps the carried real out
  // of reach.
  platform::CheckSubscript(n, 1, kCellCount, "factor cells");
  return factors[n - 1];
}

void TerritoryFactorRecord::SetCell(int n, float value) {
  platform::CheckSubscript(n, 1, kCellCount, "factor cells");
  factors[n - 1] = value;
}

float TerritoryFactorRecord::ShownCell(int shownRow, int column) const {
  return Cell(StoredFactorCell(lineCode, shownRow, column));
}

void TerritoryFactorRecord::SetShownCell(int shownRow, int column, float value) {
  // The cell depends on the record's lineCode at the time of the call, so set lineCode first;
  // changing it later does not move values already stored.
  SetCell(StoredFactorCell(lineCode, shownRow, column), value);
}

}  // namespace zq::formats
