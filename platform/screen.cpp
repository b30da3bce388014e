/*
 * Keeps the grid of character cells and a cursor that counts from 1, while the arrays count from
 * 0. Print writes at the cursor with the current attribute and leaves wrapping and scrolling to
 * NewLine; Put and At address cells directly and leave the cursor alone. The text methods read the
 * grid back through At and turn it into UTF-8.
 */
#include "platform/screen.hpp"

#include <algorithm>

#include "platform/cp437.hpp"

namespace zq::platform {

Screen::Screen() { Clear(); }

void Screen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
}

void Screen::NewLine() {
  column_ = 1;
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  // The rows are one block: scrolling moves it up a row at once.
  std::copy(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_[kScreenRows - 1].fill(Cell{' ', attribute_});
}

void Screen::Print(std::string_view text, bool lineEnd) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      NewLine();
      ++i;
      continue;
    }
    if (c == '\r') {
      column_ = 1;
      ++i;
      continue;
    }
    // The characters up to a control character or the end of the row go
    // into the row as one run; filling the last column moves to the next.
    const auto room = static_cast<std::size_t>(kScreenColumns - column_ + 1);
    const std::size_t limit = std::min(room, text.size() - i);
    Cell* const cell = cells_[static_cast<std::size_t>(row_ - 1)].data() + (column_ - 1);
    std::size_t n = 0;
    for (; n < limit; ++n) {
      const char ch = text[i + n];
      if (ch == '\n' || ch == '\r') break;
      cell[n] = Cell{static_cast<std::uint8_t>(ch), attribute_};
    }
    i += n;
    // At column 78, "ABCDE" has room for 3: "ABC" fills the row, NewLine runs, and "DE" goes into
    // columns 1 and 2 of the next. A line end right after a filled row therefore moves down once
    // more.
    if (n == room) {
      NewLine();
    } else {
      column_ += static_cast<int>(n);
    }
  }
  if (lineEnd) NewLine();
}

void Screen::Put(int row, int column, std::uint8_t ch, std::uint8_t attribute) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return;
  cells_[row - 1][column - 1] = Cell{ch, attribute};
}

void Screen::Clear() {
  for (auto& row : cells_) row.fill(Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
}

// Rows outside the screen are cut off, and a range that ends before it starts clears nothing. The
// cursor stays.
void Screen::ClearRows(int fromRow, int toRow) {
  for (int r = std::max(fromRow, 1); r <= std::min(toRow, kScreenRows); ++r) {
    cells_[r - 1].fill(Cell{' ', attribute_});
  }
}

const Cell& Screen::At(int row, int column) const {
  // Static, so that the returned reference stays valid after the call.
  static const Cell kOutside{};
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return kOutside;
  return cells_[row - 1][column - 1];
}

std::string Screen::RowText(int row) const {
  std::string out;
  // Only a starting size: characters beyond ASCII take more than one byte in UTF-8.
  out.reserve(kScreenColumns);
  AppendRowText(out, row);
  return out;
}

void Screen::AppendRowText(std::string& out, int row) const {
  for (int c = 1; c <= kScreenColumns; ++c) AppendCp437AsUtf8(out, At(row, c).ch);
}

std::vector<std::string> Screen::Text() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) rows.push_back(RowText(r));
  return rows;
}

}  // namespace zq::platform
