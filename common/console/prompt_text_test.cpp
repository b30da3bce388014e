#include "common/console/prompt_text.hpp"

#include <gtest/gtest.h>

#include "platform/dos_error.hpp"

namespace zq::common {
namespace {

using platform::MakeAttribute;
using platform::Screen;

// Distinct colours, so that every cell tells which escape chose it.
constexpr ColourAttributes kColours = {7, 14, 11, 15, 10, 12};

std::uint8_t A(int i) { return MakeAttribute(kColours[i], 0); }

class PromptTextTest : public ::testing::Test {
 protected:
  void Show(std::string_view text) {
    ShowPromptText(PromptContext{screen, classes, dictionary, kColours}, text, output);
  }
  std::string Row(int row, int from, int length) {
    return screen.RowText(row).substr(from - 1, length);
  }
  Screen screen;
  EscapeClassTable classes = EscapeClassTable::Standard();
  PromptDictionary dictionary = PromptDictionary::Standard();
  PromptOutput output;
};

TEST_F(PromptTextTest, ColoursAndWordsCellByCell) {
  Show("\\0When \\1Done \\0\\J \\1F2\\0");
  EXPECT_EQ(Row(1, 1, 19), "When Done Press F2 ");
  const std::string expected = "0000011111000000110";  // colour of each cell
  for (int c = 1; c <= 18; ++c) {
    EXPECT_EQ(screen.At(1, c).attribute, A(expected[c - 1] - '0')) << "column " << c;
  }
  EXPECT_EQ(screen.Attribute(), A(0));
  EXPECT_EQ(screen.CursorRow(), 3);  // one empty row, then the margin
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(PromptTextTest, CursorEscapeSetsMarginAndLineEscapesKeepIt) {
  screen.Locate(3, 40);
  output.margin = 40;
  Show("\\@1101\\1Invalid Date\\ ");
  EXPECT_EQ(Row(11, 1, 12), "Invalid Date");
  EXPECT_EQ(screen.At(11, 1).attribute, A(1));
  EXPECT_EQ(output.margin, 1);
  EXPECT_EQ(screen.CursorRow(), 14);  // the blank escape to 12, then two line ends
  EXPECT_EQ(screen.CursorColumn(), 1);

  Show("\\@ 5 3ab\\ cd\\^ef");
  EXPECT_EQ(Row(6, 3, 2), "cd");
  EXPECT_EQ(Row(5, 3, 2), "ef");  // up one row, back to the margin: over "ab"
  EXPECT_EQ(output.margin, 3);
}

TEST_F(PromptTextTest, StayMarkKeepsTheCursorForTheNextText) {
  Show("\\0Press \\1F3 \\0For \\1Next Page\\0 \\.");
  EXPECT_EQ(Row(1, 1, 23), "Press F3 For Next Page ");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 24);
  EXPECT_EQ(output.margin, 24);
  Show("\\1Hint\\ x");
  EXPECT_EQ(Row(1, 24, 4), "Hint");
  EXPECT_EQ(Row(2, 24, 1), "x");  // the new margin holds for line moves too
  EXPECT_TRUE(output.stay);
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 25);
}

TEST_F(PromptTextTest, LiteralsEmptyTextAndProgramWords) {
  screen.Locate(4, 7);
  Show("");
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 7);
  EXPECT_EQ(screen.RowText(4).find_first_not_of(' '), std::string::npos);

  dictionary.SetWord(27, "Aggregate");
  dictionary.SetWord(29, "(cov)");
  Show("\\6\\9\\%\\\\ \\A \\a\\c\\U");
  EXPECT_EQ(Row(4, 7, 30), "69%\\ Liability Aggregate(cov)$");
}

TEST_F(PromptTextTest, MalformedEscapesShowAsPlainText) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } kCases[] = {
      {"abc\\", "abc\\"},        // ends in a backslash
      {"\\@12ab!", "\\@12ab!"},  // not digits or blanks
      {"x\\@12", "x\\@12"},      // too short, at the end of the text
      {"\\@1-05y", "\\@1-05y"},
  };
  int row = 1;
  for (const auto& c : kCases) {
    screen.Locate(row, 1);
    output = PromptOutput{};
    Show(c.text);
    EXPECT_EQ(Row(row, 1, static_cast<int>(c.shown.size())), c.shown) << c.text;
    EXPECT_EQ(screen.CursorRow(), row + 2) << c.text;
    row += 3;
  }
}

TEST_F(PromptTextTest, CursorMovesStayOnTheScreen) {
  Show("\\@9999a");
  EXPECT_EQ(screen.At(25, 80).ch, 'a');
  EXPECT_EQ(output.margin, 80);
  EXPECT_EQ(screen.CursorRow(), 25);  // two line ends on the last row stay there

  output = PromptOutput{};
  Show("\\@0000b\\^\\^c");
  EXPECT_EQ(screen.At(1, 1).ch, 'c');
  EXPECT_EQ(output.margin, 1);

  // Text past column 80 of the last row is dropped, never scrolled in.
  screen.Locate(1, 1);
  Show("\\@2578wxyz");
  EXPECT_EQ(Row(25, 78, 3), "wxy");
  EXPECT_EQ(Row(1, 1, 1), "c");
}

TEST_F(PromptTextTest, StandardTablesAndCheckedSubscripts) {
  EXPECT_EQ(classes.Class(0), ESC_NONE);
  EXPECT_EQ(classes.Class('5'), ESC_COLOUR);
  EXPECT_EQ(classes.Class('6'), ESC_LITERAL);
  EXPECT_EQ(classes.Class('Z'), ESC_WORD);
  EXPECT_EQ(classes.Class('z'), ESC_VALUE);
  EXPECT_EQ(classes.Class('^'), ESC_LINE_UP);
  EXPECT_EQ(classes.Class(' '), ESC_NEW_LINE);
  EXPECT_EQ(classes.Class('@'), ESC_CURSOR);
  EXPECT_EQ(classes.Class('.'), ESC_STAY);
  EXPECT_EQ(classes.Class(0x82), ESC_LITERAL);
  EXPECT_EQ(dictionary.Word(16), "Please Standby");
  EXPECT_EQ(dictionary.Word(26), "$");
  EXPECT_THROW(dictionary.Word(53), platform::DosError);

  // A program that makes "6" a colour escape reaches past C(5).
  classes.classes['6'] = ESC_COLOUR;
  EXPECT_THROW(Show("\\6"), platform::DosError);
}

TEST(PromptDictionaryTest, TheInteractiveProgramsLoadBothLinesOfWords) {
  const PromptDictionary d = PromptDictionary::WithProgramWords();
  EXPECT_EQ(d.Word(1), "Liability");
  EXPECT_EQ(d.Word(26), "$");
  EXPECT_EQ(d.Word(27), " file not present");
  EXPECT_EQ(d.Word(42), "Producer");
  EXPECT_EQ(d.Word(52), "(# entries)");
  EXPECT_EQ(PromptDictionary::Standard().Word(27), "");
}

}  // namespace
}  // namespace zq::common
