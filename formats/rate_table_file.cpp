/*
 * Decodes and encodes the 128-byte records of a rate-table file and loads its factors for one
 * company and line of business. The header gives the integers and counts, the company code picks a
 * directory entry, and that entry names the records of up to three factor tables.
 * ReadRateTableFile does not preset anything, so PresetFactorTables has to run first if absent
 * tables are to hold defaults. Header values and tables 1 and 2 are stored as they are read and
 * stay changed if a later step fails.
 */
#include "formats/rate_table_file.hpp"

#include <cmath>

#include "formats/rating_table_io.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::formats {

using platform::DosError;
namespace dos_error = platform::dos_error;

namespace {

// The decoders copy and index at fixed offsets, so a record of another length is refused with
// error 63 before any byte is used.
void CheckSize(Bytes record, std::size_t size) {
  if (record.size() != size) {
    throw DosError(dos_error::kBadRecordNumber,
                   "rate-table record of " + std::to_string(record.size()) + " bytes");
  }
}

// The integer nearest to 1000 x value, computed in single precision.
std::int16_t Thousandths(float value) {
  // Keeping the product in a float rounds it to single precision before the rounding to an
  // integer. 1.2345 becomes 1234.5, a tie, which goes to the even 1234.
  const float scaled = 1000.0f * value;
  return platform::RoundToInt16(scaled);
}

}  // namespace

RateTableHeader RateTableHeader::Decode(Bytes record) {
  CheckSize(record, kRecordSize);
  RateTableHeader header;
  std::copy(record.begin(), record.end(), header.bytes.begin());
  for (std::size_t i = 0; i < kIntCount; ++i) {
    header.rateTableInts[i] = DecodeInt16(record.data() + kIntsOffset + 2 * i);
  }
  header.columnCountByte = record[kColumnCountOffset];
  header.lineCountByte = record[kLineCountOffset];
  return header;
}

std::array<std::uint8_t, RateTableHeader::kRecordSize> RateTableHeader::Encode() const {
  // Starting from the stored bytes carries the unread ones through. The fields are written over
  // them, so a change made in bytes at a field's place is lost.
  std::array<std::uint8_t, kRecordSize> out = bytes;
  for (std::size_t i = 0; i < kIntCount; ++i) {
    EncodeInt16(out.data() + kIntsOffset + 2 * i, rateTableInts[i]);
  }
  out[kColumnCountOffset] = columnCountByte;
  out[kLineCountOffset] = lineCountByte;
  return out;
}

RateTableDirectory RateTableDirectory::Decode(Bytes record) {
  CheckSize(record, kRecordSize);
  RateTableDirectory directory;
  std::copy(record.begin(), record.end(), directory.bytes.begin());
  return directory;
}

std::uint8_t RateTableDirectory::ByteAt(long long position) const {
  // The position is signed and wide so that a negative or oversized result of the caller's
  // arithmetic reaches this check unchanged.
  platform::CheckSubscript(position, 1, static_cast<long long>(kRecordSize),
                           "rate-table directory");
  return bytes[static_cast<std::size_t>(position - 1)];
}

void RateTableDirectory::SetEntry(std::size_t entry, std::uint8_t table1Record,
                                  std::uint8_t table2Record, int lineOfBusiness,
                                  std::uint8_t table3Record) {
  const long long e = static_cast<long long>(EntryPosition(entry));
  // The last byte of the entry is what must fit: entry 9 covers 111 to 122, while entry 10 would
  // run from 123 to 134 and is refused.
  platform::CheckSubscript(e + static_cast<long long>(kEntrySize) - 1, 1, kRecordSize,
                           "rate-table directory");
  platform::CheckSubscript(lineOfBusiness, 0, kEntrySize - 1, "rate-table directory entry");
  bytes[static_cast<std::size_t>(e - 1)] = table1Record;
  bytes[static_cast<std::size_t>(e - 1) + kTable2Offset] = table2Record;
  bytes[static_cast<std::size_t>(e - 1 + lineOfBusiness)] = table3Record;
}

RateFactorRecord RateFactorRecord::Decode(Bytes record) {
  CheckSize(record, kRecordSize);
  RateFactorRecord table;
  std::copy(record.begin(), record.end(), table.bytes.begin());
  table.switchWord = DecodeInt16(record.data() + kSwitchOffset);
  for (std::size_t r = 0; r < kRowCount; ++r) {
    for (std::size_t j = 0; j < kColumnCount; ++j) {
      // A row is four 4-byte reals, hence the step of 16. Row 6, column 3 starts at offset 16 + 96
      // + 12 = 124 and ends with the record.
      table.cells[r][j] = DecodeReal(record.data() + kRowsOffset + 16 * r + 4 * j);
    }
  }
  return table;
}

std::array<std::uint8_t, RateFactorRecord::kRecordSize> RateFactorRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> out = bytes;
  EncodeInt16(out.data() + kSwitchOffset, switchWord);
  for (std::size_t r = 0; r < kRowCount; ++r) {
    for (std::size_t j = 0; j < kColumnCount; ++j) {
      EncodeReal(out.data() + kRowsOffset + 16 * r + 4 * j, cells[r][j]);
    }
  }
  return out;
}

