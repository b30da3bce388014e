/*
 * Checks printing, direct cell writes and the reading back of rows as text on the 80 by 25 screen.
 * The step test prints the same text on a Screen and on ReferenceScreen, a plain model written out
 * here, and compares cursor and cells after each step; both keep their state between steps, so the
 * order of the steps matters. The code page tests put raw bytes into cells and compare the row
 * text with UTF-8.
 */
#include "platform/screen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/cp437.hpp"

namespace zq::platform {
namespace {

TEST(ScreenTest, PrintWrapsAndScrolls) {
  Screen screen;
  screen.Locate(25, 79);
  screen.SetColor(14, 1);
  screen.Print("AB");
  // Filling column 80 of row 25 starts a new line at once, so the scroll is done when Print
  // returns: both letters are in row 24 and the cursor is at 25, 1.
  EXPECT_EQ(screen.At(24, 79).ch, 'A');
  EXPECT_EQ(screen.At(24, 80).ch, 'B');
  EXPECT_EQ(screen.At(24, 80).attribute, MakeAttribute(14, 1));
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// The screen as PRINT fills it, one character at a time.
struct ReferenceScreen {
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells{};
  int row = 1;
  int column = 1;
  void NewLine(std::uint8_t attribute) {
    column = 1;
    if (row < kScreenRows) {
      ++row;
      return;
    }
    // Top down, so that a row is copied up before it is overwritten.
    for (int r = 0; r + 1 < kScreenRows; ++r) cells[r] = cells[r + 1];
    cells[kScreenRows - 1].fill(Cell{' ', attribute});
  }
  void Print(std::string_view text, std::uint8_t attribute, bool lineEnd) {
    for (char c : text) {
      if (c == '\n') {
        NewLine(attribute);
      } else if (c == '\r') {
        column = 1;
      } else {
        cells[row - 1][column - 1] = Cell{static_cast<std::uint8_t>(c), attribute};
        if (column == kScreenColumns) {
          NewLine(attribute);
        } else {
          ++column;
        }
      }
    }
    if (lineEnd) NewLine(attribute);
  }
};

TEST(ScreenTest, PrintFillsRowsWrapsAndScrollsCharacterByCharacter) {
  Screen screen;
  ReferenceScreen reference;
  // The model starts with the screen's own first attribute, as cells no step has touched are
  // compared too.
  for (auto& row : reference.cells) row.fill(Cell{' ', screen.Attribute()});
  const std::string longRun(200, 'x');
  struct Step {
    int row, column;  // 0: where the cursor is
    std::string text;
    bool lineEnd;
  };
  const Step steps[] = {
      {3, 70, "ABCDEFGHIJKLMNOP", false},                       // over the end of a row
      {0, 0, "one\ntwo\rTW", true},                             // line feed, return
      {10, 1, longRun, false},                                  // several rows at once
      {24, 75, "tail of the screen" + longRun + "\n\n", true},  // scrolls
      {25, 80, "Z", false},                                     // the last cell
      {25, 1, std::string(80, 'w'), false},                     // exactly a row
      {0, 0, "\r\r\n", false},
      {12, 40, "", true},
  };
  int colour = 1;
  for (const Step& step : steps) {
    if (step.row != 0) {
      screen.Locate(step.row, step.column);
      reference.row = step.row;
      reference.column = step.column;
    }
    // Each step has its own colour pair, from 1 on 6 to 8 on 7, so a cell left with another step's
    // attribute shows up.
    screen.SetColor(colour, 7 - colour % 8);
    ++colour;
    screen.Print(step.text, step.lineEnd);
    reference.Print(step.text, screen.Attribute(), step.lineEnd);
    ASSERT_EQ(screen.CursorRow(), reference.row) << step.text;
    ASSERT_EQ(screen.CursorColumn(), reference.column) << step.text;
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        ASSERT_EQ(screen.At(r, c).ch, reference.cells[r - 1][c - 1].ch) << r << "," << c;
        ASSERT_EQ(screen.At(r, c).attribute, reference.cells[r - 1][c - 1].attribute)
            << r << "," << c;
      }
    }
  }
}

TEST(ScreenTest, TextShowsCodePage437) {
  Screen screen;
  screen.Put(1, 1, 0xC9, 7);
  screen.Put(1, 2, 0xCD, 7);
  // Each of the two characters takes three UTF-8 bytes.
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "\u2554\u2550");
  screen.Put(0, 1, 'X', 7);  // outside: ignored
  screen.Put(1, 81, 'X', 7);
  EXPECT_EQ(screen.Text().size(), 25u);
}

TEST(ScreenTest, EveryByteShowsAsItsCodePage437Character) {
  // UTF-8 written out by hand from the code point.
  const auto utf8 = [](char32_t u) {
    std::string out;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
  };
  Screen screen;
  std::string expected[4];
  for (int b = 0; b < 256; ++b) {
    // Byte 80 goes to row 2, column 1, and byte 255 to row 4, column 16.
    const int row = b / kScreenColumns + 1;
    screen.Put(row, b % kScreenColumns + 1, static_cast<std::uint8_t>(b), 7);
    expected[row - 1] += utf8(Cp437ToUnicode(static_cast<std::uint8_t>(b)));
  }
  // 256 % 80 is 16, so the 64 untouched cells of row 4 must read as blanks.
  expected[3] += std::string(kScreenColumns - 256 % kScreenColumns, ' ');
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(screen.RowText(row), expected[row - 1]) << row;
  // The loop takes what it expects from Cp437ToUnicode itself; these fixed characters check the
  // table on its own.
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
}

}  // namespace
}  // namespace zq::platform
