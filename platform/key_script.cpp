// The key notation of scripted runs (ZQ_KEYS, keys piped to a program).
#include <string_view>
#include <vector>

#include "platform/screen.hpp"

namespace zq::platform {

// Reads the script from left to right, one key for a character or for a name in braces. Names
// match exactly, upper case included. An unknown name is no error: its characters become keys one
// by one, so {X} gives three keys.
std::vector<Key> ParseKeyScript(std::string_view script) {
  struct Named {
    std::string_view name;
    KeyCode code;
  };
  static constexpr Named kNames[] = {
      {"ENTER", KeyCode::kEnter}, {"ESC", KeyCode::kEscape},    {"BS", KeyCode::kBackspace},
      {"TAB", KeyCode::kTab},     {"UP", KeyCode::kUp},         {"DOWN", KeyCode::kDown},
      {"LEFT", KeyCode::kLeft},   {"RIGHT", KeyCode::kRight},   {"HOME", KeyCode::kHome},
      {"END", KeyCode::kEnd},     {"INS", KeyCode::kInsert},    {"DEL", KeyCode::kDelete},
      {"PGUP", KeyCode::kPageUp}, {"PGDN", KeyCode::kPageDown}, {"CTRL-C", KeyCode::kCtrlC},
      {"BREAK", KeyCode::kBreak}, {"F10", KeyCode::kF10},       {"F1", KeyCode::kF1},
      {"F2", KeyCode::kF2},       {"F3", KeyCode::kF3},         {"F4", KeyCode::kF4},
      {"F5", KeyCode::kF5},       {"F6", KeyCode::kF6},         {"F7", KeyCode::kF7},
      {"F8", KeyCode::kF8},       {"F9", KeyCode::kF9},
  };
  std::vector<Key> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    // Only the line feed makes an Enter, so a line ended by CR LF gives one key, not two.
    if (c == '\r') continue;
    if (c == '\n') {
      keys.push_back(Key{KeyCode::kEnter, 0});
      continue;
    }
    if (c == '{') {
      // Starting at i + 2 lets the brace itself be a name: for {}} or {{} at i = 0 the close is
      // found at 2, and the name is the one character at 1.
      const std::size_t close = script.find('}', i + 2);
      if (close != std::string_view::npos) {
        const std::string_view name = script.substr(i + 1, close - i - 1);
        if (name == "{" || name == "CTRL-Q") {
          keys.push_back(Key::Char(name == "{" ? '{' : '\x11'));
          // Stays on the closing brace; the loop's own step moves past it.
          i = close;
          continue;
        }
        bool found = false;
        for (const Named& n : kNames) {
          if (n.name == name) {
            keys.push_back(Key{n.code, 0});
            found = true;
            break;
          }
        }
        if (found) {
          i = close;
          continue;
        }
      }
    }
    keys.push_back(Key::Char(c));
  }
  return keys;
}

}  // namespace zq::platform
