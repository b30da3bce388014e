/*
 * Loads a factor file into the in-memory FactorRows table. Record 1 gives the count n, and the n +
 * 1 records after it fill rows 1 to n + 1. The multiplier header can replace the whole second
 * column with one value.
 */
#include "formats/factor_file.hpp"

#include "formats/index_table_file.hpp"
#include "formats/rating_table_io.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::formats {

FactorFileRecord FactorFileRecord::Decode(Bytes record) {
  if (record.size() != kRecordSize) {
    throw platform::DosError(platform::dos_error::kBadRecordNumber,
                             "factor record of " + std::to_string(record.size()) + " bytes");
  }
  FactorFileRecord out;
  std::copy(record.begin(), record.end(), out.bytes.begin());
  return out;
}

void ReadFactorFile(std::string_view programDrive, std::string_view name, FactorRows& factorRows,
                    bool lossCostFlag, Bytes multiplierHeader) {
  platform::RecordFile file = OpenTableFile(programDrive, name, FactorFileRecord::kRecordSize);
  std::array<std::uint8_t, FactorFileRecord::kRecordSize> buffer{};
  GetTableRecord(file, 1, buffer);
  const int n = FactorFileRecord::Decode(buffer).RowCount();
  const int last = n + 2;
  // The count is checked before the table is written: n = 29 ends at row 30, the last one, while n
  // = 30 would need row 31. With n = -1 no row is read.
  if (last >= 2) {
    platform::CheckSubscript(last - 1, 1, static_cast<long long>(factorRows[0].size()) - 1,
                             "FactorRows");
  }
  factorRows[0][0] = static_cast<float>(n);
  // The flag is tested first, so the header is not examined when it is off.
  const bool overlay = lossCostFlag && !MinimumPremiumIsBlank(multiplierHeader, 28);
  const float minimumFactor =
      overlay ? 1000.0f * static_cast<float>(MinimumPremium(multiplierHeader, 28)) : 0.0f;
  for (int record = 2; record <= last; ++record) {
    GetTableRecord(file, record, buffer);
    const FactorFileRecord row = FactorFileRecord::Decode(buffer);
    const auto r = static_cast<std::size_t>(record - 1);
    factorRows[0][r] = row.Value(0);
    factorRows[1][r] = overlay ? minimumFactor : row.Value(1);
  }
  file.Close();
}

}  // namespace zq::formats
