/*
 * Plays scripted keys through the driver and checks the stored variable, the returned parameters
 * and the screen cells. The fixture ties the slots of one prompt table to its own variables, and
 * its Ask helper builds a new console and driver for each question. The screen therefore starts
 * afresh, while the parameters, the table and the variables carry over from one question to the
 * next within a test. Cases that run in a loop set back what an earlier answer may have changed.
 */
#include "common/console/screen_driver.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/console/menu.hpp"
#include "platform/resident_utility.hpp"

namespace zq::common {
namespace {

using platform::Console;
using platform::MakeAttribute;

// Slots of the test table.
constexpr int kChoice = 1;    // five items, automatic layout
constexpr int kTwelve = 2;    // twelve items: typed answers
constexpr int kNumber = 3;    // a number without a list
constexpr int kText = 4;      // a text
constexpr int kMessage = 5;   // a message that waits for a key
constexpr int kHint = 6;      // a hint text
constexpr int kMainMenu = 7;  // a positioned menu
constexpr int kDisplay = 8;   // display only

// Row and Colour read the console of the latest question, so a test must ask something before it
// uses them.
class ScreenDriverTest : public ::testing::Test {
 protected:
  ScreenDriverTest() {
    p.promptTable = PromptTable(10);
    PromptTable& t = p.promptTable;
    // "\S" is dictionary word 83 - 64 = 19, which appears as "Select" in the expected rows.
    t.SetSlot(kChoice, "\\S \\1Line", &choice, &five, 5, nullptr, PROMPT_CHOICE, 0);
    t.SetSlot(kTwelve, "\\S \\1Month", &choice, &twelve, 12, nullptr, PROMPT_CHOICE, 0);
    // The closing stay escape keeps the answer field on the prompt's own row, so the tests find
    // both in row 5.
    t.SetSlot(kNumber, "\\E \\1\\F\\.", &number, nullptr, 0, nullptr, PROMPT_NUMBER, PF_RANGE);
    t.SetSlot(kText, "\\E \\N", &text, nullptr, 0, nullptr, PROMPT_TEXT, 0);
    t.SetSlot(kMessage, "\\@1101\\1Invalid Date\\ ", {}, nullptr, 0, nullptr, PROMPT_MESSAGE, 0);
    t.SetSlot(kHint, "\\0When \\1Done \\0\\J \\1F2\\0", {}, nullptr, 0, nullptr, PROMPT_DISPLAY, 0);
    // Positions are row times 100 plus column: 901 is row 9, column 1, and 1501 puts the answer in
    // row 15.
    InstallMenu(t, kMainMenu,
                MenuRecord::Positioned("\\S \\1Action \\0",
                                       {{901, "Create"}, {1101, "Edit"}, {1301, "Delete"}}, 1501));
    // The menu is installed without an answer variable, so its column is pointed at choice here.
    t.PT(kMainMenu, PT_ANSWER) = t.ReferVariable(&choice);
    t.SetSlot(kDisplay, "\\2\\0\\E \\1\\B", &number, nullptr, 0, nullptr, PROMPT_DISPLAY, 0);
    p.rangeMinimum = 0.5f;
    p.rangeMaximum = 2.0f;
    p.headerTitle = "Console Test";
  }

  // Asks the slot with the keys of the script, the cursor at row 5.
  void Ask(int slot, std::string_view keys) {
    console =
        std::make_unique<Console>(platform::MakeScriptBackend(platform::ParseKeyScript(keys), ""));
    // A new console needs its key texts again. F10 is left out because the driver sets it itself.
    console->SetFunctionKeyText(1, "|1\r");
    console->SetFunctionKeyText(2, "|2\r");
    console->SetFunctionKeyText(3, "|3\r");
    // Without keyText4 the key stays without a text, which the case of ignored keys relies on.
    if (!p.keyText4.empty()) console->SetFunctionKeyText(4, p.keyText4 + "\r");
    console->screen().Locate(5, 1);
    ScreenDriver driver(*console);
    p.promptSlot = static_cast<std::int16_t>(slot);
    driver.Ask(p);
  }
  std::string Row(int row) const {
    // Trailing blanks are cut so that expected rows can be written short; leading blanks stay and
    // are compared.
    std::string shown = console->screen().RowText(row);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
  }
  std::uint8_t Colour(int row, int column) const {
    return console->screen().At(row, column).attribute;
  }

