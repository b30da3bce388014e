// The policy work file "G" + policy id + suffix: one stored General Liability
// quote in 640-byte records. Record 1 is the header (type 7000); records 2
// onward are typed by their first word: coverage lines 7101/7201/7301,
// secondary lines 7102/7202/7302, the package record 7700, the manually
// rated coverages 7800, the memo 7900, freed slots 0. Records of any other
// type are kept as they are. A partial record at the end of the file is not
// part of it.
//
// The whole file is decoded and checked before anything is used, and
// encoded in full before anything is written, so that a damaged record or a
// number that cannot be stored stops the work with the file untouched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "formats/coverage_line_record.hpp"
#include "formats/policy_header_record.hpp"
#include "formats/policy_package_records.hpp"
#include "formats/policy_record.hpp"
#include "platform/record_file.hpp"

namespace zq::formats {

// A freed slot or a record of a type the pass does not handle, as stored.
struct RawPolicyRecord {
  PolicyRecordBuffer bytes = ClearWorkRecord();
  std::int16_t Type() const { return RecordTypeWord(bytes.data()); }
};

using PolicyRecord = std::variant<CoverageLineRecord, SecondaryLineRecord, PolicyStatusRecord,
                                  ManualLinesRecord, MemoRecord, RawPolicyRecord>;

// The type word a record is written with.
std::int16_t TypeOf(const PolicyRecord& record);

struct PolicyWorkFile {
  static constexpr std::size_t kRecordSize = kPolicyRecordSize;

  PolicyHeaderRecord header;
  // Records 2 onward in record order: records[i] is record number i + 2.
  std::vector<PolicyRecord> records;

  std::size_t RecordCount() const { return records.size() + 1; }
  static std::int64_t RecordNumberOf(std::size_t index) {
    return static_cast<std::int64_t>(index) + 2;
  }

  // The record of a number from 2 to the record count; error 63 otherwise
  // (record 1 is the header).
  PolicyRecord& At(std::int64_t recordNumber);
  const PolicyRecord& At(std::int64_t recordNumber) const;
  // Adds a record after the last one and gives its number. A freed slot is
  // never reused.
  std::int64_t Append(PolicyRecord record);
  // Turns the record into a freed slot in place: it keeps its number.
  void Free(std::int64_t recordNumber);
};

// Decodes one record of type 7101..7900 or keeps it raw. Errors as the
// record codecs give them.
PolicyRecord DecodePolicyRecord(const PolicyRecordBuffer& bytes, bool thirdWorksheetRow);
// Encodes one record (a coverage line's flags are brought to what is written).
PolicyRecordBuffer EncodePolicyRecord(PolicyRecord& record, bool thirdWorksheetRow);

// The file from its bytes. Error 62 when it holds no whole record, 5 when
// record 1 is not a header, 6 when a stored power-of-two word is not a power
// of two; each message names the record.
PolicyWorkFile DecodePolicyWorkFile(std::span<const std::uint8_t> bytes, bool thirdWorksheetRow);
// Every record encoded in record order. Nothing is returned unless every
// record could be encoded (error 6 for a number that cannot be stored as a
// power of two, 5 for a line without a type).
std::vector<std::uint8_t> EncodePolicyWorkFile(PolicyWorkFile& file, bool thirdWorksheetRow);

// Reads every whole record of the open file.
PolicyWorkFile ReadPolicyWorkFile(const platform::RecordFile& file, bool thirdWorksheetRow);
// Encodes everything first; then writes the appended records (a full disk
// there cuts the file back and leaves every stored record as it was), the
// stored records in place and the header last. Records beyond the model are
// left as they are. The file keeps its descriptor, as the pass hands it open
// to the program it chains to.
void WritePolicyWorkFile(platform::RecordFile& file, PolicyWorkFile& model, bool thirdWorksheetRow);

}  // namespace zq::formats
