/*
 * Draws headers on a fresh screen and reads the cells back, checking characters, colours and the
 * final cursor. One test runs a table of title lengths whose expected columns are written out, so
 * the rounding is checked against fixed numbers and not against the same formula. The other gives
 * a title and a row that are both too large, to see each of them held to the screen.
 */
#include "common/console/screen_header.hpp"

#include <gtest/gtest.h>

namespace zq::common {
namespace {

using platform::MakeAttribute;

constexpr ScreenStyle kStyle = ScreenStyle::Standard();

// The code page 437 bytes of a row, one per column.
std::string Raw(const platform::Screen& screen, int row) {
  std::string out;
  // Columns count from 1 but the string from 0, so column c stands at index c - 1.
  for (int c = 1; c <= platform::kScreenColumns; ++c)
    out += static_cast<char>(screen.At(row, c).ch);
  return out;
}

struct HeaderCase {
  int length;
  int boxColumn;    // left edge of the box
  int titleColumn;  // first character of the title
};

TEST(ScreenHeaderTest, BoxAndTitleColumns) {
  const HeaderCase kCases[] = {
      {21, 24, 30},               // 34 - 10.5 and 40 - 10.5 round half to even
      {20, 24, 30}, {3, 32, 38},  // 32.5 -> 32, 38.5 -> 38
      {0, 34, 40},  {66, 1, 7},   // the longest title that fits
  };
  for (const HeaderCase& c : kCases) {
    platform::Screen screen;
    screen.Print("old text");
    const std::string title(static_cast<std::size_t>(c.length), 'T');
    // Starts at a value no title can have, so that the empty title's 0 must come from the call.
    int titleLength = -1;
    ShowScreenHeader(screen, kStyle.frameCharacters, title, titleLength, 5,
                     kStyle.colourAttributes);
    SCOPED_TRACE(c.length);
    EXPECT_EQ(titleLength, c.length);
    // The box is length + 12 columns wide: 21 characters from column 24 end at column 56.
    const int right = c.boxColumn + c.length + 11;
    EXPECT_EQ(screen.At(1, c.boxColumn).ch, 0xC9);
    EXPECT_EQ(screen.At(1, c.boxColumn + 1).ch, 0xCD);
    EXPECT_EQ(screen.At(1, right).ch, 0xBB);
    EXPECT_EQ(screen.At(2, c.boxColumn).ch, 0xBA);
    EXPECT_EQ(screen.At(2, right).ch, 0xBA);
    EXPECT_EQ(screen.At(3, c.boxColumn).ch, 0xC8);
    EXPECT_EQ(screen.At(3, right - 1).ch, 0xCD);
    EXPECT_EQ(screen.At(3, right).ch, 0xBC);
    // The 66-character title puts the box at column 1, where there is no cell to its left.
    if (c.boxColumn > 1) {
      EXPECT_EQ(screen.At(1, c.boxColumn - 1).ch, ' ');
    }
    EXPECT_EQ(screen.At(1, right + 1).ch, ' ');
    // Five blanks on either side of the title inside the box.
    EXPECT_EQ(Raw(screen, 2).substr(c.boxColumn, 5), "     ");
    EXPECT_EQ(Raw(screen, 2).substr(c.titleColumn - 1, c.length), title);
    EXPECT_EQ(Raw(screen, 2).substr(c.titleColumn - 1 + c.length, 5), "     ");
    EXPECT_EQ(screen.At(1, c.boxColumn).attribute, MakeAttribute(11, 0));
    // An empty title draws no character, so its column keeps the box's colour.
    if (c.length > 0) {
      EXPECT_EQ(screen.At(2, c.titleColumn).attribute, MakeAttribute(15, 0));
    }
    EXPECT_EQ(screen.RowText(4).find_first_not_of(' '), std::string::npos);  // cleared
    EXPECT_EQ(screen.CursorRow(), 5);
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(screen.Attribute(), MakeAttribute(7, 0));
  }
}

TEST(ScreenHeaderTest, LongTitleIsCutToTheScreen) {
  platform::Screen screen;
  const std::string title = std::string(66, 'a') + "TAIL";
  int titleLength = 0;
  // Without the cut, 70 characters would start the box at 34 - 35 = -1; cut to 66 it runs from
  // column 1 to 78.
  ShowScreenHeader(screen, kStyle.frameCharacters, title, titleLength, 30, kStyle.colourAttributes);
  EXPECT_EQ(titleLength, 70);
  EXPECT_EQ(screen.At(1, 1).ch, 0xC9);
  EXPECT_EQ(screen.At(1, 78).ch, 0xBB);
  EXPECT_EQ(screen.At(2, 78).ch, 0xBA);
  EXPECT_EQ(Raw(screen, 2).find("TAIL"), std::string::npos);
  EXPECT_EQ(Raw(screen, 1).substr(78), "  ");  // columns 79 and 80 untouched
  EXPECT_EQ(screen.CursorRow(), 25);           // the row is held on the screen
}

}  // namespace
}  // namespace zq::common
