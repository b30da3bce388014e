/*
 * Writes small record files to a scratch C drive, has LoadMatchingRecords read them, and checks
 * the returned status, the match count and the copied records. MakeRecords builds the file bytes
 * with a number word at the front of each record, and Text cuts the comparable part back out of a
 * result. LoaderControl carries the position and the open file from one call to the next, so a
 * test that continues keeps one control while table-driven cases build a fresh one. The cases
 * cover continuing and closing, number checks and criteria, a cut last record, and error statuses.
 */
#include "common/files/record_loader.hpp"

#include <gtest/gtest.h>

#include "common/files/test_drives.hpp"
#include "formats/coding.hpp"

namespace zq::common {
namespace {

using testing::ScratchDrives;

// Records of the given length whose first word is `number(i)` and whose
// text from byte 3 on is `texts[i]`.
std::string MakeRecords(std::size_t length, const std::vector<std::string>& texts, auto number) {
  std::string bytes;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string record(length, ' ');
    // The word takes bytes 0 and 1 and the text starts at byte 2. A text of at most length - 2
    // characters keeps the record at its length: "CA  GL" in 32 bytes fills bytes 2 to 7 and
    // leaves spaces after it. A longer text would stretch the record and shift those behind it.
    formats::EncodeFixed16(reinterpret_cast<std::uint8_t*>(record.data()),
                           static_cast<std::uint16_t>(number(i)));
    record.replace(2, texts[i].size(), texts[i]);
    bytes += record;
  }
  return bytes;
}

// Eight characters after the number word, so a short text comes back padded: "ONE" is compared as
// "ONE" and five spaces.
std::string Text(const std::string& element) { return element.substr(2, 8); }

TEST(RecordLoaderTest, ContinuesCallByCallUntilTheEnd) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "LOSREV",
                       MakeRecords(384, {"ONE", "TWO", "THREE"}, [](std::size_t) { return 0; }));
  // The explicit length of 7 keeps the NUL as part of the name; the file must be found all the
  // same.
  LoaderFileTexts texts{std::string("LOSREV\0", 7), ""};
  LoaderControl control;
  control.capacity = 1;
  control.recordLength = 384;
  // Each record here has 0 as its first word, which the number check would take for a freed slot.
  control.skipNumberCheck = 1;
  std::vector<std::string> results(1, std::string(384, ' '));
  struct Expect {
    int status;
    int matched;
    const char* text;
  };
  // The end is reported together with the last record, so the third call gives status 1 and still
  // one match. Only the fourth call comes back empty.
  const Expect calls[] = {{0, 1, "ONE     "}, {0, 1, "TWO     "}, {1, 1, "THREE   "}, {1, 0, ""}};
  for (const Expect& call : calls) {
    control.loaderStatus = 0;  // 1 would ask for a close
    EXPECT_EQ(LoadMatchingRecords(texts, control, results, {}), call.status);
    EXPECT_EQ(control.matchedCount, call.matched);
    if (call.matched == 1) {
      EXPECT_EQ(Text(results[0]), call.text);
    }
  }
  // One past the last of the three records; the empty fourth call did not move it.
  EXPECT_EQ(control.nextRecord, 4);

  // A close, then a load that opens the file again from the record asked.
  control.loaderStatus = 1;
  // A close also returns 1, so the file's own state is checked to tell it from an end of file.
  EXPECT_EQ(LoadMatchingRecords(texts, control, results, {}), 1);
  EXPECT_FALSE(control.file.IsOpen());
  control.loaderStatus = 0;
  control.nextRecord = 2;
  control.capacity = 5;
  // Records 2 and 3 are left for a capacity of 5, so the end comes before the list is full. The
  // list had one element until now and has to grow to hold the second match.
  EXPECT_EQ(LoadMatchingRecords(texts, control, results, {}), 1);
  EXPECT_EQ(control.matchedCount, 2);
  EXPECT_EQ(Text(results[1]), "THREE   ");
}

