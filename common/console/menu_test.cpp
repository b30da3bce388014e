/*
 * Checks menu installation, the drawing of choice lists, the reading of menu records and the bit
 * functions. The screen tests share a fixture with a screen, a table and an output state: a test
 * installs a menu in slot 1, shows it from a given row and compares row texts, attributes and the
 * answer position. Screen content and margin carry over between calls of Show within one test, so
 * a test that draws again has to clear what it depends on.
 */
#include "common/console/menu.hpp"

#include <gtest/gtest.h>

namespace zq::common {
namespace {

using platform::MakeAttribute;
using platform::Screen;

// The list drawing uses C(0) = 7 and C(3) = 15; as all six values differ, an attribute tells which
// colour was taken.
constexpr ColourAttributes kColours = {7, 14, 11, 15, 10, 12};

std::vector<std::string> Items(int n) {
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) items.push_back("Item " + std::to_string(i));
  return items;
}

class MenuTest : public ::testing::Test {
 protected:
  // Shows the list of slot 1 with the cursor at `row`; returns the answer row.
  int Show(int row, float current = 0, std::int16_t mask = 0) {
    // The cursor must stand on the first list row: the automatic layout draws its first item at
    // the cursor and uses answerRow for the column count and the head of later columns.
    screen.Locate(row, output.margin);
    int answerRow = row;
    ShowChoiceList(PromptContext{screen, classes, dictionary, kColours}, table, 1, current, mask,
                   answerRow, output);
    return answerRow;
  }
  std::string Row(int row) {
    std::string text = screen.RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // The rows from `from` to `to`, blanks on the right removed.
  std::vector<std::string> Rows(int from, int to) {
    std::vector<std::string> rows;
    for (int r = from; r <= to; ++r) rows.push_back(Row(r));
    return rows;
  }

  Screen screen;
  EscapeClassTable classes = EscapeClassTable::Standard();
  PromptDictionary dictionary = PromptDictionary::Standard();
  PromptTable table{4};
  PromptOutput output;
};

TEST_F(MenuTest, ThreeItemsDoubleSpaced) {
  InstallMenu(table, 1,
              MenuRecord::Automatic("\\S \\1Print \\0Option",
                                    {"Print to Screen", "Print to Printer", "Delay Printout"}));
  EXPECT_EQ(table.PT(1, PT_COUNT), 3);
  EXPECT_EQ(table.PT(1, PT_POSITIONS), 0);
  // 5 + 2 * 3 = 11 is below 25, so the items take two rows each, from 5, 7 and 9, and the answer
  // falls on 11.
  EXPECT_EQ(Show(5, 2), 11);
  EXPECT_EQ(Rows(5, 11),
            (std::vector<std::string>{" 1 - Print to Screen", "", " 2 - Print to Printer", "",
                                      " 3 - Delay Printout", "", ""}));
  EXPECT_EQ(output.margin, 1);
  // The current choice in C(3), the others in C(0).
  EXPECT_EQ(screen.At(7, 1).attribute, MakeAttribute(15, 0));
  EXPECT_EQ(screen.At(7, 20).attribute, MakeAttribute(15, 0));
  EXPECT_EQ(screen.At(5, 1).attribute, MakeAttribute(7, 0));
}

TEST_F(MenuTest, DoubleSpacingStopsWhereTheListWouldReachRow25) {
  InstallMenu(table, 1, MenuRecord::Automatic("", Items(3)));
  Show(18);  // 18 + 6 is below 25
  EXPECT_EQ(Rows(18, 22),
            (std::vector<std::string>{" 1 - Item 1", "", " 2 - Item 2", "", " 3 - Item 3"}));
  screen = Screen();
  Show(19);  // 19 + 6 is not
  EXPECT_EQ(Rows(19, 21), (std::vector<std::string>{" 1 - Item 1", " 2 - Item 2", " 3 - Item 3"}));
}

TEST_F(MenuTest, TenItemsSingleSpacedWithOneMoreLine) {
  InstallMenu(table, 1, MenuRecord::Automatic("", Items(10)));
  // 10 + 2 * 10 is not below 25, so the items fill rows 10 to 19 without gaps. A list of more than
  // eight items adds one blank row, 20, before the answer on 21.
  EXPECT_EQ(Show(10), 21);
  EXPECT_EQ(Row(10), " 1 - Item 1");
  EXPECT_EQ(Row(19), "10 - Item 10");
  EXPECT_EQ(Row(20), "");
}

TEST_F(MenuTest, ThirtyItemsInTwoColumns) {
  InstallMenu(table, 1, MenuRecord::Automatic("", Items(30)));
  // The 31 rows needed do not fit in 18, which gives two columns of 16. Items 17 to 30 fill rows 5
  // to 18, and the extra line moves the answer from row 19 to 20.
  EXPECT_EQ(Show(5), 20);
  EXPECT_EQ(output.margin, 40);
  std::vector<std::string> expected;
  for (int r = 0; r < 16; ++r) {
    std::string row =
        (r + 1 < 10 ? " " : "") + std::to_string(r + 1) + " - Item " + std::to_string(r + 1);
    if (r < 14) {
      // The second column starts in screen column 40, which is index 39 of the row text.
      row.resize(39, ' ');
      row += std::to_string(r + 17) + " - Item " + std::to_string(r + 17);
    }
    expected.push_back(row);
  }
  EXPECT_EQ(Rows(5, 20), expected);
  EXPECT_EQ(Row(21), "");
}

TEST_F(MenuTest, AutomaticLayoutEndsNearTheBottom) {
  // Below row 22 the layout has room for one row a column; it still ends
  // and writes nothing outside the screen.
  for (int row : {22, 23, 24, 25}) {
    // For 200 items the layout asks for 201 columns, whose width 80 / 201 is 0; the margin must
    // still come out as 1 or more.
    for (int n : {1, 5, 40, 200}) {
      Screen fresh;
      screen = fresh;
      output = PromptOutput{};
      InstallMenu(table, 1, MenuRecord::Automatic("", Items(n)));
      const int answerRow = Show(row);
      EXPECT_GE(answerRow, 1);
      EXPECT_LE(answerRow, 25);
      EXPECT_GE(output.margin, 1);
      EXPECT_LE(output.margin, 80);
      EXPECT_EQ(Row(1), "") << row << " " << n;  // nothing scrolled up
    }
  }
}

TEST_F(MenuTest, PositionedMenuWithContinuationAndLineBreaks) {
  InstallMenu(table, 1,
              MenuRecord::Positioned(
                  "\\S \\1Action \\0",
                  {{901, "Create"}, {1101, "Edit"}, {0, "Two\rLines"}, {1530, "Delete"}}, 2101));
  EXPECT_EQ(table.PT(1, PT_COUNT), 4);
  EXPECT_NE(table.PT(1, PT_POSITIONS), 0);
  // Item 3 has position 0 and so follows item 2 on row 12, with its second line on row 13. 1530
  // puts item 4 on row 15 behind 29 blanks, and 2101 is answer row 21, column 1.
  EXPECT_EQ(Show(5, 4), 21);
  EXPECT_EQ(output.margin, 1);
  EXPECT_EQ(Rows(9, 16),
            (std::vector<std::string>{" 1 - Create", "", " 2 - Edit", " 3 - Two", "     Lines", "",
                                      std::string(29, ' ') + " 4 - Delete", ""}));
  EXPECT_EQ(screen.At(15, 30).attribute, MakeAttribute(15, 0));
}

TEST_F(MenuTest, PositionsOffTheScreenAreHeldOnIt) {
  InstallMenu(table, 1, MenuRecord::Positioned("", {{3099, "Far"}}, 9999));
  EXPECT_EQ(Show(5), 25);
  EXPECT_EQ(output.margin, 80);
  // " 1 - Far" does not fit behind column 80: it is cut, nothing wraps or scrolls.
  EXPECT_EQ(Row(25).find_first_not_of(' '), 79u);
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(1), "");
}

TEST_F(MenuTest, MultiSelectMarks) {
  InstallMenu(table, 1, MenuRecord::Automatic("", Items(3)));
  table.PT(1, PT_FLAGS) = PF_MULTI_SELECT;
  // Mask 5 has bits 0 and 2 set, for items 1 and 3. Current 0 matches no item, so the C(3) found
  // at the mark comes from the selection alone.
  Show(5, 0, 5);
  EXPECT_EQ(Row(5), "*  1 - Item 1");
  EXPECT_EQ(Row(7), "   2 - Item 2");
  EXPECT_EQ(Row(9), "*  3 - Item 3");
  EXPECT_EQ(screen.At(5, 1).attribute, MakeAttribute(15, 0));
}

TEST(MenuRecordTest, ReadFromProgramData) {
  constexpr std::string_view kData[] = {"3",
                                        "\\S \\1Fleet Status\\0",
                                        "0801",
                                        "Fleet",
                                        "1001",
                                        "Non-Fleet",
                                        "1201",
                                        "Both",
                                        "1401",
                                        "2",
                                        "\\S \\1Print",
                                        "Print to Screen",
                                        "Print to Printer",
                                        "x"};
  std::size_t next = 0;
  MenuRecord menu;
  ASSERT_TRUE(MenuRecord::Read(kData, next, true, menu));
  // A count, a prompt text, three pairs and the answer position make 9 items. The second record
  // has no positions and takes 2 + 2 = 4 more, up to 13.
  EXPECT_EQ(next, 9u);
  EXPECT_EQ(menu.promptText, "\\S \\1Fleet Status\\0");
  EXPECT_EQ(menu.itemTexts, (std::vector<std::string>{"Fleet", "Non-Fleet", "Both"}));
  EXPECT_EQ(menu.positions, (std::vector<std::int16_t>{801, 1001, 1201, 1401}));
  ASSERT_TRUE(MenuRecord::Read(kData, next, false, menu));
  EXPECT_EQ(next, 13u);
  EXPECT_FALSE(menu.IsPositioned());
  EXPECT_EQ(menu.ItemCount(), 2);
  // A count that is not a number, or items that run out, leave the place.
  EXPECT_FALSE(MenuRecord::Read(kData, next, false, menu));
  EXPECT_EQ(next, 13u);
  next = 9;
  // The first 12 items end before the second menu item of this record, so Read fails when part of
  // it has already been read.
  EXPECT_FALSE(MenuRecord::Read(std::span(kData).first(12), next, false, menu));
  EXPECT_EQ(next, 9u);
  EXPECT_EQ(menu.ItemCount(), 2);  // the record read before is kept
}

TEST(BitFunctionsTest, SetAndTest) {
  EXPECT_EQ(FnDriverSetBit(0, 0), 1);
  EXPECT_EQ(FnDriverSetBit(4, 1), 6);
  EXPECT_EQ(FnDriverSetBit(0, 15), static_cast<std::int16_t>(0x8000));
  EXPECT_EQ(FnDriverSetBit(3, 16), 3);
  EXPECT_EQ(FnDriverTestBit(5, 2), -1);
  EXPECT_EQ(FnDriverTestBit(5, 1), 0);
  EXPECT_EQ(FnDriverTestBit(static_cast<std::int16_t>(0x8000), 15), -1);
  // -1 has all 16 bits set, but bit 16 lies outside the word and tests as 0.
  EXPECT_EQ(FnDriverTestBit(-1, 16), 0);
}

}  // namespace
}  // namespace zq::common