float RateFactorRecord::RealAt(long long position) const {
  // The highest start is 125, because a real takes four bytes and must end by 128. The value comes
  // from the stored bytes, not from cells, so edited cells do not show here.
  platform::CheckSubscript(position, kRowsOffset + 1, kRecordSize - 3, "rate-table rows");
  return DecodeReal(bytes.data() + position - 1);
}

// Tables 1 and 2 hold thousandths, so their 1000 is the same factor as the 1.0 of table 3.
void PresetFactorTables(RateTables& tables) {
  for (auto& row : tables.rateFactorTable3) row.fill(1.0f);
  for (auto& row : tables.rateFactorTable1) row.fill(1000);
  for (auto& row : tables.rateFactorTable2) row.fill(1000);
}

void ReadRateTableFile(std::string_view rateTableFileName, std::string_view programDrive,
                       RateTables& tables, CompanyCodeBytes& companyCodes, int lineOfBusiness,
                       ProfileCodeBytes& profileCodes, int rateTableSelector) {
  platform::RecordFile file =
      OpenTableFile(programDrive, rateTableFileName, RateTableHeader::kRecordSize);
  // One buffer serves all records; each Decode copies what it needs before the next read
  // overwrites it.
  std::array<std::uint8_t, 128> buffer{};

  GetTableRecord(file, 1, buffer);
  const RateTableHeader header = RateTableHeader::Decode(buffer);
  tables.rateTableInts = header.rateTableInts;
  tables.groupColumnCount = header.ColumnCount();
  tables.groupLineCount = header.LineCount();

  // The entry is chosen with K as the company profile holds it.
  GetTableRecord(file, 2, buffer);
  const RateTableDirectory directory = RateTableDirectory::Decode(buffer);
  const long long entry =
      static_cast<long long>(platform::CheckedAt(companyCodes, rateTableSelector, "K")) * 12 + 3;
  const int table3Record = directory.ByteAt(entry + lineOfBusiness);
  const int table1Record = directory.ByteAt(entry);
  const int table2Record = directory.ByteAt(entry + 3);

  // Zero means no table. Any other number must name a whole record, or GetTableRecord raises error
  // 63.
  if (table1Record > 0) {
    GetTableRecord(file, table1Record, buffer);
    const RateFactorRecord table = RateFactorRecord::Decode(buffer);
    for (std::size_t r = 0; r < 6; ++r) {
      for (std::size_t j = 0; j < 3; ++j) {
        tables.rateFactorTable1[r][j] = Thousandths(table.cells[r][j]);
      }
    }
  }
  if (table2Record > 0) {
    GetTableRecord(file, table2Record, buffer);
    const RateFactorRecord table = RateFactorRecord::Decode(buffer);
    for (std::size_t r = 0; r < 7; ++r) {
      for (std::size_t j = 0; j < 2; ++j) {
        tables.rateFactorTable2[r][j] = Thousandths(table.cells[r][j]);
      }
    }
  }
  // Unlike the other two, table 3 is skipped without an error when its number is below 3, where
  // the header and directory lie, or when its record is not whole in the file. Record 5 needs a
  // length of at least 640 bytes.
  if (table3Record >= 3 && static_cast<std::uint64_t>(table3Record) * 128 <= file.Lof()) {
    GetTableRecord(file, table3Record, buffer);
    const RateFactorRecord table = RateFactorRecord::Decode(buffer);
    // Row and column maps: with a switch bit clear, row k (column k) is the
    // stored one; with it set, the code byte K(k) (V(k)) names the stored one.
    const long long s = table.switchWord;
    // Switch words 0 to 3 split into (row, column) bits 0 0, 0 1, 1 0 and 1 1.
    const long long rowSwitch = s / 2;
    const long long columnSwitch = s % 2;
    std::array<long long, 7> rowPositions{};
    std::array<long long, 4> columnOffsets{};
    for (long long k = 0; k < 7; ++k) {
      // The seventh row has no code of its own: it maps to itself whatever K(6) holds.
      const long long code = k == 6 ? 6 : companyCodes[static_cast<std::size_t>(k)];
      // Positions count from 1 within the rows area, so stored row 2 is at 33. RealAt below gets
      // 16 more for the bytes ahead of the rows.
      rowPositions[static_cast<std::size_t>(k)] = (code * rowSwitch + (1 - rowSwitch) * k) * 16 + 1;
    }
    for (long long k = 0; k < 4; ++k) {
      const long long code = profileCodes[static_cast<std::size_t>(k)];
      columnOffsets[static_cast<std::size_t>(k)] =
          (code * columnSwitch + (1 - columnSwitch) * k) * 4;
    }
    // Every cell is checked before anything changes.
    std::array<std::array<float, 4>, 7> cells{};
    for (std::size_t r = 0; r < 7; ++r) {
      for (std::size_t j = 0; j < 4; ++j) {
        cells[r][j] = table.RealAt(16 + rowPositions[r] + columnOffsets[j]);
      }
    }
    // From here the code arrays hold positions instead of codes. A caller that reads again must
    // fill them with codes first, or the positions would be taken as codes.
    tables.rateFactorTable3 = cells;
    for (std::size_t k = 0; k < 7; ++k)
      companyCodes[k] = static_cast<std::int16_t>(rowPositions[k]);
    for (std::size_t k = 0; k < 4; ++k)
      profileCodes[k] = static_cast<std::int16_t>(columnOffsets[k]);
  }
  file.Close();
}

}  // namespace zq::formats
