#include "platform/screen.hpp"

#include <gtest/gtest.h>

namespace zq::platform {
namespace {

TEST(ScreenTest, PrintWrapsAndScrolls) {
  Screen screen;
  screen.Locate(25, 79);
  screen.SetColor(14, 1);
  screen.Print("AB");
  EXPECT_EQ(screen.At(24, 79).ch, 'A');
  EXPECT_EQ(screen.At(24, 80).ch, 'B');
  EXPECT_EQ(screen.At(24, 80).attribute, MakeAttribute(14, 1));
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenTest, TextShowsCodePage437) {
  Screen screen;
  screen.Put(1, 1, 0xC9, 7);
  screen.Put(1, 2, 0xCD, 7);
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "\u2554\u2550");
  screen.Put(0, 1, 'X', 7);  // outside: ignored
  screen.Put(1, 81, 'X', 7);
  EXPECT_EQ(screen.Text().size(), 25u);
}

TEST(KeyScriptTest, Notation) {
  const std::vector<Key> keys = ParseKeyScript("a{F1}{F10}{ENTER}{CTRL-C}{{}{X}\n");
  const std::vector<Key> expected = {
      Key::Char('a'),          Key::Function(1),       Key::Function(10), Key{KeyCode::kEnter, 0},
      Key{KeyCode::kCtrlC, 0}, Key::Char('{'),         Key::Char('{'),    Key::Char('X'),
      Key::Char('}'),          Key{KeyCode::kEnter, 0}};
  EXPECT_EQ(keys, expected);
}

TEST(ConsoleTest, ScriptRunsOutAndFunctionKeysTypeTheirText) {
  Console console(MakeScriptBackend(ParseKeyScript("{F1}"), ""));
  console.SetFunctionKeyText(1, "|1\r");
  EXPECT_EQ(console.ReadLine(), "|1");
  EXPECT_THROW(console.ReadLine(), ScriptExhausted);
}

TEST(ConsoleTest, TypedKeysExpandFunctionKeyTexts) {
  Console console(MakeScriptBackend(ParseKeyScript("{F2}{F4}a"), ""));
  console.SetFunctionKeyText(2, "|2\r");
  const std::vector<Key> expected = {Key::Char('|'), Key::Char('2'), Key{KeyCode::kEnter, 0},
                                     Key::Function(4), Key::Char('a')};
  for (const Key& key : expected) {
    EXPECT_TRUE(console.KeyWaiting());
    EXPECT_EQ(console.ReadTypedKey(), key);
  }
  EXPECT_FALSE(console.KeyWaiting());
}

TEST(ConsoleTest, DosKeyStrings) {
  EXPECT_EQ(DosKeyString(Key::Char('x')), "x");
  EXPECT_EQ(DosKeyString(Key{KeyCode::kEnter, 0}), "\r");
  EXPECT_EQ(DosKeyString(Key{KeyCode::kEscape, 0}), "\x1B");
  EXPECT_EQ(DosKeyString(Key::Function(1)), std::string("\0\x3B", 2));
  EXPECT_EQ(DosKeyString(Key::Function(10)), std::string("\0\x44", 2));
  EXPECT_EQ(DosKeyString(Key{KeyCode::kUp, 0}), std::string("\0\x48", 2));
}

}  // namespace
}  // namespace zq::platform
