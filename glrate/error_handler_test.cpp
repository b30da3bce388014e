/*
 * Runs the title box and the error screen on a scripted console, then reads back characters,
 * colours and the returned outcome. Handler calls get a fresh block and console, because the
 * handler draws on the screen and can write colours into the block. The scripted key ends the
 * wait; together with the error code and the screen form it decides the outcome. Text() rows count
 * from 0 while At() and the cursor count from 1, so rows[2] is the third row of the screen.
 */
#include "glrate/error_handler.hpp"

#include <gtest/gtest.h>

namespace zq::glrate {
namespace {

using platform::Console;
using platform::MakeAttribute;
using platform::MakeScriptBackend;
using platform::ParseKeyScript;

RaterSharedBlock BlockWithWorkColours() {
  RaterSharedBlock block;
  // The values differ so that an attribute check shows which element was used: error text appears
  // in 2, the frame in 3 and the title in 11.
  block.colourAttributes = {2, 14, 3, 11, 0, 12};
  // Frame: horizontal, vertical, four corners (code page 437 double lines).
  const std::uint8_t frame[14] = {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};
  // Six characters are given and the other eight are zero, as in any partly initialised array; all
  // fourteen are copied.
  std::copy(frame, frame + 14, block.frameCharacters.begin());
  block.titleText = "General Liability";
  block.titleCursorRow = 5;
  return block;
}

// Rows come back padded with blanks, so a row with nothing on it becomes the empty string.
std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

TEST(TitleHeaderTest, BoxAndTitleAreCentredHalvesToEven) {
  struct Case {
    std::string title;
    int boxColumn;
    int titleColumn;
  };
  // 34 - 17/2 = 25.5 -> 26 and 40 - 8.5 = 31.5 -> 32; 34 - 9/2 = 29.5 -> 30.
  const Case cases[] = {{"General Liability", 26, 32}, {"Liability", 30, 36}, {"GL", 33, 39}};
  for (const Case& c : cases) {
    RaterSharedBlock block = BlockWithWorkColours();
    block.titleText = c.title;
    platform::Screen screen;
    ShowTitleHeader(screen, block);
    // Inner width: the title with five cells on either side. For "General Liability" it is 17 + 10
    // = 27, which puts the right-hand corners at column 26 + 27 + 1 = 54.
    const std::size_t width = c.title.size() + 10;
    EXPECT_EQ(screen.At(1, c.boxColumn).ch, 0xC9) << c.title;
    EXPECT_EQ(screen.At(1, c.boxColumn - 1).ch, ' ') << c.title;
    EXPECT_EQ(screen.At(1, c.boxColumn + 1).ch, 0xCD) << c.title;
    EXPECT_EQ(screen.At(1, c.boxColumn + static_cast<int>(width) + 1).ch, 0xBB) << c.title;
    EXPECT_EQ(screen.At(2, c.boxColumn).ch, 0xBA) << c.title;
    EXPECT_EQ(screen.At(3, c.boxColumn).ch, 0xC8) << c.title;
    EXPECT_EQ(screen.At(3, c.boxColumn + static_cast<int>(width) + 1).ch, 0xBC) << c.title;
    std::string shown;
    for (std::size_t i = 0; i < c.title.size(); ++i) {
      shown += static_cast<char>(screen.At(2, c.titleColumn + static_cast<int>(i)).ch);
    }
    EXPECT_EQ(shown, c.title);
    EXPECT_EQ(screen.At(2, c.titleColumn).attribute, MakeAttribute(11, 0)) << c.title;
    EXPECT_EQ(screen.At(1, c.boxColumn).attribute, MakeAttribute(3, 0)) << c.title;
    EXPECT_EQ(screen.CursorRow(), 5);
    EXPECT_EQ(screen.CursorColumn(), 1);
  }
}

TEST(ErrorHandlerTest, BeforeTheTablesTheScreenIsClearedInSevenAndFifteen) {
  RaterSharedBlock block = BlockWithWorkColours();
  Console console(MakeScriptBackend(ParseKeyScript("\n"), ""));
  // With this line printed first, a message on the top row shows that the screen was cleared;
  // without a clear it would start on the second row.
  console.screen().PrintLine("left over");
  EXPECT_EQ(RaterErrorHandler(console, block, 53, 1200), HandlerOutcome::kEnd);
  const std::vector<std::string> rows = console.screen().Text();
  EXPECT_EQ(Trimmed(rows[0]), "QVT Error code 53 / 1200");
  EXPECT_EQ(Trimmed(rows[1]), "");
  EXPECT_EQ(Trimmed(rows[2]), "Program error");
  EXPECT_EQ(Trimmed(rows[4]), "Press Return to Continue");
  EXPECT_EQ(Trimmed(rows[6]), "Please Standby");
  EXPECT_EQ(console.screen().At(1, 1).attribute, MakeAttribute(7, 0));
  // "QVT Error code " takes 15 columns, so column 16 is the first digit of the code: the label is
  // in 7, the number in 15.
  EXPECT_EQ(console.screen().At(1, 16).attribute, MakeAttribute(15, 0));
  EXPECT_EQ(console.screen().At(7, 1).attribute, MakeAttribute(15, 0));
  // The handler stores the 7 in the block itself, replacing the 2 set by BlockWithWorkColours.
  EXPECT_EQ(block.colourAttributes[0], 7);
}

TEST(ErrorHandlerTest, AfterTheTablesTheMessageGoesBelowTheScreen) {
  RaterSharedBlock block = BlockWithWorkColours();
  // A marker of 2 selects the path that keeps the screen and the block's own colours.
  block.tablesReadMarker = 2;
  Console console(MakeScriptBackend(ParseKeyScript("x"), ""));
  console.screen().PrintLine("refreshing");
  EXPECT_EQ(RaterErrorHandler(console, block, 61, 22650), HandlerOutcome::kEnd);
  const std::vector<std::string> rows = console.screen().Text();
  EXPECT_EQ(Trimmed(rows[0]), "refreshing");
  EXPECT_EQ(Trimmed(rows[1]), "QVT Error code 61 / 22650");
  EXPECT_EQ(Trimmed(rows[3]), "Disk full");
  EXPECT_EQ(console.screen().At(2, 1).attribute, MakeAttribute(2, 0));
}

TEST(ErrorHandlerTest, OutcomeByErrorClassAndCtrlC) {
  struct Case {
    int code;
    const char* keys;
    const char* message;
    HandlerOutcome outcome;
  };
  // Ctrl-C is tried with code 25, which would otherwise resume, so the last case shows that a
  // break takes precedence over the error class.
  const Case cases[] = {
      {25, "\n", "Printer not ready", HandlerOutcome::kResume},
      {27, "\n", "Printer not ready", HandlerOutcome::kResume},
      {70, "\n", "Disk not ready", HandlerOutcome::kEnd},
      {71, "\n", "Disk not ready", HandlerOutcome::kEnd},
      {72, "\n", "Disk failure", HandlerOutcome::kEnd},
      {63, "\n", "Program error", HandlerOutcome::kEnd},
      {25, "{CTRL-C}", "Printer not ready", HandlerOutcome::kBreak},
  };
  for (const Case& c : cases) {
    RaterSharedBlock block = BlockWithWorkColours();
    Console console(MakeScriptBackend(ParseKeyScript(c.keys), ""));
    EXPECT_EQ(RaterErrorHandler(console, block, c.code, 0), c.outcome) << c.code;
    const std::vector<std::string> rows = console.screen().Text();
    EXPECT_EQ(Trimmed(rows[0]), "QVT Error code " + std::to_string(c.code) + " / 0") << c.code;
    EXPECT_EQ(Trimmed(rows[2]), c.message) << c.code;
    // A resumed printer error shows this line too; only Ctrl-C leaves the prompt before it is
    // written.
    EXPECT_EQ(Trimmed(rows[6]), c.outcome == HandlerOutcome::kBreak ? "" : "Please Standby");
  }
}

TEST(ErrorHandlerTest, SingleModuleFormDrawsTheErrorBoxAndEndsOnAPrinterError) {
  RaterSharedBlock block = BlockWithWorkColours();
  block.tablesReadMarker = 2;
  block.titleCursorRow = 6;
  block.titleText = "(07) General Liability";
  Console console(MakeScriptBackend(ParseKeyScript("\n"), ""));
  console.screen().PrintLine("refreshing");
  // The form changes the outcome: code 25 resumes with the default form but ends the pass here.
  EXPECT_EQ(RaterErrorHandler(console, block, 25, 31000, kSingleModuleErrorScreen),
            HandlerOutcome::kEnd);
  const std::vector<std::string> rows = console.screen().Text();
  // "Error Handler" is 13 long: the box from column 28, the title at 34.
  EXPECT_EQ(console.screen().At(1, 28).ch, 0xC9);
  EXPECT_EQ(console.screen().At(2, 34).ch, 'E');
  EXPECT_NE(rows[1].find("Error Handler"), std::string::npos);
  // The text starts on titleCursorRow 6, below the box, with the spacing of the plain screen: rows
  // 5, 7 and 11 here against 0, 2 and 6 there.
  EXPECT_EQ(Trimmed(rows[5]), "QVT Error code 25 / 31000");
  EXPECT_EQ(Trimmed(rows[7]), "Printer not ready");
  EXPECT_EQ(Trimmed(rows[11]), "Please Standby");
  EXPECT_EQ(block.titleText, "(07) General Liability");
  // Before the tables are read it clears in 7/15 as the newer pass does.
  RaterSharedBlock early = BlockWithWorkColours();
  Console earlyConsole(MakeScriptBackend(ParseKeyScript("\n"), ""));
  EXPECT_EQ(RaterErrorHandler(earlyConsole, early, 53, 600, kSingleModuleErrorScreen),
            HandlerOutcome::kEnd);
  EXPECT_EQ(Trimmed(earlyConsole.screen().Text()[0]), "QVT Error code 53 / 600");
}

TEST(ErrorHandlerTest, ScriptThatRunsOutEndsTheWait) {
  RaterSharedBlock block = BlockWithWorkColours();
  Console console(MakeScriptBackend({}, ""));
  // The exception must pass out through the handler, so a script with too few keys fails at once
  // instead of waiting for ever.
  EXPECT_THROW(RaterErrorHandler(console, block, 53, 0), platform::ScriptExhausted);
}

}  // namespace
}  // namespace zq::glrate
