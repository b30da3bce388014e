/*
 * Fills one parameter record with menus and prompts, ties their answers to local variables, and
 * then goes round: main menu, the chosen prompt, a summary of the answers. The variables live
 * outside the loop, so each answer is the default of the next visit. The driver gets the same
 * record for every prompt, so what it leaves there must be read before the next one is asked.
 */
#include "common/console/contest.hpp"

#include <string>
#include <vector>

#include "common/console/menu.hpp"
#include "common/console/screen_driver.hpp"
#include "common/console/screen_header.hpp"
#include "common/console/screen_output.hpp"
#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"

namespace zq::common {
namespace {

// Slots of the trial's prompt table.
constexpr int kMainMenu = 1;
constexpr int kLineMenu = 2;
constexpr int kFactor = 3;
constexpr int kName = 4;
constexpr int kShown = 5;
constexpr int kDoneHint = 6;
constexpr int kContinueHint = 7;
constexpr int kPrintMenu = 8;
constexpr int kSlots = 9;

// The order counts: the line menu numbers its items by it, and the summary indexes it with the
// zero-based answer. Index 6 is General Liability, item 7 on the screen.
const std::vector<std::string> kLines = {
    "Property", "Time Element",      "Builders' Risk",  "Inland Marine",         "Crime",
    "Glass",    "General Liability", "Commercial Auto", "Workers' Compensation", "Garage"};

}  // namespace

void RunConsoleTrial(platform::Console& console) {
  const ScreenStyle style = ScreenStyle::Standard();
  ScreenDriverParameters p;
  p.colours = style.colourAttributes;
  p.frameCharacters = style.frameCharacters;
  p.headerTitle = "Console Test";
  // The factor's prompt spells these bounds out as (.5 to 2), so the two must change together.
  p.rangeMinimum = 0.5f;
  p.rangeMaximum = 2.0f;
  p.promptTable = PromptTable(kSlots);
  std::int16_t mainChoice = 1;
  std::int16_t lineChoice = 6;  // zero-based: General Liability
  std::int16_t printChoice = 1;
  float factor = 1.25f;
  std::string name = "ACME";
  p.dictionary.SetWord(29, "(cov)");

  // A reference and not a copy, since the driver is handed p and must find the slots set here in
  // it.
  PromptTable& t = p.promptTable;
  // A position is the row times 100 plus the column: 701 is row 7, column 1. The order of the
  // items gives the numbers that the loop below tests, with 5 for Exit.
  InstallMenu(t, kMainMenu,
              MenuRecord::Positioned("\\S \\1Action \\0",
                                     {{701, "Line of Business"},
                                      {901, "Factor"},
                                      {1101, "Name"},
                                      {1301, "Print Option"},
                                      {1501, "Exit"}},
                                     1701));
  t.PT(kMainMenu, PT_ANSWER) = t.ReferVariable(&mainChoice);
  InstallMenu(t, kLineMenu, MenuRecord::Automatic("\\S \\1Line", kLines));
  t.PT(kLineMenu, PT_ANSWER) = t.ReferVariable(&lineChoice);
  // A typed 8 is stored as 7, the index into kLines; the main and print menus store the number as
  // typed.
  t.PT(kLineMenu, PT_TYPE) = PROMPT_CHOICE_ZERO_BASED;
  InstallMenu(t, kPrintMenu,
              MenuRecord::Automatic("\\S \\1Print \\0Option",
                                    {"Print to Screen", "Print to Printer", "Delay Printout"}));
  t.PT(kPrintMenu, PT_ANSWER) = t.ReferVariable(&printChoice);
  t.SetSlot(kFactor, "\\E \\1\\F\\0 (.5 to 2) \\.", &factor, nullptr, 0, nullptr, PROMPT_NUMBER,
            PF_RANGE);
  t.SetSlot(kName, "\\E \\1Name\\0 (up to 8 characters)", &name, nullptr, -8, nullptr, PROMPT_TEXT,
            0);
  t.SetSlot(kShown, "", {}, nullptr, 0, nullptr, PROMPT_MESSAGE, 0);
  t.SetSlot(kDoneHint, "\\0When \\1Done \\0\\J \\1F2\\0", {}, nullptr, 0, nullptr, PROMPT_DISPLAY,
            0);
  t.SetSlot(kContinueHint, "\\0Press \\1Return \\0to continue \\.", {}, nullptr, 0, nullptr,
            PROMPT_DISPLAY, 0);

  // Each key types its text and a Return, so that F1 reaches a prompt as a finished answer the
  // loop can recognise.
  console.SetFunctionKeyText(1, "|1\r");
  console.SetFunctionKeyText(2, "|2\r");
  console.SetFunctionKeyText(3, "|3\r");
  ScreenDriver driver(console);
  platform::Screen& screen = console.screen();
  // Draws the header again before each prompt. It works on p by reference, so the callers find
  // answerText and answerChanged there afterwards.
  const auto ask = [&](int slot) {
    int titleLength = 0;
    ShowScreenHeader(screen, p.frameCharacters, p.headerTitle, titleLength, p.headerRow, p.colours);
    p.promptSlot = static_cast<std::int16_t>(slot);
    driver.Ask(p);
  };

  for (;;) {
    ask(kMainMenu);
    // Tested right after the main menu, before another prompt replaces answerText. F1 in a later
    // prompt therefore leads on to the summary and does not end the trial.
    if (p.answerText == p.keyText1 || mainChoice == 5) break;
    switch (mainChoice) {
      case 1:
        ask(kLineMenu);
        break;
      case 2:
        // Puts "When Done Press F2" behind the prompt's own text.
        p.hintSlot2 = kDoneHint;
        ask(kFactor);
        break;
      case 3:
        ask(kName);
        // Without a change name keeps its value. The trim drops the padding, which would otherwise
        // show in the summary.
        if (p.answerChanged != 0) {
          name = platform::TrimRight(p.answerText);  // cut or padded to eight characters
        }
        break;
      case 4:
        ask(kPrintMenu);
        break;
      default:
        break;
    }
    // What the answers hold now, shown until a key is pressed.
    t.Text(kShown) = "\\0Line \\1" + kLines.at(static_cast<std::size_t>(lineChoice)) +
                     "\\0  \\F \\1" + platform::NumberText(factor) + "\\0  Name \\1" + name +
                     "\\0  Print \\1" + std::to_string(printChoice) + "\\0";
    p.hintSlot1 = kContinueHint;
    ask(kShown);
  }
}

}  // namespace zq::common
