/*
 * Exercises the report library through its public functions with a channel that collects lines in
 * memory, with real files and with the console's screen. The fixture fixes the date and time
 * through the environment, so header lines can be compared as exact text. The paging cases start
 * from a hand-made ReportPageState and look at both the printed lines and the state afterwards.
 * The pause is tested twice, once with a backend that imitates a typist and once with a key
 * script.
 */
#include "glrate/report_output.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dos_error_testing.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

// Keeps the lines as given, without line ends, so a test can tell exactly what NewReportLine
// printed.
class LinesChannel : public ReportChannel {
 public:
  void PrintLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

const std::vector<std::string> kFirstPage = {"", "", "", "", "",
                                             "", "", "", "", "\x1b@SETUP"};  // element 1 + 8
// Index 1 selects "-- page --"; index 2 is the first one out of range.
const std::vector<std::string> kBreak = {"\x0c", "-- page --"};

class ReportOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetEnvironment("ZQ_TODAY", "1994-03-07");
    platform::SetEnvironment("ZQ_TIME", "14:05:09");
    // The first text is longer than its 22 positions, so the header also shows the cutting: "LTD"
    // is lost.
    layout_.headerTexts = {"ACME INSURANCE AGENCY LTD", "Liability", "NY", "Quote"};
    // The layout holds only a span, so the list must outlive it; the lists at namespace scope do.
    layout_.firstPageLines = kFirstPage;
    layout_.firstPageIndex = 1;
    layout_.pageBreakLines = kBreak;
    layout_.pageBreakIndex = 1;
    layout_.pageLength = 60;
    layout_.headerCode = "GL";
  }
  // The environment belongs to the process; without this the fixed date and time would reach later
  // tests.
  void TearDown() override {
    platform::UnsetEnvironment("ZQ_TODAY");
    platform::UnsetEnvironment("ZQ_TIME");
  }

  // The state is passed by value and the updated copy returned, so the caller still has the state
  // from before.
  ReportPageState Request(ReportPageState state, int request) {
    state.requestLines = request;
    NewReportLine(state, layout_, channel_, console_);
    return state;
  }

  // A script without keys: no key is ever waiting, so the paging tests never enter the pause.
  platform::Console console_{platform::MakeScriptBackend({}, "")};
  ReportLayout layout_;
  LinesChannel channel_;
};

