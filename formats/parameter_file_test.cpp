/*
 * Checks the parameter file in memory and on disk: what Parse takes from each line, which lines
 * come back untouched, the form of changed values, and the error code for each kind of damage.
 * Most cases start from OfficeLines, whose 41 lines mix spellings and flag order on purpose. The
 * last two go through real files, one comparing bytes and one making writes fail.
 */
#include "formats/parameter_file.hpp"

#include <gtest/gtest.h>

#include <iterator>

#include "formats/format_test_util.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/file_fault_testing.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

using testing::ExpectDosError;
namespace dos_error = platform::dos_error;

// A ZQP as an office holds it: texts with leading blanks and carried text
// behind a comma, integers in both spellings, flags out of order.
std::vector<std::string> OfficeLines() {
  // The line at index 4 starts with a comma, so its item is empty, and the one at index 6 carries
  // text behind its comma that must survive a rewrite.
  std::vector<std::string> lines = {"A1",     "ZQ.PRT", "  JSMITH",       "O",
                                    ",spare", "QW.EXE", "NYRATE.DAT,old", "NYCLASS.DAT"};
  for (int i = 0; i < 31; ++i) {
    // Every third integer has the written form with its blanks, from -50 for N(0) to 280 for
    // N(30). The others are bare digits, so N(1) stands as "1".
    lines.push_back(i % 3 == 0 ? FormatParameterInteger(static_cast<std::int16_t>(i * 11 - 50))
                               : std::to_string(i));
  }
  lines.push_back(" 60 ");
  lines.push_back(" 2 ");
  return lines;
}

TEST(ParameterFileTest, ReadsEveryItem) {
  const ParameterFile p = ParameterFile::Parse(OfficeLines());
  EXPECT_EQ(p.quoteSuffix(), "A1");
  EXPECT_EQ(p.delayedPrintFile(), "ZQ.PRT");
  EXPECT_EQ(p.loginId(), "JSMITH");
  EXPECT_EQ(p.productLetterCode(), "O");
  EXPECT_EQ(p.String(4), "");
  EXPECT_EQ(p.returnProgram(), "QW.EXE");
  EXPECT_EQ(p.rateTableFileName(), "NYRATE.DAT");
  EXPECT_EQ(p.classGroupFileName(), "NYCLASS.DAT");
  EXPECT_EQ(p.Integer(0), -50);
  EXPECT_EQ(p.Integer(1), 1);
  EXPECT_EQ(p.Integer(3), -17);
  EXPECT_EQ(p.Integer(30), 280);
  EXPECT_TRUE(p.Flag(2));
  EXPECT_TRUE(p.Flag(60));
  EXPECT_FALSE(p.Flag(1));
}

TEST(ParameterFileTest, UnchangedFileRoundTripsLineForLine) {
  std::vector<std::string> lines = OfficeLines();
  const ParameterFile p = ParameterFile::Parse(lines);
  // Flags come back ascending, once each.
  std::swap(lines[39], lines[40]);
  EXPECT_EQ(p.Lines(), lines);
}

TEST(ParameterFileTest, ChangedValuesAreWrittenInTheSystemsForm) {
  ParameterFile p = ParameterFile::Parse(OfficeLines());
  p.SetString(0, "B7");
  p.SetInteger(1, 5);
  p.SetInteger(2, -9);
  p.SetFlag(60, false);
  p.SetFlag(17, true);
  const std::vector<std::string> lines = p.Lines();
  EXPECT_EQ(lines[0], "B7");
  EXPECT_EQ(lines[2], "  JSMITH");  // unchanged lines stay as read
  EXPECT_EQ(lines[6], "NYRATE.DAT,old");
  // N(1) stands at index 8 + 1 = 9, behind the eight texts. Its raw line was a bare "1", but the
  // changed value takes the form with blanks.
  EXPECT_EQ(lines[9], " 5 ");
  EXPECT_EQ(lines[10], "-9 ");
  // These are 39 fixed lines and flags 2 and 17; flag 60 was cleared.
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines[39], " 2 ");
  EXPECT_EQ(lines[40], " 17 ");
}

TEST(ParameterFileTest, AsCreatedHas39LinesAndNoFlags) {
  const ParameterFile p = ParameterFile::AsCreated("QUOTE.EXE", false);
  const std::vector<std::string> lines = p.Lines();
  ASSERT_EQ(lines.size(), 39u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "ZQ.PRT");
  EXPECT_EQ(lines[5], "QUOTE.EXE");
  EXPECT_EQ(lines[8], " 0 ");
  EXPECT_EQ(lines[12], " 1 ");  // N(4): installed
  const ParameterFile back = ParameterFile::Parse(lines);
  for (int n = 1; n <= 60; ++n) EXPECT_FALSE(back.Flag(n)) << n;
  EXPECT_EQ(ParameterFile::AsCreated("QW.EXE", true).installState(), 0);
}

TEST(ParameterFileTest, AFlagOnTwoLinesIsSetAndWrittenOnce) {
  std::vector<std::string> lines = ParameterFile().Lines();
  lines.push_back(" 5 ");
  lines.push_back(" 5 ");
  // The untouched object gives 39 lines, and the repeated flag adds one, not two.
  EXPECT_EQ(ParameterFile::Parse(lines).Lines().size(), 40u);
}

