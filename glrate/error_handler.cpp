/*
 * Shows an error on the text screen, waits for a key and tells the caller whether to break off,
 * resume or end. RaterErrorHandler takes its colours from the shared block and, once the tables
 * are read, can have ShowTitleHeader draw the title box first. ErrorMessage and ClassOfError
 * switch over the same codes, so a new code usually needs a case in both.
 */
#include "glrate/error_handler.hpp"

#include <cmath>

#include "platform/basic_number.hpp"

namespace zq::glrate {
namespace {

int Colour(const RaterSharedBlock& block, int i) {
  return block.colourAttributes[static_cast<std::size_t>(i)];
}

// 34 - L / 2 and 40 - L / 2 in single precision, halves to even.
int CentredColumn(float base, std::size_t length) {
  // Dividing as float keeps the half: from base 34, length 5 gives 31.5 and column 32, length 7
  // gives 30.5 and column 30.
  const float half = static_cast<float>(length) / 2.0f;
  return static_cast<int>(std::nearbyint(base - half));
}

}  // namespace

void UseColour(platform::Screen& screen, int foreground) {
  // Takes bits 4 to 6 of the current attribute, so 0x1F keeps background 1.
  const int background = (screen.Attribute() >> 4) & 0x07;
  UseColour(screen, foreground, background);
}

void UseColour(platform::Screen& screen, int foreground, int background) {
  screen.SetColor(foreground, background);
}

void ShowTitleHeader(platform::Screen& screen, const RaterSharedBlock& block) {
  const std::string& title = block.titleText;
  // The 10 extra columns leave five blanks on each side: a 13-character title has its box in
  // columns 28 to 52 and its text in 34 to 46.
  const std::size_t width = title.size() + 10;
  const int x = CentredColumn(34.0f, title.size());
  const auto frame = [&](int i) {
    return static_cast<char>(block.frameCharacters[static_cast<std::size_t>(i)]);
  };

  UseColour(screen, Colour(block, 2));
  screen.Clear();
  // The title itself goes to row 2 outright, which is the box's middle line only when this row is
  // 1.
  const int row = screen.CursorRow();
  screen.Locate(row, x);
  screen.PrintLine(std::string(1, frame(2)) + std::string(width, frame(0)) + frame(3));
  screen.Locate(screen.CursorRow(), x);
  screen.PrintLine(std::string(1, frame(1)) + std::string(width, ' ') + frame(1));
  screen.Locate(screen.CursorRow(), x);
  screen.PrintLine(std::string(1, frame(4)) + std::string(width, frame(0)) + frame(5));
  UseColour(screen, Colour(block, 3));
  screen.Locate(2, CentredColumn(40.0f, title.size()));
  screen.PrintLine(title);
  UseColour(screen, Colour(block, 0));
  screen.Locate(block.titleCursorRow, 1);
}

ErrorClass ClassOfError(int errorCode) {
  switch (errorCode) {
    case 24:
    case 25:
    case 27:
      return ErrorClass::kPrinter;
    case 61:
    case 72:
      return ErrorClass::kDisk;
    case 70:
    case 71:
      return ErrorClass::kDiskNotReady;
    default:
      return ErrorClass::kProgram;
  }
}

const char* ErrorMessage(int errorCode) {
  switch (errorCode) {
    case 24:
    case 25:
    case 27:
      return "Printer not ready";
    case 61:
      return "Disk full";
    case 70:
    case 71:
      return "Disk not ready";
    case 72:
      return "Disk failure";
    default:
      return "Program error";
  }
}

HandlerOutcome RaterErrorHandler(platform::Console& console, RaterSharedBlock& block, int errorCode,
                                 int stepNumber, const ErrorScreenForm& form) {
  platform::Screen& screen = console.screen();
  // Without the tables, the three entries this function uses get fixed values, which stay in the
  // block afterwards.
  if (block.tablesReadMarker <= 0) {
    block.colourAttributes[0] = 7;
    block.colourAttributes[1] = 15;
    block.colourAttributes[5] = 15;
    UseColour(screen, 7, 0);
    screen.Clear();
  } else if (form.titleBoxOnceTablesRead) {
    // ShowTitleHeader reads its text from the block, so the current title is set aside for the
    // call and put back.
    std::string title = std::move(block.titleText);
    block.titleText = "Error Handler";
    ShowTitleHeader(screen, block);
    block.titleText = std::move(title);
  }
  UseColour(screen, Colour(block, 0));
  screen.Print("QVT Error code");
  UseColour(screen, Colour(block, 1));
  screen.PrintLine(platform::PrintedInteger(errorCode) + "/" +
                   platform::PrintedInteger(stepNumber));
  UseColour(screen, Colour(block, 0));
  screen.PrintLine("");
  const ErrorClass errorClass = ClassOfError(errorCode);
  screen.PrintLine(ErrorMessage(errorCode));
  screen.PrintLine("");
  screen.PrintLine("Press Return to Continue");
  const platform::Key key = console.ReadKey();
  // Ctrl-C can arrive as its own key code or as character 3; either one breaks, even for a printer
  // error that could resume.
  if (key.code == platform::KeyCode::kCtrlC ||
      (key.code == platform::KeyCode::kChar && key.ch == '\x03')) {
    return HandlerOutcome::kBreak;
  }
  screen.PrintLine("");
  UseColour(screen, Colour(block, 5));
  screen.PrintLine("Please Standby");
  console.Present();
  // Only codes 24, 25 and 27 can resume, and only when the form allows it.
  return errorClass == ErrorClass::kPrinter && form.printerErrorsResume ? HandlerOutcome::kResume
                                                                        : HandlerOutcome::kEnd;
}

}  // namespace zq::glrate
