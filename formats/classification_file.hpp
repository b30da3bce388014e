// Classification file of a revision (revision file name 16): random access,
// 128-byte records, ascending by class code. Byte positions count from 1;
// int16 little-endian, single = IEEE single precision, text blank-padded.
//
// Record 1, the header:
//   1-2     carried
//   3-4     int16     N, the number of the last record
//   5-128   carried
//
// Records 2 to N: a class is one main record followed by 0, 1 or 2
// continuation records carrying the same class code.
//
// Main record:
//   1-2     int16     kind, 0 or above
//   3-6     single    class code (the search key)
//   7       byte      number of continuation records that follow (0, 1, 2)
//   8-15    4 x int16 class values; the first is compared with lineInts(15)
//   16-31   4 x single class factors
//   32-33   int16     class value copied into lineInts(19)
//   34-35   int16     class value
//   36-50   text 15   class text
//   51-128  text 78   class description, first part
//
// Continuation record:
//   1-2     int16     kind, negative
//   3-6     single    class code
//   7-128   text 122  the next part of the description; of a second
//                     continuation only bytes 7-56 (50 characters) count
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/coding.hpp"
#include "platform/record_file.hpp"

namespace zq::formats {

// The record length of the classification file; it must not change.
inline constexpr std::size_t kClassificationRecordSize = 128;
using ClassificationRecordBuffer = std::array<std::uint8_t, kClassificationRecordSize>;

// The kind word of a record: a continuation record's is negative.
inline std::int16_t ClassRecordKind(const ClassificationRecordBuffer& record) {
  return DecodeInt16(record.data());
}
// The class code at bytes 3-6 of any class record.
inline float ClassRecordCode(const ClassificationRecordBuffer& record) {
  return DecodeReal(record.data() + 2);
}

struct ClassificationHeaderRecord {
  static constexpr std::size_t kRecordSize = kClassificationRecordSize;
  static constexpr std::size_t kLastRecordOffset = 2;  // bytes 3-4
  static_assert(2 + 2 + 124 == kRecordSize);

  std::int16_t lastRecord = 1;
  std::array<std::uint8_t, 2> carriedHead{};    // bytes 1-2, not read
  std::array<std::uint8_t, 124> carriedTail{};  // bytes 5-128, not read

  static ClassificationHeaderRecord Decode(const ClassificationRecordBuffer& record);
  ClassificationRecordBuffer Encode() const;
};

struct ClassMainRecord {
  static constexpr std::size_t kRecordSize = kClassificationRecordSize;
  static constexpr std::size_t kClassTextWidth = 15;
  static constexpr std::size_t kDescriptionOffset = 50;  // bytes 51-128
  static constexpr std::size_t kDescriptionWidth = 78;
  static_assert(2 + 4 + 1 + 4 * 2 + 4 * 4 + 2 + 2 + kClassTextWidth == kDescriptionOffset);
  static_assert(kDescriptionOffset + kDescriptionWidth == kRecordSize);

  std::int16_t kind = 0;
  float classCode = 0.0f;
  std::uint8_t continuationCount = 0;
  std::array<std::int16_t, 4> classValues{};  // [0] is compared with lineInts(15)
  std::array<float, 4> classFactors{};
  std::int16_t lineValue = 0;  // copied into lineInts(19)
  std::int16_t lastValue = 0;
  std::string classText;    // 15 characters
  std::string description;  // 78 characters, the first part

  static ClassMainRecord Decode(const ClassificationRecordBuffer& record);
  ClassificationRecordBuffer Encode() const;
};

struct ClassContinuationRecord {
  static constexpr std::size_t kRecordSize = kClassificationRecordSize;
  static constexpr std::size_t kTextOffset = 6;  // bytes 7-128
  static constexpr std::size_t kTextWidth = 122;
  // Of a second continuation record only the first 50 characters count.
  static constexpr std::size_t kLastTextWidth = 50;
  static_assert(kTextOffset + kTextWidth == kRecordSize);

  std::int16_t kind = -1;
  float classCode = 0.0f;
  std::string text;  // 122 characters

  static ClassContinuationRecord Decode(const ClassificationRecordBuffer& record);
  ClassificationRecordBuffer Encode() const;
};

// The classification file opened for reading. It is validated once when it
// is opened: a header must be there, and every record it counts must lie
// within the file, so a search never reads made-up zeros.
class ClassificationFile {
 public:
  // Error 53 for a missing file; error 63 for a file without a whole header
  // record or whose header counts records beyond the end of the file.
  static ClassificationFile Open(const std::filesystem::path& hostPath);
  // The file named by data (revision file name 16) on the program drive
  // ("C:"): the name must pass the DOS name check (error 64).
  static ClassificationFile OpenOnDrive(std::string_view programDrive, std::string_view paddedName);

  // N of the header as stored (classLastRecord).
  std::int16_t LastRecord() const { return lastRecord_; }
  // The first and last record number that can hold a class; none when
  // LastClassRecord() < kFirstClassRecord.
  static constexpr std::int64_t kFirstClassRecord = 2;
  std::int64_t LastClassRecord() const { return lastRecord_; }

  // Record n of the class records (2 to N); error 63 outside them.
  ClassificationRecordBuffer ReadClassRecord(std::int64_t recordNumber) const;
  const std::filesystem::path& Path() const { return file_.Path(); }

 private:
  // The records are read a block at a time, each block once: a policy's
  // lookups search the same records again and again.
  static constexpr std::size_t kRecordsPerBlock = 64;
  platform::RecordFile file_;
  std::int16_t lastRecord_ = 0;
  mutable std::vector<std::vector<std::uint8_t>> blocks_;
};

}  // namespace zq::formats
