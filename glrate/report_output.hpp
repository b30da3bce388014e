// The report-output library of the generation-17 passes: paged reports
// with a page header, the "MORE..." pause while a key is pressed, and
// output to the screen, a file or the printer. The report state lives in
// the caller's values between calls; the library keeps none of its own.
// The passes link it without calling its report routines.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/screen.hpp"

namespace zq::glrate {

// Where a report's lines go (an open output file number of the report).
class ReportChannel {
 public:
  virtual ~ReportChannel() = default;
  virtual void PrintLine(std::string_view line) = 0;
};

// "SCRN:": the lines printed on the screen, shown as they come.
class ScreenReportChannel : public ReportChannel {
 public:
  explicit ScreenReportChannel(platform::Console& console) : console_(console) {}
  void PrintLine(std::string_view line) override;

 private:
  platform::Console& console_;
};

// A file, or the printer's spool file: each line ends with CR LF. The file
// is made new when the channel opens; a failure is a DosError.
class FileReportChannel : public ReportChannel {
 public:
  explicit FileReportChannel(const std::filesystem::path& hostPath);
  void PrintLine(std::string_view line) override;
  // Everything written reaches the file; closing without it loses nothing
  // either, as the destructor closes too.
  void Close();

 private:
  std::filesystem::path path_;
  std::ofstream out_;
};

// The printer "LPT1:": its spool file on the work drive, named by the
// setting ZQ_PRINTER_SPOOL (a plain DOS file name, "LPT1.PRN" when unset).
std::filesystem::path PrinterSpoolPath();

// OpenScreenOutput, and the channel of a device or file name: "SCRN:" the
// screen, "LPT1:" (or "PRN") the printer, any other a file by its DOS path.
std::unique_ptr<ReportChannel> OpenReportChannel(std::string_view name, platform::Console& console);

// The caller's values that NewReportLine updates.
struct ReportPageState {
  int requestLines = 0;
  int pendingLines = 0;
  int linesLeft = 0;
  int pageNumber = 0;
};

// The caller's values that NewReportLine reads.
struct ReportLayout {
  std::array<std::string, 4> headerTexts;
  std::span<const std::string> firstPageLines;
  int firstPageIndex = 0;  // element firstPageIndex + 8 starts a report
  std::span<const std::string> pageBreakLines;
  int pageBreakIndex = 0;
  int outputSuppressed = 0;  // not 0: print nothing
  int pageLength = 60;
  int pauseColour = 15;
  std::string headerCode;  // two characters after "Page "
};

// A request of 1000 starts the report (page 1).
inline constexpr int kStartOfReport = 1000;

// Before each group of lines: requestLines lines are about to be printed
// (kStartOfReport before the first line of a report). Breaks the page
// when they would not fit; 0, a negative request or one above 1000 force
// a break. Pauses first while a key is pressed. The lines left never go
// below 0. An index outside its list is DosError 9.
void NewReportLine(ReportPageState& state, const ReportLayout& layout, ReportChannel& channel,
                   platform::Console& console);

// The page header line: header texts 1-4, the date mm-dd-yy, the time
// hh:mm, "Page ", the code and the page number (in full above 99).
std::string ReportPageHeader(const ReportLayout& layout, int pageNumber,
                             const std::string& dateText, const std::string& timeText);

// When a key is waiting: takes it, shows "MORE..." at row 25, columns 60-66
// in the pause colour, waits for another key, then erases the mark and
// gives back the cursor and the colour.
void MorePause(platform::Console& console, int pauseColour);

}  // namespace zq::glrate
