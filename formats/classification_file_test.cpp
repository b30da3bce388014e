/*
 * Tests the record layouts byte by byte and the checks made when a classification file is opened
 * and read. The first tests work on buffers in memory; those on ClassificationFileOnDisk build a
 * table in a temporary directory, open it and look at the records or the error code. There the
 * count in the header is set apart from the number of records written, so that both too high and
 * too low a count can be tried.
 */
#include "formats/classification_file.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

using platform::CodeOf;

// Every field has a value of its own and some are negative, so a swapped field or a lost sign
// shows up in the comparisons.
ClassMainRecord SampleMain() {
  ClassMainRecord main;
  main.kind = 3;
  main.classCode = 41650.5f;
  main.continuationCount = 2;
  main.classValues = {11, -12, 13, 14};
  main.classFactors = {1.25f, -0.5f, 3.0f, 0.001f};
  main.lineValue = 19;
  main.lastValue = -35;
  main.classText = "CLASS TEXT";
  main.description = "Restaurants - with sale of alcoholic beverages";
  return main;
}

// Indexes into the record count from 0, one less than the byte positions of the layout.
TEST(ClassificationFileTest, MainRecordFieldsLieAtTheirBytes) {
  const ClassificationRecordBuffer record = SampleMain().Encode();
  EXPECT_EQ(DecodeInt16(&record[0]), 3);
  EXPECT_EQ(DecodeReal(&record[2]), 41650.5f);
  EXPECT_EQ(record[6], 2);
  EXPECT_EQ(DecodeInt16(&record[7]), 11);   // bytes 8-9
  // The fourth class value: 7 + 2 x 3 = 13.
  EXPECT_EQ(DecodeInt16(&record[13]), 14);  // bytes 14-15
  EXPECT_EQ(DecodeReal(&record[15]), 1.25f);
  // The fourth factor: 15 + 4 x 3 = 27.
  EXPECT_EQ(DecodeReal(&record[27]), 0.001f);
  EXPECT_EQ(DecodeInt16(&record[31]), 19);  // bytes 32-33
  EXPECT_EQ(DecodeInt16(&record[33]), -35);
  EXPECT_EQ(DecodeBlankPadded(&record[35], 15), "CLASS TEXT     ");
  EXPECT_EQ(DecodeTrimmed(&record[50], 78), "Restaurants - with sale of alcoholic beverages");
  // The description is shorter than its 78 characters, so the last byte of the record is padding.
  EXPECT_EQ(record[127], ' ');
  EXPECT_EQ(ClassRecordKind(record), 3);
  EXPECT_EQ(ClassRecordCode(record), 41650.5f);
}

TEST(ClassificationFileTest, RecordsRoundTripByteForByte) {
  ClassificationRecordBuffer bytes;
  // Steps of 7 give 128 different byte values, so a byte that is lost or moved cannot go
  // unnoticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  EXPECT_EQ(ClassificationHeaderRecord::Decode(bytes).Encode(), bytes);
  EXPECT_EQ(ClassMainRecord::Decode(bytes).Encode(), bytes);
  // The kind word of this pattern is 0x0801 = 2049, not negative, and the record still decodes:
  // Decode leaves telling the kinds apart to its caller.
  EXPECT_EQ(ClassContinuationRecord::Decode(bytes).Encode(), bytes);

  const ClassificationRecordBuffer main = SampleMain().Encode();
  EXPECT_EQ(ClassMainRecord::Decode(main).Encode(), main);

  ClassContinuationRecord continuation;
  continuation.kind = -2;
  continuation.classCode = 7.0f;
  continuation.text = std::string(130, 'x');  // cut at 122
  const ClassificationRecordBuffer stored = continuation.Encode();
  EXPECT_EQ(DecodeInt16(&stored[0]), -2);
  EXPECT_EQ(DecodeBlankPadded(&stored[6], 122), std::string(122, 'x'));
  EXPECT_EQ(ClassContinuationRecord::Decode(stored).Encode(), stored);

  // Changing N must touch bytes 3-4 alone; 300 needs both of them.
  ClassificationHeaderRecord header = ClassificationHeaderRecord::Decode(bytes);
  header.lastRecord = 300;
  const ClassificationRecordBuffer rewritten = header.Encode();
  EXPECT_EQ(DecodeInt16(&rewritten[2]), 300);
  EXPECT_EQ(rewritten[0], bytes[0]);
  EXPECT_EQ(rewritten[4], bytes[4]);
}

class ClassificationFileOnDisk : public ::testing::Test {
 protected:
  // A header counting `lastRecord` and three class records behind it.
  std::vector<std::uint8_t> FileBytes(std::int16_t lastRecord) const {
    ClassificationHeaderRecord header;
    header.lastRecord = lastRecord;
    std::vector<std::uint8_t> bytes;
    const auto add = [&](const ClassificationRecordBuffer& r) {
      bytes.insert(bytes.end(), r.begin(), r.end());
    };
    add(header.Encode());
    // Record n carries class code n - 1, since the header takes record 1.
    for (float code : {1.0f, 2.0f, 3.0f}) {
      ClassMainRecord main;
      main.classCode = code;
      add(main.Encode());
    }
    return bytes;
  }
  std::filesystem::path Write(const std::vector<std::uint8_t>& bytes) const {
    // The name stays the same, so each Write replaces the table of the one before.
    const auto path = dir_.path() / "CLASS.TBL";
    platform::ReplaceFile(path, bytes);
    return path;
  }
  platform::TempDir dir_;
};

