/*
 * Turns a whole policy work file into a model in memory and back. Reading copies the records into
 * one byte block, requires a policy header first, and decodes the others by their type word; types
 * without a structure stay raw bytes. Writing encodes the entire model before it puts a record to
 * disk, and leaves the stored records alone until the appended ones have found room. Record
 * numbers start at 1 for the header, so records[0] is record 2. A DosError from coding one record
 * is thrown again with that record's number.
 */
#include "formats/policy_work_file.hpp"

#include <algorithm>
#include <utility>

#include "platform/dos_error.hpp"

namespace zq::formats {
namespace {

// Merges several lambdas into one callable, from which std::visit picks by the type the record
// holds. Each alternative needs a match, so a new record type must get a lambda in both TypeOf and
// EncodePolicyRecord.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Aggregate deduction from the lambdas is C++20, but not every compiler of
// the tree has it (clang 14 does not).
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The same error, its message naming the record it came from.
[[noreturn]] void RethrowForRecord(const platform::DosError& e, std::int64_t recordNumber) {
  // The code is kept, so callers that act on it are not affected by the longer message.
  throw platform::DosError(
      e.code(), std::string(e.what()) + " (record " + std::to_string(recordNumber) + ")");
}

// The index counts from 0, one less than the record number, and must lie below bytes.size() /
// kPolicyRecordSize; DecodePolicyWorkFile keeps it there.
PolicyRecordBuffer RecordAt(std::span<const std::uint8_t> bytes, std::size_t index) {
  PolicyRecordBuffer record;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(index * kPolicyRecordSize),
              kPolicyRecordSize, record.begin());
  return record;
}

}  // namespace

PolicyRecord& PolicyWorkFile::At(std::int64_t recordNumber) {
  // Sends both overloads through one range check. Casting const away is valid because this
  // overload runs on a non-const object.
  return const_cast<PolicyRecord&>(std::as_const(*this).At(recordNumber));
}

const PolicyRecord& PolicyWorkFile::At(std::int64_t recordNumber) const {
  // The header is held apart from records, so number 1 is refused just like 0 or a number past the
  // end.
  if (recordNumber < 2 || recordNumber > static_cast<std::int64_t>(RecordCount())) {
    throw platform::DosError(platform::dos_error::kBadRecordNumber,
                             "Bad record number: " + std::to_string(recordNumber) +
                                 " of a policy work file of " + std::to_string(RecordCount()) +
                                 " records");
  }
  return records[static_cast<std::size_t>(recordNumber - 2)];
}

// The new count is also the new record's number, as the header is counted too. References obtained
// earlier from At may dangle afterwards, since push_back can move the records.
std::int64_t PolicyWorkFile::Append(PolicyRecord record) {
  records.push_back(std::move(record));
  return static_cast<std::int64_t>(RecordCount());
}

// The slot is overwritten, not erased, so later records keep their numbers. A number outside the
// range throws from At.
void PolicyWorkFile::Free(std::int64_t recordNumber) { At(recordNumber) = RawPolicyRecord{}; }

std::int16_t TypeOf(const PolicyRecord& record) {
  // std::visit needs the same return type from every lambda, hence the casts to int16_t.
  return std::visit(Overloaded{
                        [](const CoverageLineRecord& r) { return CoverageLineTypeToWrite(r); },
                        [](const SecondaryLineRecord& r) { return r.recordType; },
                        [](const PolicyStatusRecord&) { return static_cast<std::int16_t>(7700); },
                        [](const ManualLinesRecord&) { return static_cast<std::int16_t>(7800); },
                        [](const MemoRecord&) { return static_cast<std::int16_t>(7900); },
                        [](const RawPolicyRecord& r) { return r.Type(); },
                    },
                    record);
}

PolicyRecord DecodePolicyRecord(const PolicyRecordBuffer& bytes, bool thirdWorksheetRow) {
  const std::int16_t type = RecordTypeWord(bytes.data());
  // The line types are tested before the switch because three type words share one structure:
  // 7101, 7201 and 7301 all become a CoverageLineRecord. Only these are given thirdWorksheetRow.
  if (IsCoverageLineType(type)) {
    CoverageLineRecord line;
    UnpackCoverageLine(bytes, thirdWorksheetRow, line);
    return line;
  }
  if (IsSecondaryLineType(type)) return UnpackSecondaryLine(bytes);
  switch (static_cast<PolicyRecordType>(type)) {
    case PolicyRecordType::kPackage: {
      PolicyStatusRecord record;
      Unpack7700Record(bytes, record);
      return record;
    }
    case PolicyRecordType::kManualLines: {
      ManualLinesRecord record;
      Unpack7800Record(bytes, record);
      return record;
    }
    case PolicyRecordType::kMemo: {
      MemoRecord record;
      Unpack7900Record(bytes, record);
      return record;
    }
    // A further record of type 7000 also ends up here, since only record 1 is unpacked as a
    // header.
    default:
      // Freed slots and other types: skipped by the pass, kept as stored.
      return RawPolicyRecord{bytes};
  }
}

// A raw record hands back its own bytes, so a type that has no structure here passes through a
// read and a write unchanged.
PolicyRecordBuffer EncodePolicyRecord(PolicyRecord& record, bool thirdWorksheetRow) {
  return std::visit(
      Overloaded{
          [&](CoverageLineRecord& r) { return PackCoverageLine(r, thirdWorksheetRow); },
          [](SecondaryLineRecord& r) { return PackSecondaryLine(r); },
          [](PolicyStatusRecord& r) { return Pack7700Record(r); },
          [](ManualLinesRecord& r) { return Pack7800Record(r); },
          [](MemoRecord& r) { return Pack7900Record(r); },
          [](RawPolicyRecord& r) { return r.bytes; },
      },
      record);
}