TEST(ParameterFileTest, PassScopeReadsTwentyOneIntegersAndCarriesTheRest) {
  std::vector<std::string> lines = OfficeLines();
  lines.resize(29);  // ends behind N(20)
  ParameterFile p = ParameterFile::Parse(lines, ParameterFile::Scope::kPass);
  EXPECT_EQ(p.Integer(20), 20);
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)p.Integer(21); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)p.Flag(2); });
  EXPECT_EQ(p.Lines(), lines);

  // A full file read for a pass keeps its unread lines as they were.
  const std::vector<std::string> full = OfficeLines();
  // The unread part now holds N(21) to N(30) and the flags in their old order, 60 before 2. A
  // whole read would put the flags in order; a pass must leave them.
  p = ParameterFile::Parse(full, ParameterFile::Scope::kPass);
  p.SetInteger(3, 7);
  const std::vector<std::string> written = p.Lines();
  ASSERT_EQ(written.size(), full.size());
  EXPECT_EQ(written[11], " 7 ");
  EXPECT_EQ(std::vector<std::string>(written.begin() + 29, written.end()),
            std::vector<std::string>(full.begin() + 29, full.end()));
}

TEST(ParameterFileTest, DamagedFiles) {
  struct Case {
    const char* what;
    std::size_t line;  // 0-based line to change, or the length to cut to
    const char* text;  // nullptr: cut the file at `line` lines
    ParameterFile::Scope scope;
    int code;
  };
  // The first two cuts fall one line short of the need, 38 of 39 for a whole read and 28 of 29 for
  // a pass. 40000 is a valid number but above 32767, hence an overflow and not an illegal call.
  const Case cases[] = {
      {"ends before the last integer", 38, nullptr, ParameterFile::Scope::kWhole,
       dos_error::kInputPastEnd},
      {"ends before the 21st integer", 28, nullptr, ParameterFile::Scope::kPass,
       dos_error::kInputPastEnd},
      {"ends inside the texts", 5, nullptr, ParameterFile::Scope::kPass, dos_error::kInputPastEnd},
      {"empty file", 0, nullptr, ParameterFile::Scope::kWhole, dos_error::kInputPastEnd},
      {"text where an integer stands", 12, "ABC", ParameterFile::Scope::kWhole,
       dos_error::kIllegalFunctionCall},
      {"empty integer line", 9, "", ParameterFile::Scope::kPass, dos_error::kIllegalFunctionCall},
      {"integer beyond 16 bits", 10, "40000", ParameterFile::Scope::kWhole, dos_error::kOverflow},
      {"flag 61", 39, " 61 ", ParameterFile::Scope::kWhole, dos_error::kSubscriptOutOfRange},
      {"flag 0", 40, " 0 ", ParameterFile::Scope::kWhole, dos_error::kSubscriptOutOfRange},
      {"flag not a number", 40, "X", ParameterFile::Scope::kWhole, dos_error::kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = OfficeLines();
    if (c.text == nullptr) {
      lines.resize(c.line);
    } else {
      lines[c.line] = c.text;
    }
    ExpectDosError(c.code, [&] { ParameterFile::Parse(lines, c.scope); });
  }
}

TEST(ParameterFileTest, TextsThatWouldNotReadBackAreRefused) {
  ParameterFile p;
  // Read back, the first would end at its comma, the second lose its blank and the third be taken
  // as a quoted item; the last would become two lines.
  for (const char* text : {"A,B", " LEAD", "\"Q", "A\r\nB"}) {
    SCOPED_TRACE(text);
    ExpectDosError(dos_error::kIllegalFunctionCall, [&] { p.SetString(0, text); });
  }
  // Subscript 6 holds the rate table file name in the text array, but the strings open to
  // SetString end at 5.
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { p.SetString(6, "X"); });
  p.SetString(0, "A1");
  EXPECT_EQ(p.quoteSuffix(), "A1");
}

TEST(ParameterFileTest, FileRoundTripIsByteExact) {
  platform::TempDir dir;
  const auto path = dir.path() / "ZQP";
  std::vector<std::uint8_t> bytes;
  // The bytes are put together by hand with CR LF, so the comparison covers the line ends that
  // Write produces as well as the items.
  for (const std::string& line : ParameterFile::AsCreated("QUOTE.EXE", false).Lines()) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  platform::ReplaceFile(path, bytes);
  ParameterFile::Read(path).Write(path);
  EXPECT_EQ(platform::ReadWholeFile(path), bytes);
  ExpectDosError(dos_error::kFileNotFound, [&] { ParameterFile::Read(dir.path() / "NONE"); });
}

TEST(ParameterFileTest, AFailingDiskLeavesTheOldZqpWhole) {
  platform::TempDir dir;
  const auto path = dir.path() / "ZQP";
  const ParameterFile old = ParameterFile::Parse(OfficeLines());
  ParameterFile changed = old;
  changed.SetString(0, "B7");
  // The first function puts the old file in place, the second tries the new write and must fail
  // exactly when a fault struck, and the third looks at what a fault left behind.
  platform::SweepFileFaults(
      [&] { old.Write(path); },
      [&](bool faulted) {
        EXPECT_EQ(platform::CodeOf([&] { changed.Write(path); }) != 0, faulted);
      },
      [&](const platform::FileFault&) {
        EXPECT_EQ(ParameterFile::Read(path).Lines(), old.Lines());
        // A single directory entry means that no half-written temporary file stays beside ZQP.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
      });
}

}  // namespace
}  // namespace zq::formats
