/*
 * Checks the split point alone, then the drawn rows on a Screen: their text, their colours and the
 * final cursor row. RowText gives the blanks to the right of the text too, so the row comparisons
 * go through Trimmed.
 */
#include "glrate/progress_line.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zq::glrate {
namespace {

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

TEST(ProgressLineTest, SplitPointIsTheFirstBlankOfCharacters30To44) {
  EXPECT_EQ(ProgressSplitPoint(std::string(40, 'X')), 29);
  EXPECT_EQ(ProgressSplitPoint(std::string(29, 'X') + " REST"), 30);
  EXPECT_EQ(ProgressSplitPoint(std::string(35, 'X') + " REST"), 36);
  EXPECT_EQ(ProgressSplitPoint(std::string(44, 'X') + " REST"), 29);  // blank at 45
  EXPECT_EQ(ProgressSplitPoint("SHORT"), 29);
}

TEST(ProgressLineTest, WordNumberClassCodeAndTwoDescriptionRows) {
  platform::Screen screen;
  screen.SetColor(7, 1);
  screen.Locate(10, 1);
  // SUPERVISORS ends at character 35, so the first blank from 30 on is at 36 and OR opens the
  // second row.
  const std::string description =
      "CONTRACTORS - EXECUTIVE SUPERVISORS OR EXECUTIVE SUPERINTENDENTS - BUILDING";
  ShowProgressLine(screen, "Reading", 12, 91580.0f, description, 3, 1);
  EXPECT_EQ(Trimmed(screen.RowText(10)),
            "Reading   12  91580  CONTRACTORS - EXECUTIVE SUPERVISORS");
  EXPECT_EQ(Trimmed(screen.RowText(11)),
            std::string(21, ' ') + "OR EXECUTIVE SUPERINTENDENTS - BUILDING");
  // Both description prints end their row, so 10 becomes 12.
  EXPECT_EQ(screen.CursorRow(), 12);
  // Colours: the word and description in colour 1, the numbers in colour 2,
  // the background kept.
  EXPECT_EQ(screen.At(10, 1).attribute, platform::MakeAttribute(3, 1));
  // Columns 10 and 14 hold the place for the sign, so the first digits stand at 11 and 15.
  EXPECT_EQ(screen.At(10, 11).attribute, platform::MakeAttribute(1, 1));
  EXPECT_EQ(screen.At(10, 15).attribute, platform::MakeAttribute(1, 1));
  EXPECT_EQ(screen.At(10, 22).attribute, platform::MakeAttribute(3, 1));
}

TEST(ProgressLineTest, FortyCharactersWithoutABlankSplitAfter29) {
  platform::Screen screen;
  // The search covers characters 30 to 40 here and meets only B.
  const std::string description = std::string(29, 'A') + std::string(11, 'B');
  ShowProgressLine(screen, "Saving", 0, 1.0f, description, 7, 7);
  EXPECT_EQ(Trimmed(screen.RowText(1)), "Saving    0   1      " + std::string(29, 'A'));
  EXPECT_EQ(Trimmed(screen.RowText(2)), std::string(21, ' ') + std::string(11, 'B'));
}

}  // namespace
}  // namespace zq::glrate
