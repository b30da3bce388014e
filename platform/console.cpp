// The program's console: the screen, the keys as typed (function-key
// texts), line input, and the backend chosen from the environment.
#include <unistd.h>

#include <cstdlib>

#include "platform/screen.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

TerminalBackendFactory gTerminalFactory = nullptr;

}  // namespace

// Counts from kF1, so the ten function keys must stay consecutive in KeyCode. The code nine after
// kF1 gives 10; a code outside that range gives 0, which callers take as "no function key".
int Key::FunctionNumber() const {
  const int n = static_cast<int>(code) - static_cast<int>(KeyCode::kF1) + 1;
  return n >= 1 && n <= 10 ? n : 0;
}

// Reaches only backends made afterwards. TheConsole() makes its backend on first use, so the
// factory has to be set before that.
void SetTerminalBackendFactory(TerminalBackendFactory factory) { gTerminalFactory = factory; }

// With ZQ_KEYS unset and a terminal on standard input the backend is interactive. With ZQ_KEYS
// naming a file the keys come from that file. With ZQ_KEYS empty, or unset while input is
// redirected, the script is read from standard input up to its end before the backend exists.
std::unique_ptr<ConsoleBackend> MakeBackendFromEnvironment() {
  const char* keysFile = std::getenv("ZQ_KEYS");
  const char* transcript = std::getenv("ZQ_TRANSCRIPT");
  if (keysFile == nullptr && ::isatty(STDIN_FILENO)) {
    return gTerminalFactory != nullptr ? gTerminalFactory() : MakePlainTerminalBackend();
  }
  std::string script;
  if (keysFile != nullptr && *keysFile != '\0') {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(keysFile);
    script.assign(bytes.begin(), bytes.end());
  } else {
    const std::vector<std::uint8_t> bytes = ReadToEnd(STDIN_FILENO, "standard input");
    script.assign(bytes.begin(), bytes.end());
  }
  return MakeScriptBackend(ParseKeyScript(script), transcript != nullptr ? transcript : "");
}

Console::Console(std::unique_ptr<ConsoleBackend> backend) : backend_(std::move(backend)) {}

// Hands out pending function-key text first, one character a call, and asks for a new key only
// when none is left.
Key Console::ReadTypedKey() {
  if (!typeAhead_.empty()) {
    const char c = typeAhead_.front();
    typeAhead_.erase(typeAhead_.begin());
    // A carriage return in the text becomes the Enter key, so that a function key can complete a
    // line in ReadLine.
    return c == '\r' ? Key{KeyCode::kEnter, 0} : Key::Char(c);
  }
  const Key key = ReadKey();
  // A function key with an empty text is returned as itself.
  if (const int f = key.FunctionNumber(); f > 0 && !keyTexts_[f - 1].empty()) {
    // A function key types its text, as on DOS.
    typeAhead_ = keyTexts_[f - 1];
    // The text is not empty here, so this call takes the type-ahead branch and the recursion goes
    // no deeper.
    return ReadTypedKey();
  }
  return key;
}

// Text left over from a function key counts as waiting even when the backend has no key.
bool Console::KeyWaiting() { return !typeAhead_.empty() || backend_->KeyWaiting(); }

// Collects and echoes characters until Enter, which is not part of the result. Ctrl-C leaves by
// UserBreak and drops what was typed; other keys, such as the arrows, are ignored.
std::string Console::ReadLine() {
  std::string line;
  for (;;) {
    const Key key = ReadTypedKey();
    if (key.code == KeyCode::kEnter) break;
    if (key.code == KeyCode::kCtrlC) throw UserBreak();
    if (key.code == KeyCode::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        // Columns count from 1, so the step back stops there.
        const int col = screen_.CursorColumn() > 1 ? screen_.CursorColumn() - 1 : 1;
        screen_.Put(screen_.CursorRow(), col, ' ', screen_.Attribute());
        screen_.Locate(screen_.CursorRow(), col);
      }
      continue;
    }
    if (key.code == KeyCode::kChar) {
      line += key.ch;
      screen_.Print(std::string(1, key.ch));
    }
  }
  screen_.Print("", true);
  return line;
}

std::string DosKeyString(const Key& key) {
  // Scan codes of the PC keyboard; part of what programs compare against.
  switch (key.code) {
    case KeyCode::kChar:
      return std::string(1, key.ch);
    case KeyCode::kEnter:
      return "\r";
    case KeyCode::kEscape:
      return "\x1B";
    case KeyCode::kBackspace:
      return "\b";
    case KeyCode::kTab:
      return "\t";
    case KeyCode::kCtrlC:
      return "\x03";
    default:
      break;
  }
  // The brace list keeps the leading zero byte; a string built from a C literal would end at it.
  auto extended = [](int scan) { return std::string{'\0', static_cast<char>(scan)}; };
  switch (key.code) {
    case KeyCode::kUp:
      return extended(0x48);
    case KeyCode::kDown:
      return extended(0x50);
    case KeyCode::kLeft:
      return extended(0x4B);
    case KeyCode::kRight:
      return extended(0x4D);
    case KeyCode::kHome:
      return extended(0x47);
    case KeyCode::kEnd:
      return extended(0x4F);
    case KeyCode::kInsert:
      return extended(0x52);
    case KeyCode::kDelete:
      return extended(0x53);
    case KeyCode::kPageUp:
      return extended(0x49);
    case KeyCode::kPageDown:
      return extended(0x51);
    default:
      break;
  }
  const int f = key.FunctionNumber();
  // The scan codes of F1 to F10 are consecutive: F1 gives 0x3B, F10 gives 0x44. A key with no DOS
  // form gives an empty string.
  return f > 0 ? extended(0x3A + f) : std::string();
}

void Console::Finish() {
  if (finished_) return;
  // Set before the call, so the backend is finished at most once, even if it throws.
  finished_ = true;
  backend_->Finish(screen_);
}

// Numbers outside 1 to 10 are ignored. An empty text lets the key through as itself again.
void Console::SetFunctionKeyText(int n, std::string text) {
  if (n >= 1 && n <= 10) keyTexts_[n - 1] = std::move(text);
}

const std::string& Console::FunctionKeyText(int n) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  return n >= 1 && n <= 10 ? keyTexts_[n - 1] : kNone;
}

void Console::ClearFunctionKeyTexts() {
  for (auto& text : keyTexts_) text.clear();
}

// The environment is read on the first call; later changes to ZQ_KEYS or ZQ_TRANSCRIPT do not
// reach this console.
Console& TheConsole() {
  static Console console(MakeBackendFromEnvironment());
  return console;
}

}  // namespace zq::platform
