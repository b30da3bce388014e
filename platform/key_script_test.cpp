/*
 * Checks ParseKeyScript on one script that mixes plain characters, named keys, the escaped brace,
 * an unknown name kept as its three characters, and a line feed read as Enter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.hpp"

namespace zq::platform {
namespace {

TEST(KeyScriptTest, Notation) {
  const std::vector<Key> keys = ParseKeyScript("a{F1}{F10}{ENTER}{CTRL-C}{{}{X}\n");
  const std::vector<Key> expected = {
      Key::Char('a'),          Key::Function(1),       Key::Function(10), Key{KeyCode::kEnter, 0},
      Key{KeyCode::kCtrlC, 0}, Key::Char('{'),         Key::Char('{'),    Key::Char('X'),
      Key::Char('}'),          Key{KeyCode::kEnter, 0}};
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace zq::platform
