/*
 * Draws one coverage line's progress on two screen rows. The number and class code go at fixed
 * columns and the description at another, broken at a blank where one falls in the right stretch.
 * Each call leaves the cursor below what it drew, so calls in a row stack down the screen.
 */
#include "glrate/progress_line.hpp"

#include <algorithm>
#include <string>

#include "platform/basic_number.hpp"

namespace zq::glrate {
namespace {

constexpr int kNumberColumn = 10;
constexpr int kClassCodeColumn = 14;
constexpr int kDescriptionColumn = 22;
constexpr std::size_t kSecondRowWidth = 40;

// COLOR with a foreground only keeps the background.
void SetForeground(platform::Screen& screen, int foreground) {
  const int background = (screen.Attribute() >> 4) & 0x07;
  screen.SetAttribute(platform::MakeAttribute(foreground, background));
}

// MID$(text, start, length) with 1-based start, empty past the end.
std::string_view Mid(std::string_view text, std::size_t start, std::size_t length) {
  if (start > text.size()) return {};
  return text.substr(start - 1, length);
}

}  // namespace

int ProgressSplitPoint(std::string_view description) {
  // The blank itself stays at the end of the first row: with one at character 36, find gives 6 and
  // the split is 36.
  const std::size_t blank = Mid(description, 30, 15).find(' ');
  return blank == std::string_view::npos ? 29 : static_cast<int>(blank) + 30;
}

void ShowProgressLine(platform::Screen& screen, std::string_view word, std::int16_t lineNumber,
                      float classCode, std::string_view description, int colour1, int colour2) {
  SetForeground(screen, colour1);
  screen.Print(word);
  SetForeground(screen, colour2);
  const int row = screen.CursorRow();
  screen.Locate(row, kNumberColumn);
  screen.Print(platform::PrintedInteger(lineNumber));
  screen.Locate(row, kClassCodeColumn);
  screen.Print(platform::PrintedSingle(classCode));
  const auto split = static_cast<std::size_t>(ProgressSplitPoint(description));
  SetForeground(screen, colour1);
  screen.Locate(screen.CursorRow(), kDescriptionColumn);
  screen.Print(Mid(description, 1, split), true);
  // The row is read again because the newline above has moved the cursor.
  screen.Locate(screen.CursorRow(), kDescriptionColumn);
  screen.Print(Mid(description, split + 1, kSecondRowWidth), true);
}

}  // namespace zq::glrate
