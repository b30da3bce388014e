/*
 * Checks record files for numbering, zero filling, held contents and open modes, and then the text
 * file helpers that share the same directory. Each test that touches the disk works in a TempDir
 * of its own. Where a read must overwrite a buffer, the buffer starts as 0xEE, so that a byte left
 * untouched cannot pass for a zero.
 */
#include "platform/record_file.hpp"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

TEST(RecordFileTest, GetPutByNumberAndZerosPastTheEnd) {
  TempDir dir;
  RecordFile file = RecordFile::Open(dir.path() / "F", 4, OpenMode::kUpdate);
  const std::uint8_t second[4] = {1, 2, 3, 4};
  // Record 2 goes into an empty file at bytes 4 to 7. The length becomes 8, and record 1, never
  // written, reads as zeros.
  file.Put(2, second);
  EXPECT_EQ(file.Lof(), 8u);
  EXPECT_EQ(file.Get(1), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(file.Get(2), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(file.Get(9), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(CodeOf([&] { file.Get(0); }), dos_error::kBadRecordNumber);
  EXPECT_EQ(CodeOf([&] { file.Put(-1, second); }), dos_error::kBadRecordNumber);
}

TEST(RecordFileTest, ConsecutiveRecordsInOneReadAndZerosPastTheEnd) {
  TempDir dir;
  RecordFile file = RecordFile::Open(dir.path() / "F", 2, OpenMode::kUpdate);
  for (std::uint8_t r = 1; r <= 3; ++r) {
    const std::uint8_t record[2] = {r, static_cast<std::uint8_t>(10 * r)};
    file.Put(r, record);
  }
  std::vector<std::uint8_t> records(6, 0xEE);
  // Three records are asked for from record 2 of 3: four bytes come from the file and the last two
  // are zeros.
  file.GetRecords(2, records);
  EXPECT_EQ(records, (std::vector<std::uint8_t>{2, 20, 3, 30, 0, 0}));
  file.GetRecords(1, records);
  EXPECT_EQ(records, (std::vector<std::uint8_t>{1, 10, 2, 20, 3, 30}));
  EXPECT_EQ(CodeOf([&] { file.GetRecords(0, records); }), dos_error::kBadRecordNumber);
  // Get of a span longer than a record fills the rest with zeros.
  std::vector<std::uint8_t> longer(5, 0xEE);
  file.Get(3, longer);
  EXPECT_EQ(longer, (std::vector<std::uint8_t>{3, 30, 0, 0, 0}));
}

TEST(RecordFileTest, AHeldFileReadsAsTheFileDoes) {
  TempDir dir;
  // Three records of 4 bytes and a partial fourth of 2.
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  ReplaceFile(dir.path() / "T", bytes, false);
  RecordFile plain = RecordFile::Open(dir.path() / "T", 4, OpenMode::kReadOnly);
  RecordFile held = RecordFile::Open(dir.path() / "T", 4, OpenMode::kReadOnly);
  held.HoldContents();
  EXPECT_EQ(held.Lof(), plain.Lof());
  // 14 / 4 gives 3; the partial fourth record is readable but not counted.
  EXPECT_EQ(held.RecordCount(), 3);
  // Record 1 gives two whole records; 3 runs into the partial one and gets 6 bytes; 4 gets 2; 5
  // and 9 start past the end and get none.
  for (const std::int64_t r : {1, 3, 4, 5, 9}) {
    EXPECT_EQ(held.Get(r), plain.Get(r)) << r;
    std::vector<std::uint8_t> two(8, 0xEE);
    std::vector<std::uint8_t> twoPlain(8, 0xEE);
    EXPECT_EQ(held.ReadRecords(r, two), plain.ReadRecords(r, twoPlain)) << r;
    EXPECT_EQ(two, twoPlain) << r;
  }
  EXPECT_EQ(CodeOf([&] { held.Get(0); }), dos_error::kBadRecordNumber);
  // The file as it was when held: a change after it is not read.
  const std::uint8_t zeros[4] = {};
  // The temporary is closed at the end of the statement. The write changes the file in place, so
  // the plain reader's descriptor sees it.
  RecordFile::Open(dir.path() / "T", 4, OpenMode::kUpdateExisting).Put(1, zeros);
  EXPECT_EQ(plain.Get(1), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(held.Get(1), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // A moved file keeps what it holds; a closed one holds nothing.
  RecordFile moved = std::move(held);
  EXPECT_EQ(moved.Get(2), (std::vector<std::uint8_t>{5, 6, 7, 8}));
  moved.Close();
  // Close also drops the held copy, so the length is refused rather than answered from memory.
  EXPECT_EQ(CodeOf([&] { moved.Lof(); }), dos_error::kBadFileNumber);
  // A file open for update is never held.
  RecordFile update = RecordFile::Open(dir.path() / "U", 4, OpenMode::kUpdate);
  update.HoldContents();
  const std::uint8_t record[4] = {9, 9, 9, 9};
  // Written after HoldContents: a held copy of the empty file would give zeros on the next read.
  update.Put(1, record);
  EXPECT_EQ(update.Get(1), (std::vector<std::uint8_t>{9, 9, 9, 9}));
}

TEST(RecordFileTest, ReadOnlyOpenCreatesNothing) {
  TempDir dir;
  EXPECT_EQ(CodeOf([&] { RecordFile::Open(dir.path() / "NONE", 8, OpenMode::kReadOnly); }),
            dos_error::kFileNotFound);
  EXPECT_EQ(CodeOf([&] { RecordFile::Open(dir.path() / "NONE", 8, OpenMode::kUpdateExisting); }),
            dos_error::kFileNotFound);
  // Neither failed open may leave an empty file behind; creating is left to kUpdate.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NONE"));
}

TEST(TextFileTest, ReadsEveryLineEndAndWritesCrLf) {
  // The 0x1A byte closes the text and yields no line of its own, nor does the line end before it.
  // The next check shows that a last line without a line end still counts.
  EXPECT_EQ(SplitTextLines("A\r\nB\nC\r\n\x1a"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(SplitTextLines("A\nB"), (std::vector<std::string>{"A", "B"}));
  TempDir dir;
  ReplaceTextFile(dir.path() / "T", {"ONE", "TWO"});
  const auto bytes = ReadWholeFile(dir.path() / "T");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ONE\r\nTWO\r\n");
  // One entry in the directory: the replacement leaves no helper file beside the finished one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(TextFileTest, ItemReadsFollowTheRuntime) {
  // Items are parted by commas and lose the blanks around them, while a comma inside quotes
  // belongs to the item. The first line thus gives abc, then x,y and then 3.5.
  TextItemReader reader({"  abc , \"x,y\" ,3.5", "LINE, AS IS", "", "7"});
  EXPECT_EQ(reader.ReadItem(), "abc");
  EXPECT_EQ(reader.ReadItem(), "x,y");
  EXPECT_DOUBLE_EQ(reader.ReadNumber(), 3.5);
  // The third item used up the first line, so this read begins on the next and keeps its comma.
  EXPECT_EQ(reader.ReadLine(), "LINE, AS IS");
  // An empty line is an empty item, not skipped; otherwise this read would already return 7.
  EXPECT_EQ(reader.ReadItem(), "");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadItem(), "7");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(CodeOf([&] { reader.ReadItem(); }), dos_error::kInputPastEnd);
}

}  // namespace
}  // namespace zq::platform