TEST(RecordLoaderTest, NumberCheckAndCriteriaIgnoringCase) {
  ScratchDrives drives;
  // Record 3 is a freed slot (first word 0); record 6 carries the number of
  // another record.
  const std::vector<std::string> records = {"CA  GL",   "TX  GL", "XX  GL",
                                            "AMERICAN", "CA  AU", "CA  ZZ"};
  // The index counts from 0 and record numbers from 1, so the first words are 1, 2, 0, 4, 5, 2.
  // The check is left on, which keeps "CA  ZZ" out of the results although it would match "ca".
  ScratchDrives::Write(drives.C() / "INDEX", MakeRecords(32, records, [](std::size_t i) {
                         return i == 2 ? 0 : i == 5 ? 2 : static_cast<int>(i + 1);
                       }));
  LoaderFileTexts texts{"INDEX", ""};
  AppendLoaderField(texts.fieldLayout, 3, 8);  // criterion 0: bytes 3-10
  AppendLoaderField(texts.fieldLayout, 7, 2);  // criterion 1: bytes 7-8
  AppendLoaderField(texts.fieldLayout, 0, 0);  // criterion 2: unused, always empty
  struct Case {
    std::vector<std::string> criteria;
    std::vector<std::string> expected;
  };
  // A criterion may match anywhere in its field: "ca" finds AMERICAN by its sixth and seventh
  // letters. Adding "gl" drops AMERICAN, whose bytes 7-8 are "IC", and "CA  AU", where they are
  // "AU".
  const Case cases[] = {
      {{"", ""}, {"CA  GL  ", "TX  GL  ", "AMERICAN", "CA  AU  "}},
      {{"ca", ""}, {"CA  GL  ", "AMERICAN", "CA  AU  "}},
      {{"ca", "gl"}, {"CA  GL  "}},
      {{"", "au"}, {"CA  AU  "}},
      {{"CAX"}, {}},
      {{"A"}, {"CA  GL  ", "AMERICAN", "CA  AU  "}},  // a missing criterion accepts
  };
  for (const Case& c : cases) {
    // A new control per case starts at the first record again; the status 1 left by the case
    // before would ask for a close.
    LoaderControl control;
    control.capacity = 10;
    control.recordLength = 32;
    control.criteriaCount = 3;
    std::vector<std::string> results;
    EXPECT_EQ(LoadMatchingRecords(texts, control, results, c.criteria), 1);
    std::vector<std::string> got;
    for (int i = 0; i < control.matchedCount; ++i) got.push_back(Text(results[i]));
    EXPECT_EQ(got, c.expected) << c.criteria[0];
  }
}

TEST(RecordLoaderTest, ReadsAcrossBlocksAndIgnoresAPartialLastRecord) {
  ScratchDrives drives;
  std::vector<std::string> texts70;
  for (int i = 0; i < 70; ++i) texts70.push_back("R" + std::to_string(i + 1));
  std::string bytes = MakeRecords(256, texts70, [](std::size_t i) { return int(i + 1); });
  bytes += std::string(100, 'x');  // a cut record at the end
  ScratchDrives::Write(drives.C() / "ZQREV", bytes);
  LoaderControl control;
  // 70 records at 25 a call come as 25, 25 and 20, and the third call ends with status 1. The
  // number check is on, so a record read from a wrong place would be dropped and the total would
  // fall short.
  control.capacity = 25;
  control.recordLength = 256;
  std::vector<std::string> all;
  std::vector<std::string> results;
  int status = 0;
  while (status == 0) {
    status = LoadMatchingRecords({"ZQREV", ""}, control, results, {});
    for (int i = 0; i < control.matchedCount; ++i) all.push_back(results[i]);
  }
  EXPECT_EQ(status, 1);
  // Stops the test on a wrong count, as the loop below indexes all 70 elements.
  ASSERT_EQ(all.size(), 70u);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(Text(all[i]), (texts70[i] + "        ").substr(0, 8));
}

TEST(RecordLoaderTest, BadControlAndMissingFilesAreStatuses) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "EMPTY", "");
  // Two whole records of 32 bytes, so the bad control cases at that length fail for their control
  // values and not for lack of data.
  ScratchDrives::Write(drives.C() / "SMALL", std::string(64, 'a'));
  std::vector<std::string> results;
  struct Case {
    const char* name;
    int recordLength;
    int nextRecord;
    int capacity;
    int criteriaCount;
    int expected;
  };
  // 8192 is the largest length accepted and 8193 the first refused. DOS errors come back one
  // higher than their code, so error 2 is seen as 3.
  const Case cases[] = {
      {"EMPTY", 32, 1, 5, 0, loader_status::kEndOfFile},
      {"SMALL", 0, 1, 5, 0, loader_status::kBadControl},
      {"SMALL", 8193, 1, 5, 0, loader_status::kBadControl},
      {"SMALL", 32, 0, 5, 0, loader_status::kBadControl},
      {"SMALL", 32, 1, -1, 0, loader_status::kBadControl},
      {"SMALL", 32, 1, 5, 1, loader_status::kBadControl},   // no layout for the criterion
      {"SMALL", 8192, 1, 5, 0, loader_status::kEndOfFile},  // one record per block, none whole
      {"MISSING", 32, 1, 5, 0, 2 + 1},                      // DOS error 2, file not found
      {"NODIR\\MISSING", 32, 1, 5, 0, 3 + 1},               // DOS error 3, path not found
  };
  for (const Case& c : cases) {
    LoaderControl control;
    control.recordLength = c.recordLength;
    control.nextRecord = c.nextRecord;
    control.capacity = c.capacity;
    control.criteriaCount = c.criteriaCount;
    control.skipNumberCheck = 1;
    EXPECT_EQ(LoadMatchingRecords({c.name, ""}, control, results, {}), c.expected)
        << c.name << " " << c.recordLength;
    EXPECT_EQ(control.loaderStatus, c.expected);
    EXPECT_EQ(control.matchedCount, 0);
  }
}

}  // namespace
}  // namespace zq::common
