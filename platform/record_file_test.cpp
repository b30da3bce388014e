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

TEST(RecordFileTest, ReadOnlyOpenCreatesNothing) {
  TempDir dir;
  EXPECT_EQ(CodeOf([&] { RecordFile::Open(dir.path() / "NONE", 8, OpenMode::kReadOnly); }),
            dos_error::kFileNotFound);
  EXPECT_EQ(CodeOf([&] { RecordFile::Open(dir.path() / "NONE", 8, OpenMode::kUpdateExisting); }),
            dos_error::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NONE"));
}

TEST(TextFileTest, ReadsEveryLineEndAndWritesCrLf) {
  EXPECT_EQ(SplitTextLines("A\r\nB\nC\r\n\x1a"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(SplitTextLines("A\nB"), (std::vector<std::string>{"A", "B"}));
  TempDir dir;
  ReplaceTextFile(dir.path() / "T", {"ONE", "TWO"});
  const auto bytes = ReadWholeFile(dir.path() / "T");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ONE\r\nTWO\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(TextFileTest, ItemReadsFollowTheRuntime) {
  TextItemReader reader({"  abc , \"x,y\" ,3.5", "LINE, AS IS", "", "7"});
  EXPECT_EQ(reader.ReadItem(), "abc");
  EXPECT_EQ(reader.ReadItem(), "x,y");
  EXPECT_DOUBLE_EQ(reader.ReadNumber(), 3.5);
  EXPECT_EQ(reader.ReadLine(), "LINE, AS IS");
  EXPECT_EQ(reader.ReadItem(), "");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadItem(), "7");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(CodeOf([&] { reader.ReadItem(); }), dos_error::kInputPastEnd);
}

}  // namespace
}  // namespace zq::platform
