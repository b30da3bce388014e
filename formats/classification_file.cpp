/*
 * Converts the 128-byte records of the classification file to structs and back, and reads class
 * records by number. Open checks the header against the file size and keeps N; ReadClassRecord
 * then serves records 2 to N from blocks loaded on first use. It hands out raw bytes, which the
 * caller passes to the Decode of the main or the continuation record according to the kind word.
 */
#include "formats/classification_file.hpp"

#include <algorithm>

#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"

namespace zq::formats {

using platform::DosError;
namespace dos_error = platform::dos_error;

// The bytes with no known field are copied as they are, so that Encode can write the header back
// unchanged around a new lastRecord.
ClassificationHeaderRecord ClassificationHeaderRecord::Decode(
    const ClassificationRecordBuffer& record) {
  ClassificationHeaderRecord header;
  std::copy_n(record.begin(), header.carriedHead.size(), header.carriedHead.begin());
  header.lastRecord = DecodeInt16(record.data() + kLastRecordOffset);
  std::copy_n(record.begin() + 4, header.carriedTail.size(), header.carriedTail.begin());
  return header;
}

ClassificationRecordBuffer ClassificationHeaderRecord::Encode() const {
  ClassificationRecordBuffer record{};
  std::copy(carriedHead.begin(), carriedHead.end(), record.begin());
  EncodeInt16(record.data() + kLastRecordOffset, lastRecord);
  std::copy(carriedTail.begin(), carriedTail.end(), record.begin() + 4);
  return record;
}

// The count byte at offset 6 pushes the fields behind it to odd offsets, so each one is decoded
// from its own position: class values at 7, 9, 11 and 13, factors at 15, 19, 23 and 27. Texts keep
// their blanks, which lets Encode give back the same bytes.
ClassMainRecord ClassMainRecord::Decode(const ClassificationRecordBuffer& record) {
  const std::uint8_t* p = record.data();
  ClassMainRecord main;
  main.kind = DecodeInt16(p);
  main.classCode = DecodeReal(p + 2);
  main.continuationCount = p[6];
  for (std::size_t k = 0; k < main.classValues.size(); ++k)
    main.classValues[k] = DecodeInt16(p + 7 + 2 * k);
  for (std::size_t k = 0; k < main.classFactors.size(); ++k)
    main.classFactors[k] = DecodeReal(p + 15 + 4 * k);
  main.lineValue = DecodeInt16(p + 31);
  main.lastValue = DecodeInt16(p + 33);
  main.classText = DecodeBlankPadded(p + 35, kClassTextWidth);
  main.description = DecodeBlankPadded(p + kDescriptionOffset, kDescriptionWidth);
  return main;
}

// The fields cover all 128 bytes, 50 up to the description and 78 for it. A text longer than its
// field is cut, a shorter one blank-padded.
ClassificationRecordBuffer ClassMainRecord::Encode() const {
  ClassificationRecordBuffer record{};
  std::uint8_t* p = record.data();
  EncodeInt16(p, kind);
  EncodeReal(p + 2, classCode);
  p[6] = continuationCount;
  for (std::size_t k = 0; k < classValues.size(); ++k) EncodeInt16(p + 7 + 2 * k, classValues[k]);
  for (std::size_t k = 0; k < classFactors.size(); ++k) EncodeReal(p + 15 + 4 * k, classFactors[k]);
  EncodeInt16(p + 31, lineValue);
  EncodeInt16(p + 33, lastValue);
  EncodeBlankPadded(p + 35, kClassTextWidth, classText);
  EncodeBlankPadded(p + kDescriptionOffset, kDescriptionWidth, description);
  return record;
}

// Takes all 122 characters for a first and a second continuation alike; kLastTextWidth is not
// applied here. The sign of kind is not checked either.
ClassContinuationRecord ClassContinuationRecord::Decode(const ClassificationRecordBuffer& record) {
  ClassContinuationRecord continuation;
  continuation.kind = DecodeInt16(record.data());
  continuation.classCode = DecodeReal(record.data() + 2);
  continuation.text = DecodeBlankPadded(record.data() + kTextOffset, kTextWidth);
  return continuation;
}

ClassificationRecordBuffer ClassContinuationRecord::Encode() const {
  ClassificationRecordBuffer record{};
  EncodeInt16(record.data(), kind);
  EncodeReal(record.data() + 2, classCode);
  EncodeBlankPadded(record.data() + kTextOffset, kTextWidth, text);
  return record;
}

ClassificationFile ClassificationFile::Open(const std::filesystem::path& hostPath) {
  ClassificationFile file;
  // A missing table is an error of its own, never an empty file made here.
  file.file_ = platform::RecordFile::Open(hostPath, kClassificationRecordSize,
                                          platform::OpenMode::kReadOnly);
  const std::string name = hostPath.filename().string();
  const std::int64_t records = file.file_.RecordCount();
  // Must come before Get(1), which needs a whole header record.
  if (records < 1) {
    throw DosError(dos_error::kBadRecordNumber,
                   "Classification file " + name + " has no header record");
  }
  ClassificationRecordBuffer record;
  file.file_.Get(1, record);
  file.lastRecord_ = ClassificationHeaderRecord::Decode(record).lastRecord;
  // Only too high a count is refused. With 4 records in the file N = 5 throws, while N = 3 passes
  // and puts record 4 out of reach. N below 2 passes too and leaves no class record to read.
  if (file.lastRecord_ > records) {
    throw DosError(dos_error::kBadRecordNumber,
                   "Classification file " + name + " counts " + std::to_string(file.lastRecord_) +
                       " records but holds " + std::to_string(records));
  }
  return file;
}

ClassificationFile ClassificationFile::OpenOnDrive(std::string_view programDrive,
                                                   std::string_view paddedName) {
  // The name comes from data, so it is checked before it becomes part of a path.
  const std::string name = platform::CheckedDosName(paddedName);
  return Open(platform::HostPath(std::string(programDrive) + name));
}

// Though const, a call may load a block into blocks_, so threads sharing one object need a lock of
// their own.
ClassificationRecordBuffer ClassificationFile::ReadClassRecord(std::int64_t recordNumber) const {
  // The arithmetic below relies on this check: it keeps the index from going negative and
  // lastRecord_ - first at 1 or more.
  if (recordNumber < kFirstClassRecord || recordNumber > LastClassRecord()) {
    throw DosError(dos_error::kBadRecordNumber,
                   "Bad record number " + std::to_string(recordNumber) +
                       " in classification file " + file_.Path().filename().string());
  }
  // Record 130 has index 129, which is block 2, place 1. The header takes place 0 of block 0.
  const auto index = static_cast<std::size_t>(recordNumber - 1);
  const std::size_t blockNumber = index / kRecordsPerBlock;
  // Grow the outer vector before taking the reference below, since growing can move the blocks.
  if (blocks_.size() <= blockNumber) blocks_.resize(blockNumber + 1);
  std::vector<std::uint8_t>& block = blocks_[blockNumber];
  // Empty means not loaded yet; a loaded block holds at least the record asked for.
  if (block.empty()) {
    // Up to the last record the header counts, which Open found in the file.
    const std::size_t first = blockNumber * kRecordsPerBlock;
    // The last block may be short: with N = 198 block 3 starts at index 192 and holds 6 records.
    const std::size_t records =
        std::min(kRecordsPerBlock, static_cast<std::size_t>(lastRecord_) - first);
    block.resize(records * kClassificationRecordSize);
    file_.GetRecords(static_cast<std::int64_t>(first) + 1, block);
  }
  ClassificationRecordBuffer record;
  std::copy_n(block.begin() + static_cast<std::ptrdiff_t>((index % kRecordsPerBlock) *
                                                          kClassificationRecordSize),
              kClassificationRecordSize, record.begin());
  return record;
}

}  // namespace zq::formats