  std::vector<std::string> five = {"Property", "Time Element", "Builders' Risk", "Inland Marine",
                                   "Crime"};
  std::vector<std::string> twelve = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::int16_t choice = 2;
  float number = 1.25f;
  std::string text;
  ScreenDriverParameters p;
  std::unique_ptr<Console> console;
};

// In "7x03" the 7 is above the five items, and x and 0 both count as 0, below the lowest item 1;
// the 3 is the first answer accepted.
TEST_F(ScreenDriverTest, ChoiceAnsweredByOneKey) {
  const struct {
    const char* name;
    std::int16_t type;
    std::int16_t hint2;
    const char* keys;
    std::int16_t stored;
    std::int16_t changed;
    const char* answer;
  } kCases[] = {
      {"a new choice", PROMPT_CHOICE, 0, "4", 4, -1, "4"},
      {"zero-based", PROMPT_CHOICE_ZERO_BASED, 0, "4", 4, -1, "4"},  // stores 3
      {"Return keeps it", PROMPT_CHOICE, 0, "{ENTER}", 2, 0, "\r"},
      {"the current one", PROMPT_CHOICE, 0, "2", 2, 0, "2"},
      {"outside the list", PROMPT_CHOICE, 0, "7x03", 3, -1, "3"},
      {"F1", PROMPT_CHOICE, 0, "{F1}", 2, 0, "|1"},
      {"F2 without its hint", PROMPT_CHOICE, 0, "{F2}5", 5, -1, "5"},
      {"F2 with its hint", PROMPT_CHOICE, kHint, "{F2}", 2, 0, "|2"},
      {"F3 without its hint", PROMPT_CHOICE, kHint, "{F3}1", 1, -1, "1"},
      {"a key without a text", PROMPT_CHOICE, 0, "{F4}{ESC}{UP}5", 5, -1, "5"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Makes item 2 the current one under either numbering: 2 is stored for type 0 and 1 for type
    // 1.
    choice = static_cast<std::int16_t>(2 - c.type);
    p.promptTable.PT(kChoice, PT_TYPE) = c.type;
    p.hintSlot2 = c.hint2;
    Ask(kChoice, c.keys);
    EXPECT_EQ(choice, c.stored - c.type);
    EXPECT_EQ(p.answerChanged, c.changed);
    EXPECT_EQ(p.answerText, c.answer);
    // The slot ends at 0 whether or not the hint was shown, so a hint number holds for one call.
    EXPECT_EQ(p.hintSlot2, 0);
  }
}

TEST_F(ScreenDriverTest, ChoiceScreen) {
  p.hintSlot1 = kHint;
  Ask(kChoice, "3");
  // Prompt, hint, then the list double-spaced, current choice in C(3).
  EXPECT_EQ(Row(5), "Select Line");
  // Each text ends two rows down: the prompt in row 5 puts the hint in row 7 and the list in row
  // 9.
  EXPECT_EQ(Row(7), "When Done Press F2");
  EXPECT_EQ(Row(9), " 1 - Property");
  EXPECT_EQ(Row(11), " 2 - Time Element");
  EXPECT_EQ(Row(17), " 5 - Crime");
  // Column 6 is the first letter of an item, behind the blank, the digit, the blank, the dash and
  // the blank.
  EXPECT_EQ(Colour(11, 6), MakeAttribute(15, 0));
  EXPECT_EQ(Colour(9, 6), MakeAttribute(7, 0));
  // Five items at two rows each fill rows 9 to 17, which leaves row 19 for the answer.
  EXPECT_EQ(p.answerRow, 19);
  EXPECT_EQ(p.hintSlot1, 0);
  EXPECT_EQ(console->FunctionKeyText(10), "|0\r");
}

TEST_F(ScreenDriverTest, TwelveChoicesAreTyped) {
  // 13 is beyond the twelve items and is refused; the 12 is then typed into the blanked field.
  Ask(kTwelve, "13\n12\n");
  EXPECT_EQ(choice, 12);
  EXPECT_EQ(p.answerChanged, -1);
  // The list shows the current choice; the field has no default.
  EXPECT_EQ(Row(p.answerRow), "? 12");
  EXPECT_EQ(Colour(p.answerRow, 1), MakeAttribute(15, 0));
}

TEST_F(ScreenDriverTest, NineChoicesTakeOneKeyAndTenAreTyped) {
  p.promptTable.PT(kTwelve, PT_COUNT) = 9;
  // No line end in the script: with nine items the single key is the whole answer.
  Ask(kTwelve, "3");
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(p.answerText, "3");
  p.promptTable.PT(kTwelve, PT_COUNT) = 10;
  // The choice is now 3, but the list keeps it out of the field, so "10" is taken as typed.
  Ask(kTwelve, "10\n");
  EXPECT_EQ(choice, 10);
  EXPECT_EQ(Row(p.answerRow), "? 10");
}

TEST_F(ScreenDriverTest, HintSlot4TiesTheFourthKey) {
  p.keyText4 = "|4";
  // With its hint shown, the key is an answer.
  p.hintSlot4 = kHint;
  // The hint number is positive, so the driver shows the text and negates the number, and that
  // sign admits the key.
  Ask(kChoice, "{F4}");
  EXPECT_EQ(Row(7), "When Done Press F2");
  EXPECT_EQ(p.answerText, "|4");
  EXPECT_EQ(p.answerChanged, 0);
  EXPECT_EQ(choice, 2);
  // Without it the key is refused and the choice asked again.
  p.hintSlot4 = 0;
  // The slot had to be cleared first: the call before left it negative, which would still admit
  // the key.
  Ask(kChoice, "{F4}5");
  EXPECT_EQ(choice, 5);
  EXPECT_EQ(p.answerText, "5");
}

TEST_F(ScreenDriverTest, NumbersOvertypeTheDefault) {
  const struct {
    const char* keys;
    float stored;
    std::int16_t changed;
  } kCases[] = {
      {"1.5\n", 1.55f, -1},     // the rest of the default stays
      {"1.5 \n", 1.5f, -1},     // a blank ends the number
      {"3\n0.7 \n", 0.7f, -1},  // 3.25 is outside: asked again
      {"\n", 1.25f, 0},         // the default
      {"1.25001\n", 1.25f, 0},  // within the tolerance of the default
      {"{F1}", 1.25f, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    // Some cases store a new number, which would otherwise become the default of the next.
    number = 1.25f;
    Ask(kNumber, c.keys);
    EXPECT_FLOAT_EQ(number, c.stored);
    EXPECT_EQ(p.answerChanged, c.changed);
  }
  // The prompt stays on its line; the default stands behind the marker in C(3).
  number = 1.25f;
  Ask(kNumber, "\n");
  EXPECT_EQ(Row(5), "Enter Factor? 1.25");
  EXPECT_EQ(Colour(5, 13), MakeAttribute(15, 0));
  // The prompt takes 12 columns and the marker two, so the default starts in column 15 and column
  // 16 is its decimal point.
  EXPECT_EQ(Colour(5, 16), MakeAttribute(15, 0));
}

TEST_F(ScreenDriverTest, RejectedAnswerIsBlankedAndAskedAgain) {
  number = 1.25f;
  // Two refusals in a row: 3 is completed to 3.25, above the maximum of 2, and F2 has no hint
  // here. The blank after 1.1 covers the last character of 1.25.
  Ask(kNumber, "3\n{F2}1.1 \n");
  EXPECT_FLOAT_EQ(number, 1.1f);
  EXPECT_EQ(Row(5), "Enter Factor? 1.1");
  // Without a default the blanks cover the marker and the whole answer
  // refused, so nothing of a long one stays behind a short one.
  number = 0.0f;
  // 12345 is out of range. Its five characters and the marker's two make seven blanks, so just the
  // 1 remains afterwards.
  Ask(kNumber, "12345\n1\n");
  EXPECT_FLOAT_EQ(number, 1.0f);
  EXPECT_EQ(Row(5), "Enter Factor? 1");
}

TEST_F(ScreenDriverTest, DollarsAndCommasAreIgnored) {
  // Without the range flag the limits 0.5 and 2 no longer apply, and 1250 is accepted.
  p.promptTable.PT(kNumber, PT_FLAGS) = 0;
  number = 0.0f;
  Ask(kNumber, "$1,250\n");
  EXPECT_FLOAT_EQ(number, 1250.0f);
  // The signs are blanked in a copy, so the answer is returned as typed.
  EXPECT_EQ(p.answerText, "$1,250");
  number = 0.0f;
  // An exponent is understood: -2.5 times 10 is -25.
  Ask(kNumber, "-2.5E1\n");
  EXPECT_FLOAT_EQ(number, -25.0f);
}

TEST_F(ScreenDriverTest, ChoiceRangeAndIntegerLimits) {
  // Turns the number slot into a choice without a list, checked by its range alone. The maximum
  // above 9 makes it read a line.
  p.promptTable.SetSlot(kNumber, "\\E", &choice, nullptr, 0, nullptr, PROMPT_CHOICE, PF_RANGE);
  p.rangeMinimum = 10;
  p.rangeMaximum = 40000;
  Ask(kNumber, "9\n40000\n30000\n");  // 40000 passes the range, not the 16-bit limit
  EXPECT_EQ(choice, 30000);
  p.rangeMaximum = 20;
  // The 30000 stored before is now outside 10 to 20, so it is not offered as a default and 12.5
  // stands alone.
  Ask(kNumber, "12.5\n");  // rounded half to even
  EXPECT_EQ(choice, 12);
}

TEST_F(ScreenDriverTest, TextAnswers) {
  const struct {
    std::int16_t count;
    const char* before;
    const char* keys;
    const char* answer;
    std::int16_t changed;
  } kCases[] = {
      {3, "", "ab\nabc\n", "abc", -1},  // exactly three characters
      {3, "", "abc  \n", "abc", -1},    // after trailing blanks are removed
      {-3, "", "abcdef\n", "abc", -1},  // cut
      {-3, "", "a\n", "a  ", -1},       // padded
      {0, "xyz", "\n", "xyz", 0},       // the default kept
      {0, "xyz", "ab\n", "abz", -1},    // typed over the default
      {0, "xyz", "xy\n", "xyz", 0},    {0, "", "q|w\n", "q", -1},  // the part before a bar
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    // The count selects the rule: 3 asks again for "ab", -3 cuts or pads to three characters, and
    // 0 accepts any length.
    p.promptTable.PT(kText, PT_COUNT) = c.count;
    text = c.before;
    Ask(kText, c.keys);
    EXPECT_EQ(p.answerText, c.answer);
    // The comparison uses the completed text: "xy" over "xyz" is "xyz" again and reports no
    // change.
    EXPECT_EQ(p.answerChanged, c.changed);
    EXPECT_EQ(text, c.before);  // the caller stores texts
  }
}

TEST_F(ScreenDriverTest, NoInputShowsTheValueAndReturns) {
  p.promptTable.PT(kNumber, PT_FLAGS) = PF_NO_INPUT | PF_RANGE;
  // The script is empty because a slot without input returns before a key is read.
  Ask(kNumber, "");
  // Two blanks stand where the marker would be, so the value keeps its column.
  EXPECT_EQ(Row(5), "Enter Factor  1.25");
  EXPECT_EQ(p.answerChanged, 0);
}

TEST_F(ScreenDriverTest, MessagesAndDisplays) {
  Ask(kMessage, "x");
  EXPECT_EQ(Row(11), "Invalid Date");
  EXPECT_EQ(p.answerText, "x");
  // Without a variable there is no default to match, so any plain key counts as a new value.
  EXPECT_EQ(p.answerChanged, -1);
  // A display slot returns at once, hence the empty script; its number 1.25 is not shown either.
  Ask(kDisplay, "");
  EXPECT_EQ(Row(5), "Enter Description");
}

TEST_F(ScreenDriverTest, PositionedMenuScreen) {
  // Starts at 1 so that answering 2 stores something new.
  choice = 1;
  Ask(kMainMenu, "2");
  const std::vector<std::string> expected = {
      "Select Action", "", "", "", " 1 - Create", "", " 2 - Edit", "", " 3 - Delete", "", ""};
  for (int r = 5; r <= 15; ++r) EXPECT_EQ(Row(r), expected[r - 5]) << r;
  EXPECT_EQ(p.answerRow, 15);
  EXPECT_EQ(choice, 2);
}

TEST_F(ScreenDriverTest, ResidentUtilityBehindF10) {
  int calls = 0;
  platform::InstallResidentUtility([&](Console&) { ++calls; });
  // The script can use F10 although the helper gives it no text, because the driver sets it before
  // it reads.
  Ask(kChoice, "{F10}3");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(choice, 3);
  // Removed before the test ends, since the installed function refers to the local counter; it
  // also sets up the absent case below.
  platform::InstallResidentUtility({});
  int error = 0;
  platform::ProbeResidentUtility(error);
  EXPECT_EQ(error, -1);
  Ask(kChoice, "{F10}4");  // absent: the field is asked again
  EXPECT_EQ(choice, 4);
}

TEST_F(ScreenDriverTest, CommandShellRedrawsAndRestarts) {
  const char* shell = std::getenv("SHELL");
  // Copied at once, because changing the environment may invalidate the pointer that getenv
  // returned.
  const std::string saved = shell != nullptr ? shell : "";
  ::setenv("SHELL", "/bin/true", 1);
  p.hintSlot1 = kHint;
  // The slot with twelve items reads whole lines, so "|S" can be typed as an answer. After the
  // restart the 5 answers the question asked anew.
  Ask(kTwelve, "|S\n5\n");
  // An empty saved value is treated like an unset one.
  if (saved.empty()) {
    ::unsetenv("SHELL");
  } else {
    ::setenv("SHELL", saved.c_str(), 1);
  }
  EXPECT_EQ(choice, 5);
  EXPECT_NE(Row(2).find("Console Test"), std::string::npos);  // the header again
  EXPECT_EQ(Row(5), "Select Month");                          // at the header row
  EXPECT_EQ(Row(7), "When Done Press F2");                    // the hint again
  EXPECT_EQ(p.hintSlot1, 0);
}

TEST_F(ScreenDriverTest, AnswerOnTheLastRowScrollsNothing) {
  console =
      std::make_unique<Console>(platform::MakeScriptBackend(platform::ParseKeyScript("abc\n"), ""));
  // A mark in the first row: if anything scrolled the screen, it would be gone.
  console->screen().Print("TOP");
  // The prompt ends two rows down, but row 25 is the last, so the answer is typed there. The
  // console is built here because the helper always starts in row 5.
  console->screen().Locate(24, 1);
  p.promptSlot = kText;
  ScreenDriver driver(*console);
  driver.Ask(p);
  EXPECT_EQ(Row(1), "TOP");
  EXPECT_EQ(Row(24), "Enter Number");
  EXPECT_EQ(Row(25), "? abc");
  EXPECT_EQ(p.answerText, "abc");
  EXPECT_EQ(console->screen().CursorRow(), 25);
}

TEST_F(ScreenDriverTest, CtrlCBreaks) {
  // Covers both readers: a single key for the choice, and a line already begun for the text.
  EXPECT_THROW(Ask(kChoice, "{CTRL-C}"), platform::UserBreak);
  EXPECT_THROW(Ask(kText, "ab{CTRL-C}"), platform::UserBreak);
}

}  // namespace
}  // namespace zq::common
