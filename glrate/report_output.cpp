/*
 * Prints paged reports to the screen, a file or the printer's spool file. NewReportLine is called
 * before each group of lines: it may pause for a key, starts the report or breaks the page when
 * needed, and then charges the request against the lines left. The caller prints the lines itself
 * through the same ReportChannel and passes the same ReportPageState to the next call.
 */
#include "glrate/report_output.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/printer.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

constexpr int kPauseRow = 25;
constexpr int kPauseColumn = 60;
constexpr std::string_view kPauseMark = "MORE...";

// A text field of the header image: cut or padded with blanks.
std::string Field(std::string_view text, std::size_t width) {
  // Width 2 turns "X" into "X " and cuts "GLX" to "GL".
  std::string field(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
  return field;
}

// The negative test comes before the cast, which would turn -1 into a huge index.
const std::string& ListLine(std::span<const std::string> lines, int index, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) {
    throw DosError(dos_error::kSubscriptOutOfRange, std::string("Subscript out of range: ") + what +
                                                        "(" + std::to_string(index) + ")");
  }
  return lines[static_cast<std::size_t>(index)];
}

// The header and the blank line use two lines of the page, so a page of 60 has 58 left.
void PrintPageHeader(ReportPageState& state, const ReportLayout& layout, ReportChannel& channel) {
  // DATE$ is mm-dd-yyyy: its first six characters and its last two.
  const std::string date = platform::DateText(platform::Today());
  // "03-07-1994" becomes "03-07-" and "94".
  const std::string shortDate = date.substr(0, 6) + date.substr(date.size() - 2);
  channel.PrintLine(
      ReportPageHeader(layout, state.pageNumber, shortDate, platform::TimeText().substr(0, 5)));
  channel.PrintLine("");
  state.linesLeft = layout.pageLength - 2;
}

// ListLine throws before the page number or the lines left have changed.
void BreakPage(ReportPageState& state, const ReportLayout& layout, ReportChannel& channel) {
  channel.PrintLine(ListLine(layout.pageBreakLines, layout.pageBreakIndex, "pageBreakLines"));
  ++state.pageNumber;
  PrintPageHeader(state, layout, channel);
}

}  // namespace

void ScreenReportChannel::PrintLine(std::string_view line) {
  console_.screen().PrintLine(line);
  console_.Present();
}

FileReportChannel::FileReportChannel(const std::filesystem::path& hostPath)
    : path_(hostPath), out_(hostPath, std::ios::binary | std::ios::trunc) {
  if (!out_) {
    throw DosError(dos_error::kPathFileAccessError,
                   "Path/File access error: " + hostPath.string() + " cannot be written");
  }
}

void FileReportChannel::PrintLine(std::string_view line) {
  // The stream buffers, so a full disk may be noticed only some lines later, or in Close.
  out_ << line << "\r\n";
  if (!out_) {
    throw DosError(dos_error::kDiskFull, "Disk full: " + path_.string());
  }
}

// A second call does nothing. Call it to learn of a failed last write: the stream's destructor
// closes too but reports nothing.
void FileReportChannel::Close() {
  if (!out_.is_open()) return;
  out_.close();
  if (out_.fail()) throw DosError(dos_error::kDiskFull, "Disk full: " + path_.string());
}

std::filesystem::path PrinterSpoolPath() {
  return platform::HostPath(platform::PrinterSpoolPath());
}

std::unique_ptr<ReportChannel> OpenReportChannel(std::string_view name,
                                                 platform::Console& console) {
  // Device names are matched exactly, case included; any other name is taken as a file path.
  if (name == "SCRN:") return std::make_unique<ScreenReportChannel>(console);
  if (name == "LPT1:" || name == "PRN" || name == "PRN:") {
    return std::make_unique<FileReportChannel>(PrinterSpoolPath());
  }
  return std::make_unique<FileReportChannel>(platform::HostPath(name));
}

std::string ReportPageHeader(const ReportLayout& layout, int pageNumber,
                             const std::string& dateText, const std::string& timeText) {
  std::string number = std::to_string(pageNumber);
  // Two positions, right-aligned; a larger number is printed in full.
  if (number.size() < 2) number.insert(0, 2 - number.size(), ' ');
  // The fields and gaps before "Page" fill 68 columns; with a two-digit page number the line is 78
  // long.
  return Field(layout.headerTexts[0], 22) + " " + Field(layout.headerTexts[1], 14) + " " +
         Field(layout.headerTexts[2], 2) + " " + Field(layout.headerTexts[3], 9) + "  " +
         Field(dateText, 8) + " " + Field(timeText, 5) + "  Page " + Field(layout.headerCode, 2) +
         "-" + number;
}

void MorePause(platform::Console& console, int pauseColour) {
  if (!console.KeyWaiting()) return;
  console.ReadKey();
  platform::Screen& screen = console.screen();
  const int row = screen.CursorRow();
  const int column = screen.CursorColumn();
  const std::uint8_t attribute = screen.Attribute();
  // The blank is printed in the current colour so that its cell can be read back: the cell's
  // foreground is the one restored at the end.
  screen.Locate(kPauseRow, kPauseColumn - 1);
  screen.Print(" ");
  const int keptForeground = screen.At(kPauseRow, kPauseColumn - 1).attribute % 16;
  // COLOR with a foreground only: the background stays.
  screen.SetAttribute(
      static_cast<std::uint8_t>((attribute & 0x70) | platform::MakeAttribute(pauseColour, 0)));
  screen.Print(kPauseMark);
  // The mark must be visible before the wait. The loop then drops keys typed ahead, so only a key
  // not yet waiting resumes the report.
  console.Present();
  while (console.KeyWaiting()) console.ReadKey();
  console.ReadKey();
  screen.Locate(kPauseRow, kPauseColumn);
  screen.Print(std::string(kPauseMark.size(), ' '));
  // The position is restored after the erasing, which itself moves the cursor.
  screen.Locate(row, column);
  screen.SetAttribute(static_cast<std::uint8_t>((screen.Attribute() & 0x70) |
                                                platform::MakeAttribute(keptForeground, 0)));
  console.Present();
}

void NewReportLine(ReportPageState& state, const ReportLayout& layout, ReportChannel& channel,
                   platform::Console& console) {
  // Returns before the pause and before any update, so pendingLines also survives a suppressed
  // call.
  if (layout.outputSuppressed != 0) return;
  MorePause(console, layout.pauseColour);
  const int r = state.requestLines;
  if (r == kStartOfReport) {
    state.pageNumber = 1;
    channel.PrintLine(ListLine(layout.firstPageLines, layout.firstPageIndex + 8, "firstPageLines"));
    // The start value is replaced by 1, so the charge below takes one line: 60 - 2 - 1 leaves 57.
    state.requestLines = 1;
    PrintPageHeader(state, layout, channel);
  } else if (r >= 1 && r < kStartOfReport) {
    // The larger of the two counts, not their sum. A group that would use the page exactly also
    // breaks: with 3 left, a request of 3 gives 0 and breaks, one of 2 gives 1 and stays.
    if (state.linesLeft - std::max(r, state.pendingLines) <= 0) BreakPage(state, layout, channel);
  } else {
    BreakPage(state, layout, channel);
  }
  // Pending lines only influence the break and are not charged: 6 left, 5 pending and a request of
  // 1 leave 5.
  state.pendingLines = 0;
  // A request larger than the page has broken it: no fewer than 0 lines left.
  state.linesLeft = std::max(0, state.linesLeft - std::abs(state.requestLines));
}

}  // namespace zq::glrate