TEST_F(ClassificationFileOnDisk, OpensAndReadsOnlyTheCountedClassRecords) {
  // N is 3 while the file holds 4 records, so record 4 exists but is not counted.
  const ClassificationFile file = ClassificationFile::Open(Write(FileBytes(3)));
  EXPECT_EQ(file.LastRecord(), 3);
  EXPECT_EQ(ClassRecordCode(file.ReadClassRecord(2)), 1.0f);
  EXPECT_EQ(ClassRecordCode(file.ReadClassRecord(3)), 2.0f);
  // Record 1 is the header and record 4 lies past N: neither is a class.
  EXPECT_EQ(CodeOf([&] { file.ReadClassRecord(1); }), platform::dos_error::kBadRecordNumber);
  EXPECT_EQ(CodeOf([&] { file.ReadClassRecord(4); }), platform::dos_error::kBadRecordNumber);
}

TEST_F(ClassificationFileOnDisk, EveryRecordReadsAsStoredInAnyOrder) {
  // More records than one block holds, the header counting all but the
  // last two; read backwards, then forwards, each as it is stored.
  constexpr int kRecords = 200;
  std::vector<std::uint8_t> bytes;
  ClassificationHeaderRecord header;
  // N = 198 spreads the counted records over blocks of 64, 64, 64 and 6, the last one short.
  header.lastRecord = kRecords - 2;
  const auto add = [&](const ClassificationRecordBuffer& r) {
    bytes.insert(bytes.end(), r.begin(), r.end());
  };
  add(header.Encode());
  for (int n = 2; n <= kRecords; ++n) {
    ClassMainRecord main;
    main.classCode = static_cast<float>(n);
    main.classText = "CLASS " + std::to_string(n);
    add(main.Encode());
  }
  const ClassificationFile file = ClassificationFile::Open(Write(bytes));
  for (int pass = 0; pass < 2; ++pass) {
    // Runs i from 0 to 196, so each pass covers the 197 records from 2 to 198.
    for (int i = 0; i <= kRecords - 4; ++i) {
      // Going backwards loads the last block first, while the earlier ones are still empty. The
      // second pass finds every block loaded and must give the same bytes.
      const int n = pass == 0 ? kRecords - 2 - i : 2 + i;
      const ClassificationRecordBuffer record = file.ReadClassRecord(n);
      EXPECT_TRUE(std::equal(record.begin(), record.end(),
                             bytes.begin() + (n - 1) * kClassificationRecordSize))
          << n;
    }
  }
  // Record 199 is in the file but past N, so it is refused.
  EXPECT_EQ(CodeOf([&] { file.ReadClassRecord(kRecords - 1); }),
            platform::dos_error::kBadRecordNumber);
}

TEST_F(ClassificationFileOnDisk, DamagedFilesAreErrorsOfTheirOwn) {
  using namespace platform::dos_error;
  EXPECT_EQ(CodeOf([&] { ClassificationFile::Open(dir_.path() / "NONE"); }), kFileNotFound);
  // The failed open must not have created the file.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NONE"));
  // A header counting more records than the file holds.
  EXPECT_EQ(CodeOf([&] { ClassificationFile::Open(Write(FileBytes(5))); }), kBadRecordNumber);
  // N of 0, 1 or below: the file holds no class, which is not damage.
  for (std::int16_t n : {0, 1, -4}) {
    const ClassificationFile file = ClassificationFile::Open(Write(FileBytes(n)));
    // No record number is valid in such a file, and a search from kFirstClassRecord to
    // LastClassRecord() has nothing to visit.
    EXPECT_LT(file.LastClassRecord(), ClassificationFile::kFirstClassRecord) << n;
  }
  // The file cut at every length: a whole header must be there, and every
  // record it counts must be whole.
  const std::vector<std::uint8_t> whole = FileBytes(4);
  const auto path = Write(whole);
  // The test lowers length before the body runs, so the body sees 512 down to 0 and the unsigned
  // counter is never used after it wraps.
  for (std::size_t length = whole.size() + 1; length-- > 0;) {
    // The file is written once and only gets shorter, so its header keeps counting 4 records.
    std::filesystem::resize_file(path, length);
    // Only the full 512 bytes open. Below 128 the header itself is cut; from 128 to 511 fewer than
    // 4 whole records are left.
    const int expected = length < 4 * kClassificationRecordSize ? kBadRecordNumber : 0;
    EXPECT_EQ(CodeOf([&] { ClassificationFile::Open(path); }), expected) << length;
  }
}

TEST_F(ClassificationFileOnDisk, NamesFromDataPassTheDosNameCheck) {
  // OpenOnDrive takes a drive and a name, not a host path, so C: has to lead to the temporary
  // directory first.
  platform::Drives().MapDrive('C', dir_.path());
  Write(FileBytes(4));
  // Lower case and trailing blanks still find CLASS.TBL.
  EXPECT_EQ(ClassificationFile::OpenOnDrive("C:", "class.tbl   ").LastRecord(), 4);
  // A name must not lead out of the drive's directory or into another one.
  EXPECT_EQ(CodeOf([] { ClassificationFile::OpenOnDrive("C:", "..\\CLASS.TBL"); }),
            platform::dos_error::kBadFileName);
  EXPECT_EQ(CodeOf([] { ClassificationFile::OpenOnDrive("C:", "A/B"); }),
            platform::dos_error::kBadFileName);
}

}  // namespace
}  // namespace zq::formats
