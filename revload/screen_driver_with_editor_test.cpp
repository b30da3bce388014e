/*
 * Checks the loader's field editor, its screen driver, the caseless text search and the directory
 * removal. The editor cases feed a key script to a console, let FieldEditor run until it answers
 * or throws, and compare the answer, the field's row or the cursor. The driver case goes through
 * Ask twice on one script, so the second question reads the keys the first one left. Search and
 * removal are called directly, the removal on scratch drives that last as long as the test.
 */
#include "revload/screen_driver_with_editor.hpp"

#include <gtest/gtest.h>

#include "common/console/prompt_table.hpp"
#include "common/files/test_drives.hpp"
#include "revload/directory_text.hpp"

namespace zq::revload {
namespace {

using platform::Console;

// What one editor run leaves behind. The row starts at screen column 1, so the field's text stands
// behind four other places in it.
struct Edit {
  std::string answer;
  std::string row;  // the field's row as shown
  int cursorColumn = 0;
};

// Runs one editor call on a console of its own, with the field at row 10, column 5. The script
// must hold a key that ends the call: when the keys run out, ScriptExhausted is thrown and no Edit
// comes back.
Edit RunEditor(const std::string& keys, std::string text, int width,
               EditorMode mode = EditorMode::kField, bool hint2 = false) {
  Console console(platform::MakeScriptBackend(platform::ParseKeyScript(keys), ""));
  // Both key texts end in a carriage return, yet the answers expected below are "|1" and "|2"
  // without it.
  console.SetFunctionKeyText(1, "|1\r");
  console.SetFunctionKeyText(2, "|2\r");
  FieldEditorCall call;
  call.fieldText = std::move(text);
  call.row = 10;
  call.column = 5;
  call.width = width;
  call.hintSlot2 = hint2;
  call.mode = mode;
  Edit e;
  e.answer = FieldEditor(console, call);
  e.row = console.screen().RowText(10);
  while (!e.row.empty() && e.row.back() == ' ') e.row.pop_back();
  e.cursorColumn = console.screen().CursorColumn();
  return e;
}

TEST(FieldEditorTest, OverwriteInsertAndTheRightEdge) {
  struct Case {
    std::string keys;
    std::string text;
    int width;
    std::string answer;
  };
  // In insert mode at a full field the last place gives way: "123456" in width 5 fills 12345, then
  // 6 pushes the 5 out. Tab moves eight places, from P = 1 to P = 9, so Q replaces the I. A
  // function key's answer takes the place of what was typed, so "AB{F1}" gives "|1" and not "AB".
  const std::vector<Case> cases = {
      {"XY{ENTER}", "ABCDE", 5, "XYCDE"},             // overwrite from the left
      {"{RIGHT}{INS}X{ENTER}", "ABCDE", 5, "AXBCD"},  // insert at P = 2, E falls off
      {"{RIGHT}{INS}XY{ENTER}", "ABCDE", 5, "AXYBC"},
      {"123456789{ENTER}", "", 5, "12349"},  // the last place is overwritten
      {"{INS}123456{ENTER}", "", 5, "12346"},
      {"{END}Z{ENTER}", "AB", 5, "ABZ"},       // End: behind the text
      {"{END}Z{ENTER}", "ABCDE", 5, "ABCDZ"},  // a full field: End stays inside it
      {"{BS}{ENTER}", "ABC", 5, "ABC"},        // Backspace at P = 1 does nothing
      {"{RIGHT}{RIGHT}{BS}{ENTER}", "ABC", 5, "AC"},
      {"{DEL}{ENTER}", "ABC", 5, "BC"},
      {"{CTRL-Q}{ENTER}", "ABC", 5, ""},             // clear field
      {"{CTRL-Q}{CTRL-Q}{ENTER}", "ABC", 5, "ABC"},  // and back
      {"{HOME}{TAB}Q{ENTER}", "ABCDEFGHIJKL", 12, "ABCDEFGHQJKL"},
      {"X{UP}", "ABC", 5, "|1"},  // Up answers as F1
      {"X{DOWN}", "ABC", 5, "XBC"},
      {"AB{F1}", "", 5, "|1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " on " + c.text);
    const Edit e = RunEditor(c.keys, c.text, c.width);
    EXPECT_EQ(e.answer, c.answer);
    EXPECT_LE(e.answer.size(), static_cast<std::size_t>(c.width));
  }
}

TEST(FieldEditorTest, TheCursorStaysOnTheLastPlace) {
  Console console(platform::MakeScriptBackend(platform::ParseKeyScript("ABCDEFG"), ""));
  FieldEditorCall call{"", 10, 5, 5, false, false, EditorMode::kField};
  // No key in the script ends the call, so the throw is the expected way out. The screen stays as
  // the seventh character left it and can be examined.
  EXPECT_THROW(FieldEditor(console, call), platform::ScriptExhausted);
  // Column 5 is index 4 of the row. Six characters are compared for a field of five, so that a
  // character written behind the right edge would show.
  EXPECT_EQ(console.screen().RowText(10).substr(4, 6), "ABCDG ");
  EXPECT_EQ(console.screen().CursorColumn(), 9);  // column 5 + place 5 - 1
}

TEST(FieldEditorTest, FunctionKeysAnswerOnlyWithTheirHint) {
  // F2 without a hint slot 2: the bar is blanked, its carriage return
  // dropped, and editing goes on.
  Edit e = RunEditor("A{F2}B{ENTER}", "", 5, EditorMode::kField, false);
  EXPECT_EQ(e.answer, "A B");
  e = RunEditor("A{F2}", "", 5, EditorMode::kField, true);
  EXPECT_EQ(e.answer, "|2");
  // One key: the first character ends it; F1 is "|1".
  EXPECT_EQ(RunEditor("7", "", 2, EditorMode::kOneKey).answer, "7");
  // One-key mode still gives both characters of a function-key text, while Enter gives an empty
  // answer.
  EXPECT_EQ(RunEditor("{F1}", "", 2, EditorMode::kOneKey).answer, "|1");
  EXPECT_EQ(RunEditor("{ENTER}", "", 2, EditorMode::kOneKey).answer, "");
}

TEST(FieldEditorTest, TheThreeKeyBreakEndsTheProgram) {
  EXPECT_THROW(RunEditor("AB{BREAK}", "", 5), ControlBreak);
  const auto keys = platform::ParseKeyScript("{BREAK}{CTRL-Q}");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].code, platform::KeyCode::kBreak);
  // Ctrl-Q arrives as an ordinary character, 17 for the 17th letter, whereas the break has a key
  // code of its own.
  EXPECT_EQ(keys[1], platform::Key::Char('\x11'));
}

TEST(ScreenDriverWithEditorTest, ATextAnswerIsUnchangedOnlyWhenEmpty) {
  Console console(platform::MakeScriptBackend(platform::ParseKeyScript("{ENTER}X{ENTER}"), ""));
  common::ScreenDriverParameters p;
  p.promptTable = common::PromptTable(3);
  std::string name = "ACME";
  p.promptTable.SetSlot(1, "Name", &name, nullptr, -8, nullptr, common::PROMPT_TEXT, 0);
  p.promptSlot = 1;
  ScreenDriverWithEditor driver(console);
  driver.Ask(p);  // Return on the shown default
  // The width of 8 pads the four letters of ACME with four blanks. Return hands back the shown
  // default as a non-empty answer, so TextUnchanged is false and the answer counts as changed.
  EXPECT_EQ(p.answerText, "ACME    ");
  EXPECT_EQ(p.answerChanged, -1);
  driver.Ask(p);
  EXPECT_EQ(p.answerText, "XCME    ");
}

TEST(TextSearchTest, FindsWithoutRegardToCase) {
  struct Case {
    std::string text;
    std::string search;
    int position;
  };
  for (const Case& c : std::vector<Case>{{"files=30", "FILES", 1},
                                         {"SET FILES=20", "FILES", 5},
                                         {"FILESX", "FILES", 1},
                                         {"DEVICE=C:\\FILESYS.SYS", "files", 11},
                                         {"FILE", "FILES", 0},
                                         {"", "FILES", 0},
                                         {"ABC", "", 1},
                                         {"BUFFERS=20", "FILES", 0}}) {
    // No case expects -1, so a search that failed to set the position would be noticed. Positions
    // count from 1, 0 means not found, and an empty search text is found at 1.
    int position = -1;
    FindTextNoCase(position, c.text, c.search);
    EXPECT_EQ(position, c.position) << c.text;
  }
}

TEST(RemoveDirectoryTest, StatusesAsDosGaveThem) {
  common::testing::ScratchDrives drives;
  std::filesystem::create_directories(drives.C() / "OLD");
  std::filesystem::create_directories(drives.C() / "FULL");
  common::testing::ScratchDrives::Write(drives.C() / "FULL" / "A.DAT", "a");
  // The blank at the end is part of the call: it marks where the path stops and is turned into a
  // zero byte.
  std::string path = "C:\\OLD ";
  int status = -1;
  RemoveDirectory(status, path);
  EXPECT_EQ(status, remove_directory_status::kRemoved);
  // The length is given because a string built from the bare literal would stop at the zero byte.
  // Six characters of path and the zero make 7.
  EXPECT_EQ(path, std::string("C:\\OLD\0", 7));
  EXPECT_FALSE(std::filesystem::exists(drives.C() / "OLD"));
  path = "C:\\FULL ";
  RemoveDirectory(status, path);
  EXPECT_EQ(status, remove_directory_status::kOtherError);
  path = "C:\\NONE ";
  RemoveDirectory(status, path);
  EXPECT_EQ(status, remove_directory_status::kPathNotFound);
  path = "C:\\FULL";
  RemoveDirectory(status, path);
  EXPECT_EQ(status, remove_directory_status::kNoBlank);
  // With its file gone the directory is empty, so being the current directory is the one thing
  // left that can make the removal fail.
  std::filesystem::remove(drives.C() / "FULL" / "A.DAT");
  platform::Drives().ChangeDirectory("C:\\FULL");
  path = "C:\\FULL ";
  RemoveDirectory(status, path);
  EXPECT_EQ(status, remove_directory_status::kOtherError);  // the current directory
}

}  // namespace
}  // namespace zq::revload
