#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.hpp"

namespace zq::platform {
namespace {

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
