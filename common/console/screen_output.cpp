/*
 * Writes text cell by cell and moves the cursor on a screen whose rows and columns count from 1,
 * capping both at the last ones.
 */
#include "common/console/screen_output.hpp"

#include <algorithm>

namespace zq::common {

using platform::kScreenColumns;
using platform::kScreenRows;

void SetForeground(platform::Screen& screen, std::int16_t colour) {
  // Keeps bits 4 to 6 only, so a blink set in bit 7 does not outlive the colour change.
  const int background = (screen.Attribute() >> 4) & 0x07;
  screen.SetAttribute(platform::MakeAttribute(colour & 0x1F, background));
}

void PutText(platform::Screen& screen, std::string_view text) {
  int row = screen.CursorRow();
  int column = screen.CursorColumn();
  for (char c : text) {
    if (column > kScreenColumns) {
      if (row == kScreenRows) break;
      ++row;
      column = 1;
    }
    screen.Put(row, column, static_cast<std::uint8_t>(c), screen.Attribute());
    ++column;
  }
  // PRINT leaves the cursor on the next row after filling column 80.
  if (column > kScreenColumns && row < kScreenRows) {
    ++row;
    column = 1;
  }
  // After filling the last row, column is 81 and is held at 80 here.
  screen.Locate(row, std::min(column, kScreenColumns));
}

void EndLine(platform::Screen& screen, int count) {
  screen.Locate(std::min(screen.CursorRow() + count, kScreenRows), 1);
}

void MoveCursor(platform::Screen& screen, int row, int column) {
  screen.Locate(std::clamp(row, 1, kScreenRows), std::clamp(column, 1, kScreenColumns));
}

}  // namespace zq::common
