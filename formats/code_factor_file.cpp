/*
 * Loads the code-factor file into CodeFactorTables. Record 1 gives the number of codes and the
 * header factors, and the loop then reads one record for each code. All records share one layout,
 * so the same Decode serves both uses.
 */
#include "formats/code_factor_file.hpp"

#include "formats/rating_table_io.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::formats {

CodeFactorRecord CodeFactorRecord::Decode(Bytes record) {
  // The offsets below reach byte 14, so a span of another length is refused first.
  if (record.size() != kRecordSize) {
    throw platform::DosError(platform::dos_error::kBadRecordNumber,
                             "code-factor record of " + std::to_string(record.size()) + " bytes");
  }
  CodeFactorRecord out;
  out.code = DecodeInt16(record.data());
  for (std::size_t i = 0; i < 3; ++i)
    out.factors[i] = DecodeReal(record.data() + kFactorsOffset + 4 * i);
  return out;
}

std::array<std::uint8_t, CodeFactorRecord::kRecordSize> CodeFactorRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> out{};
  EncodeInt16(out.data(), code);
  for (std::size_t i = 0; i < 3; ++i) EncodeReal(out.data() + kFactorsOffset + 4 * i, factors[i]);
  return out;
}

void ReadCodeFactorFile(std::string_view programDrive, std::string_view name,
                        CodeFactorTables& tables) {
  platform::RecordFile file = OpenTableFile(programDrive, name, CodeFactorRecord::kRecordSize);
  std::array<std::uint8_t, CodeFactorRecord::kRecordSize> buffer{};
  GetTableRecord(file, 1, buffer);
  const CodeFactorRecord head = CodeFactorRecord::Decode(buffer);
  // Checked before anything is stored: a count outside 0 to 100 leaves tables as it was.
  platform::CheckSubscript(head.code, 0, CodeFactorTables::kMaxCodes, "CodeFactorCodes");
  for (std::size_t i = 0; i < 3; ++i) tables.headerFactors[i + 1] = head.factors[i];
  tables.CodeFactorCount = head.code;
  // Code i lies in record i + 1, so code 100 is record 101. If the file ends early, the header
  // factors, the count and the codes read so far are already in tables. Entries past the count are
  // not cleared.
  for (int i = 1; i <= head.code; ++i) {
    GetTableRecord(file, i + 1, buffer);
    const CodeFactorRecord entry = CodeFactorRecord::Decode(buffer);
    const auto e = static_cast<std::size_t>(i);
    tables.CodeFactorCodes[e] = entry.code;
    for (std::size_t j = 0; j < 3; ++j) tables.CodeFactors[j + 1][e] = entry.factors[j];
  }
  file.Close();
}

}  // namespace zq::formats
