/*
 * Turns 60-byte records into 30 integers and back, and loads an index-table file into a rating
 * matrix and a key table. ReadIndexTableFile takes the counts from record 1, checks them, fills
 * column 0, then one column per data record, then the key table, and last lays minimum premiums
 * over the matrix. The matrix is not cleared first, so cells outside the rows and columns read
 * keep what the caller passed in. A failure after the count checks leaves the matrix partly
 * replaced.
 */
#include "formats/index_table_file.hpp"

#include "formats/rating_table_io.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::formats {

using platform::DosError;

namespace {

constexpr std::size_t kMultiplierHeaderSize = 384;
constexpr std::size_t kMinimumPremiumOffset = 213;  // byte 214; must not change
// The last slot, 64, lies at offsets 213 + 128 = 341 and 342, inside the 384-byte header, so the
// slot check and the length check together bound the read.
constexpr int kMinimumPremiumSlots = 65;

// The column that carries the key: the last keyed column naming it, as the
// key table is filled; 0 when none does.
int ColumnOfKey(const RatingMatrix& matrix, int key) {
  // The loop does not stop at the first match, so a repeated key gives the same column here as in
  // the key table. The count in matrix[4][0] must already have passed the reader's column check.
  int column = 0;
  for (int r = 1; r <= matrix[4][0]; ++r) {
    if (matrix[4][static_cast<std::size_t>(r)] == key) column = r;
  }
  return column;
}

// The row is one below the one integer 7 of the key's column names, and integer 6 gives the first
// column. With integer 6 = 1 and integer 7 = 8, i = 2 writes row 9, column 3. Both subscripts are
// checked before the write.
void OverlayMinimum(RatingMatrix& matrix, int column, int i, std::int16_t premium) {
  const auto c = static_cast<std::size_t>(column);
  const long long row = static_cast<long long>(matrix[7][c]) + 1;
  const long long place = static_cast<long long>(matrix[6][c]) + i;
  platform::CheckSubscript(row, 0, static_cast<long long>(matrix.size()) - 1, "RatingMatrix row");
  platform::CheckSubscript(place, 0, static_cast<long long>(matrix[0].size()) - 1,
                           "RatingMatrix column");
  matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(place)] = premium;
}

}  // namespace

IndexTableRecord IndexTableRecord::Decode(Bytes record) {
  // The loop below reads 60 bytes whatever the length given, so the length has to be settled
  // first.
  if (record.size() != kRecordSize) {
    throw DosError(platform::dos_error::kBadRecordNumber,
                   "index-table record of " + std::to_string(record.size()) + " bytes");
  }
  IndexTableRecord out;
  for (std::size_t j = 0; j < kIntCount; ++j) out.integers[j] = DecodeInt16(record.data() + 2 * j);
  return out;
}

std::array<std::uint8_t, IndexTableRecord::kRecordSize> IndexTableRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> out{};
  for (std::size_t j = 0; j < kIntCount; ++j) EncodeInt16(out.data() + 2 * j, integers[j]);
  return out;
}

bool MinimumPremiumIsBlank(Bytes multiplierHeader, int slot) {
  platform::CheckSubscript(slot, 0, kMinimumPremiumSlots - 1, "minimum premiums");
  // Equal lower and upper bounds make this range check a test for exactly 384 bytes.
  platform::CheckSubscript(static_cast<long long>(multiplierHeader.size()), kMultiplierHeaderSize,
                           kMultiplierHeaderSize, "multiplier header");
  const std::uint8_t* p = multiplierHeader.data() + kMinimumPremiumOffset + 2 * slot;
  // Two blanks read as an integer are 0x2020, or 8224, so a premium of 8224 cannot be told from an
  // empty slot.
  return p[0] == ' ' && p[1] == ' ';
}

// Does not look for blanks itself; an empty slot comes back as 8224, so MinimumPremiumIsBlank is
// the call that tells them apart.
std::int16_t MinimumPremium(Bytes multiplierHeader, int slot) {
  platform::CheckSubscript(slot, 0, kMinimumPremiumSlots - 1, "minimum premiums");
  platform::CheckSubscript(static_cast<long long>(multiplierHeader.size()), kMultiplierHeaderSize,
                           kMultiplierHeaderSize, "multiplier header");
  return DecodeInt16(multiplierHeader.data() + kMinimumPremiumOffset + 2 * slot);
}

void ReadIndexTableFile(std::string_view programDrive, std::string_view name,
                        RatingMatrix& ratingMatrix, RatingTableKeys& ratingTableKeys,
                        bool lossCostFlag, Bytes multiplierHeader) {
  platform::RecordFile file = OpenTableFile(programDrive, name, IndexTableRecord::kRecordSize);
  std::array<std::uint8_t, IndexTableRecord::kRecordSize> buffer{};
  GetTableRecord(file, 1, buffer);
  const IndexTableRecord head = IndexTableRecord::Decode(buffer);
  const int dataRecords = head.integers[6];
  const int lastRow = head.integers[7];
  const int keyedColumns = head.integers[4];
  // Counts are checked before the matrix changes; a count below 1 reads
  // nothing.
  const long long lastColumn = static_cast<long long>(ratingMatrix[0].size()) - 1;
  if (dataRecords > 0) platform::CheckSubscript(dataRecords, 1, lastColumn, "RatingMatrix column");
  // Row 0 is a real row, so 0 is checked and read here, while a count of 0 above or below means no
  // work.
  if (lastRow >= 0) {
    platform::CheckSubscript(lastRow, 0, static_cast<long long>(ratingMatrix.size()) - 1,
                             "RatingMatrix row");
  }
  if (keyedColumns > 0)
    platform::CheckSubscript(keyedColumns, 1, lastColumn, "RatingMatrix column");
  for (std::size_t j = 0; j < IndexTableRecord::kIntCount; ++j)
    ratingMatrix[j][0] = head.integers[j];

  for (int r = 1; r <= dataRecords; ++r) {
    // Data column r is file record r + 1, because record 1 is the header.
    GetTableRecord(file, r + 1, buffer);
    const IndexTableRecord data = IndexTableRecord::Decode(buffer);
    for (int j = 0; j <= lastRow; ++j) {
      ratingMatrix[static_cast<std::size_t>(j)][static_cast<std::size_t>(r)] =
          data.integers[static_cast<std::size_t>(j)];
    }
  }
  file.Close();

  // Columns go in ascending order, so the last one with a given key wins. Keys that no column
  // names keep the caller's entry. The key itself is checked only here, after the matrix has been
  // filled.
  for (int r = 1; r <= keyedColumns; ++r) {
    const int key = ratingMatrix[4][static_cast<std::size_t>(r)];
    platform::CheckedAt(ratingTableKeys, key, "RatingTableKeys") = static_cast<std::int16_t>(r);
  }

  // The multiplier header is looked at only under this flag, so without it an empty one will do.
  if (lossCostFlag) {
    // Slots 22-24 go to key 16's place, 25-27 to key 17's; the blank test of
    // the first slot decides for both.
    const int column16 = ColumnOfKey(ratingMatrix, 16);
    const int column17 = ColumnOfKey(ratingMatrix, 17);
    for (int i = 0; i <= 2; ++i) {
      if (MinimumPremiumIsBlank(multiplierHeader, 22 + i)) continue;
      if (column16 > 0)
        OverlayMinimum(ratingMatrix, column16, i, MinimumPremium(multiplierHeader, 22 + i));
      if (column17 > 0)
        OverlayMinimum(ratingMatrix, column17, i, MinimumPremium(multiplierHeader, 25 + i));
    }
  }
}

}  // namespace zq::formats