TEST_F(ReportOutputTest, PagesBreakWhereTheRequestedLinesWouldNotFit) {
  const std::string header =
      "ACME INSURANCE AGENCY  Liability      NY Quote      03-07-94 14:05  Page GL- 1";
  // The length is asserted first because the tests below cut the line at offset 68, where "Page"
  // begins.
  ASSERT_EQ(header.size(), 78u);

  ReportPageState start = Request({}, kStartOfReport);
  EXPECT_EQ(start.pageNumber, 1);
  // A page of 60, less two header lines and the one line charged for the start.
  EXPECT_EQ(start.linesLeft, 57);
  EXPECT_EQ(start.requestLines, 1);
  EXPECT_EQ(channel_.lines, (std::vector<std::string>{"\x1b@SETUP", header, ""}));

  struct Case {
    const char* what;
    ReportPageState before;
    int request;
    bool breaks;
    int linesLeft;
  };
  // The four numbers are requestLines, pendingLines, linesLeft and pageNumber; Request overwrites
  // the first. A break leaves 58 before the charge, so a request of 3 ends at 55 and one of -3
  // does too, as its absolute value is charged. For 1001 and 70 the result would be negative and
  // is held at 0.
  const Case cases[] = {
      {"three lines into three", {0, 0, 3, 1}, 3, true, 55},
      {"two lines into three", {0, 0, 3, 1}, 2, false, 1},
      {"pending lines count: six left", {0, 5, 6, 1}, 1, false, 5},
      {"pending lines count: five left", {0, 5, 5, 1}, 1, true, 57},
      {"a request of 0 forces a break", {0, 0, 40, 1}, 0, true, 58},
      {"a negative request forces a break", {0, 0, 40, 1}, -3, true, 55},
      {"above 1000 forces a break", {0, 0, 40, 1}, 1001, true, 0},
      // Larger than the page: it breaks, and the lines left stay at 0.
      {"larger than the page", {0, 0, 40, 1}, 70, true, 0},
      {"into a page with none left", {0, 0, 0, 1}, 1, true, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The channel is shared by all cases, so the lines of the previous one must go first.
    channel_.lines.clear();
    const ReportPageState after = Request(c.before, c.request);
    EXPECT_EQ(after.pendingLines, 0);
    EXPECT_EQ(after.linesLeft, c.linesLeft);
    EXPECT_EQ(after.pageNumber, c.breaks ? 2 : 1);
    if (c.breaks) {
      // An ASSERT, as the elements read next would not exist in a shorter list.
      ASSERT_EQ(channel_.lines.size(), 3u);
      EXPECT_EQ(channel_.lines[0], "-- page --");
      EXPECT_EQ(channel_.lines[1].substr(68), "Page GL- 2");
      EXPECT_EQ(channel_.lines[2], "");
    } else {
      EXPECT_TRUE(channel_.lines.empty());
    }
  }
}

TEST_F(ReportOutputTest, SuppressedOutputChangesNothing) {
  layout_.outputSuppressed = 1;
  // Three lines into two left would break the page if output were not suppressed, so unchanged
  // values prove the early return.
  const ReportPageState before{3, 5, 2, 7};
  const ReportPageState after = Request(before, 3);
  EXPECT_EQ(after.pendingLines, 5);
  EXPECT_EQ(after.linesLeft, 2);
  EXPECT_EQ(after.pageNumber, 7);
  EXPECT_TRUE(channel_.lines.empty());
}

TEST_F(ReportOutputTest, ListIndexesAreCheckedAndLargePageNumbersPrintInFull) {
  layout_.pageBreakIndex = 2;
  EXPECT_EQ(CodeOf([&] { Request({0, 0, 1, 1}, 5); }), platform::dos_error::kSubscriptOutOfRange);
  layout_.pageBreakIndex = 1;
  // -9 + 8 gives element -1, the case below the list; the index 2 above was the case past its end.
  layout_.firstPageIndex = -9;
  EXPECT_EQ(CodeOf([&] { Request({}, kStartOfReport); }),
            platform::dos_error::kSubscriptOutOfRange);
  EXPECT_TRUE(channel_.lines.empty()) << "nothing printed before the check";

  channel_.lines.clear();
  // The break raises page 99 to 100, whose three digits take the line one column past its usual
  // length.
  const ReportPageState after = Request({0, 0, 1, 99}, 5);
  EXPECT_EQ(after.pageNumber, 100);
  EXPECT_EQ(channel_.lines[1].substr(68), "Page GL-100");
  EXPECT_EQ(ReportPageHeader(layout_, 7, "03-07-94", "14:05").substr(68), "Page GL- 7");
  // A one-letter code is padded to two positions, hence the blank before the dash.
  layout_.headerCode = "X";
  EXPECT_EQ(ReportPageHeader(layout_, 12, "03-07-94", "14:05").substr(68), "Page X -12");
}

// Keys as a user types them: the first is waiting while the report prints,
// the second comes only when the pause waits for it.
class TypingBackend : public platform::ConsoleBackend {
 public:
  // The first read takes the key that caused the pause, the second is the wait itself. The screen
  // is captured at the second, while the mark is still shown.
  platform::Key ReadKey(const platform::Screen& screen) override {
    ++reads;
    if (reads == 2) shownWhileWaiting = screen.RowText(25);
    if (reads == 2) colourWhileWaiting = screen.At(25, 60).attribute;
    return platform::Key{platform::KeyCode::kChar, reads == 1 ? 'x' : 'y'};
  }
  // True only until the first read, so the loop that drops typed-ahead keys finds nothing and the
  // pause reaches its wait.
  bool KeyWaiting() override { return reads == 0; }
  void Present(const platform::Screen&) override {}
  void Finish(const platform::Screen&) override {}

  int reads = 0;
  std::string shownWhileWaiting;
  std::uint8_t colourWhileWaiting = 0;
};

TEST_F(ReportOutputTest, AKeyPressedWhilePrintingHoldsTheOutputUnderMore) {
  auto backend = std::make_unique<TypingBackend>();
  // Taken before the move: the console then owns the backend, and the reference stays valid as
  // long as the console lives.
  TypingBackend& keys = *backend;
  platform::Console console(std::move(backend));
  console.screen().SetColor(7, 1);
  console.screen().Locate(10, 5);
  ReportPageState state{1, 0, 40, 1};
  NewReportLine(state, layout_, channel_, console);
  EXPECT_EQ(keys.reads, 2) << "the key pressed, then the one that resumes";
  // Offset 59 counts from zero, so these seven characters are columns 60 to 66.
  EXPECT_EQ(keys.shownWhileWaiting.substr(59, 7), "MORE...");
  // Only the foreground becomes 15; background 1, set above, must remain.
  EXPECT_EQ(keys.colourWhileWaiting, platform::MakeAttribute(15, 1));
  EXPECT_EQ(console.screen().RowText(25).substr(59, 7), "       ");
  EXPECT_EQ(console.screen().CursorRow(), 10);
  EXPECT_EQ(console.screen().CursorColumn(), 5);
  EXPECT_EQ(console.screen().Attribute(), platform::MakeAttribute(7, 1));
  // The pause itself costs no lines: 40 less the one requested.
  EXPECT_EQ(state.linesLeft, 39);

  // With no key waiting (the script's keys all used), no pause.
  NewReportLine(state, layout_, channel_, console_);
  EXPECT_EQ(console_.screen().RowText(25).substr(59, 7), "       ");
}

// The same through the backend of unattended runs: a script with keys left
// counts as a key pressed; the pause drops the keys typed ahead and waits
// for a fresh one, so a script that has no more ends the run there, with
// the pause on the last screen of the transcript.
TEST_F(ReportOutputTest, AScriptedKeyStopsTheOutputUnderMoreAndDropsTheKeysTypedAhead) {
  platform::TempDir dir;
  const std::filesystem::path transcript = dir.path() / "SCREENS.TXT";
  platform::Console console(platform::MakeScriptBackend(
      {platform::Key::Char('x'), platform::Key::Char('y')}, transcript.string()));
  ReportPageState state{1, 0, 40, 1};
  // The key x starts the pause, y is dropped as typed ahead, and the wait that follows finds the
  // script empty.
  EXPECT_THROW(NewReportLine(state, layout_, channel_, console), platform::ScriptExhausted);
  EXPECT_TRUE(channel_.lines.empty()) << "the pause comes before the line";

  const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(transcript);
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t waiting = text.find("--- screen 3 (wait)\n");
  ASSERT_NE(waiting, std::string::npos) << "x and y read, then a wait:\n" << text;
  std::vector<std::string> rows;
  // Starts behind the heading line of the third screen and collects its 25 rows.
  std::size_t at = text.find('\n', waiting) + 1;
  while (rows.size() < 25 && at < text.size()) {
    const std::size_t end = text.find('\n', at);
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(rows.size(), 25u);
  // The start is limited to the row's length, as substr throws when it lies past the end.
  EXPECT_EQ(rows[24].substr(std::min<std::size_t>(59, rows[24].size())), "MORE...");
  EXPECT_EQ(text.find("--- screen 4"), std::string::npos);
}

TEST_F(ReportOutputTest, FilesAndThePrinterTakeTheLinesWithCrLf) {
  platform::TempDir dir;
  const std::filesystem::path file = dir.path() / "report.txt";
  {
    FileReportChannel channel(file);
    ReportPageState state;
    state.requestLines = kStartOfReport;
    NewReportLine(state, layout_, channel, console_);
    channel.PrintLine("line 1");
    // Closed before the file is read back, so the buffered lines are on disk.
    channel.Close();
  }
  const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(file);
  const std::string text(bytes.begin(), bytes.end());
  // Seven characters of setup text and CR LF make nine.
  EXPECT_EQ(text.substr(0, 9), "\x1b@SETUP\r\n");
  EXPECT_EQ(text.substr(text.size() - 12), "\r\n\r\nline 1\r\n");

  platform::DriveMap drives;
  drives.MapDrive('C', dir.path());
  drives.SetCurrentDrive('C');
  platform::Drives() = drives;
  platform::SetEnvironment("ZQD", "C:");
  platform::SetEnvironment("ZQ_PRINTER_SPOOL", "REPORT.PRN");
  {
    const std::unique_ptr<ReportChannel> printer = OpenReportChannel("LPT1:", console_);
    printer->PrintLine("to the printer");
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "REPORT.PRN"));
  // The setting names a file on the work drive, nothing else.
  platform::SetEnvironment("ZQ_PRINTER_SPOOL", "..\\ELSEWHERE.PRN");
  // Any DosError will do here; the exact code is not part of the check.
  EXPECT_NE(CodeOf([&] { OpenReportChannel("LPT1:", console_); }), 0);
  platform::UnsetEnvironment("ZQ_PRINTER_SPOOL");
  platform::UnsetEnvironment("ZQD");

  const std::unique_ptr<ReportChannel> screen = OpenReportChannel("SCRN:", console_);
  screen->PrintLine("on the screen");
  EXPECT_EQ(console_.screen().RowText(1).substr(0, 13), "on the screen");
}

}  // namespace
}  // namespace zq::glrate