PolicyWorkFile DecodePolicyWorkFile(std::span<const std::uint8_t> bytes, bool thirdWorksheetRow) {
  // Integer division counts whole records: 1300 bytes make 2, and the last 20 bytes are not
  // decoded.
  const std::size_t count = bytes.size() / kPolicyRecordSize;
  // An input shorter than one record must stop here, because count - 1 below would wrap around in
  // unsigned arithmetic.
  if (count == 0) {
    throw platform::DosError(platform::dos_error::kInputPastEnd,
                             "Input past end: the policy work file holds no header record (" +
                                 std::to_string(bytes.size()) + " bytes)");
  }
  PolicyWorkFile file;
  const PolicyRecordBuffer first = RecordAt(bytes, 0);
  const std::int16_t headerType = RecordTypeWord(first.data());
  // Tested before unpacking, because UnpackHeaderRecord reads its fields whatever the type word
  // says.
  if (headerType != static_cast<std::int16_t>(PolicyRecordType::kHeader)) {
    throw platform::DosError(platform::dos_error::kIllegalFunctionCall,
                             "Illegal function call: record 1 of the policy work file has type " +
                                 std::to_string(headerType) + ", not a policy header");
  }
  try {
    UnpackHeaderRecord(first, file.header);
  } catch (const platform::DosError& e) {
    RethrowForRecord(e, 1);
  }
  file.records.reserve(count - 1);
  for (std::size_t index = 1; index < count; ++index) {
    try {
      file.records.push_back(DecodePolicyRecord(RecordAt(bytes, index), thirdWorksheetRow));
    } catch (const platform::DosError& e) {
      RethrowForRecord(e, static_cast<std::int64_t>(index) + 1);
    }
  }
  return file;
}

// Returns bytes only when every record could be encoded; if one throws, the block built so far is
// discarded.
std::vector<std::uint8_t> EncodePolicyWorkFile(PolicyWorkFile& file, bool thirdWorksheetRow) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(file.RecordCount() * kPolicyRecordSize);
  const auto append = [&bytes](const PolicyRecordBuffer& record) {
    bytes.insert(bytes.end(), record.begin(), record.end());
  };
  try {
    append(PackHeaderRecord(file.header));
  } catch (const platform::DosError& e) {
    RethrowForRecord(e, 1);
  }
  for (std::size_t index = 0; index < file.records.size(); ++index) {
    try {
      append(EncodePolicyRecord(file.records[index], thirdWorksheetRow));
    } catch (const platform::DosError& e) {
      RethrowForRecord(e, PolicyWorkFile::RecordNumberOf(index));
    }
  }
  return bytes;
}

PolicyWorkFile ReadPolicyWorkFile(const platform::RecordFile& file, bool thirdWorksheetRow) {
  // The block is cut into slices of 640 bytes, so a file opened with another length is refused
  // before the first Get.
  if (file.RecordLength() != kPolicyRecordSize) {
    throw platform::DosError(platform::dos_error::kBadRecordNumber,
                             "Bad record number: the policy work file is open with record length " +
                                 std::to_string(file.RecordLength()));
  }
  const std::int64_t count = file.RecordCount();
  // A file without records gives an empty block, which DecodePolicyWorkFile rejects as having no
  // header.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kPolicyRecordSize);
  for (std::int64_t number = 1; number <= count; ++number) {
    // Record 3, for example, fills bytes 1280 to 1919 of the block.
    file.Get(number,
             std::span<std::uint8_t>(bytes).subspan(
                 static_cast<std::size_t>(number - 1) * kPolicyRecordSize, kPolicyRecordSize));
  }
  return DecodePolicyWorkFile(bytes, thirdWorksheetRow);
}

void WritePolicyWorkFile(platform::RecordFile& file, PolicyWorkFile& model,
                         bool thirdWorksheetRow) {
  if (file.RecordLength() != kPolicyRecordSize) {
    throw platform::DosError(platform::dos_error::kBadRecordNumber,
                             "Bad record number: the policy work file is open with record length " +
                                 std::to_string(file.RecordLength()));
  }
  // Done before the first Put, so a value that cannot be encoded leaves the file untouched.
  const std::vector<std::uint8_t> bytes = EncodePolicyWorkFile(model, thirdWorksheetRow);
  const std::span<const std::uint8_t> all(bytes);
  const auto count = static_cast<std::int64_t>(bytes.size() / kPolicyRecordSize);
  const auto put = [&](std::int64_t number) {
    file.Put(number, all.subspan(static_cast<std::size_t>(number - 1) * kPolicyRecordSize,
                                 kPolicyRecordSize));
  };
  // Appended records first: only they need new space, and when the disk is
  // full the file is cut back before any stored record has changed.
  const std::int64_t stored = file.RecordCount();
  // Noted before the first Put, so that the handler can tell whether the file has grown.
  const std::uint64_t length = file.Lof();
  try {
    // The lower bound of 2 keeps the header out of this loop even when the file is empty. With 5
    // records stored and 7 to write, 6 and 7 go first, then 2 to 5, then 1.
    for (std::int64_t number = std::max<std::int64_t>(stored + 1, 2); number <= count; ++number) {
      put(number);
    }
  } catch (const platform::DosError&) {
    // Cuts back to the old record count only if the length changed; the error goes on to the
    // caller either way.
    if (file.Lof() != length) file.Truncate(stored);
    throw;
  }
  // Then the records in place, the header last.
  for (std::int64_t number = 2; number <= std::min(stored, count); ++number) put(number);
  // In a file that already had records, the old header stays until this Put, so the new one is not
  // put before the records it goes with.
  put(1);
}

}  // namespace zq::formats
