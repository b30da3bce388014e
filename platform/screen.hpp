// The 80 x 25 colour text screen the programs draw on, and the keyboard.
// Programs draw on an in-memory grid of cells; a backend shows it (a
// terminal, or a transcript for scripted runs) and supplies the keys.
// The grid is in screen.cpp, the console in console.cpp, the key notation
// in key_script.cpp, and each backend in a file of its own
// (script_backend.cpp, plain_terminal_backend.cpp, terminal_backend.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zq::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// A text attribute as the colour adapter has it: foreground in bits 0-3,
// background in bits 4-6, blink in bit 7.
inline constexpr std::uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                   ((foreground & 0x10) << 3));
}

struct Cell {
  std::uint8_t ch = ' ';       // code page 437
  std::uint8_t attribute = 7;  // light grey on black
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  // Rows and columns count from 1, as LOCATE had them.
  void Locate(int row, int column);
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }

  void SetColor(int foreground, int background) {
    attribute_ = MakeAttribute(foreground, background);
  }
  void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  std::uint8_t Attribute() const { return attribute_; }

  // PRINT: writes the text at the cursor, wrapping at column 80 and
  // scrolling at the bottom; a line end moves to column 1 of the next row.
  void Print(std::string_view text, bool lineEnd = false);
  void PrintLine(std::string_view text) { Print(text, true); }
  // Puts one cell without moving the cursor; outside the screen is ignored.
  void Put(int row, int column, std::uint8_t ch, std::uint8_t attribute);
  void Clear();
  // Clears from the row to the bottom with the current attribute.
  void ClearRows(int fromRow, int toRow);

  const Cell& At(int row, int column) const;
  // The 25 rows as UTF-8 text, each 80 characters wide.
  std::vector<std::string> Text() const;
  std::string RowText(int row) const;
  // The same appended to `out`.
  void AppendRowText(std::string& out, int row) const;

  // The function-key line of the DOS screen (KEY ON / KEY OFF).
  void SetKeyLineVisible(bool visible) { keyLine_ = visible; }
  bool KeyLineVisible() const { return keyLine_; }

 private:
  void NewLine();
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attribute_ = 7;
  bool cursorVisible_ = true;
  bool keyLine_ = false;
};

enum class KeyCode {
  kChar,
  kEnter,
  kEscape,
  kBackspace,
  kTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPageUp,
  kPageDown,
  kCtrlC,
  // The loader's three-key break (right Shift + Ctrl + Alt on the PC): Ctrl and
  // backslash on a terminal, {BREAK} in a script.
  kBreak,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
};

struct Key {
  KeyCode code = KeyCode::kChar;
  char ch = 0;
  bool operator==(const Key&) const = default;
  static Key Char(char c) { return Key{KeyCode::kChar, c}; }
  static Key Function(int n) {
    return Key{static_cast<KeyCode>(static_cast<int>(KeyCode::kF1) + n - 1), 0};
  }
  // 1-10 for F1-F10, else 0.
  int FunctionNumber() const;
};

// Parses the key notation of scripts: plain characters, "{F1}" to "{F10}",
// "{ENTER}", "{ESC}", "{BS}", "{TAB}", "{UP}", "{DOWN}", "{LEFT}", "{RIGHT}",
// "{HOME}", "{END}", "{INS}", "{DEL}", "{PGUP}", "{PGDN}", "{CTRL-C}",
// "{CTRL-Q}" (character 11h), "{BREAK}" and "{{}" for a brace; a line end in
// the script is Return.
std::vector<Key> ParseKeyScript(std::string_view script);

// Raised when a scripted run asks for a key after the script has ended.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("key script ran out") {}
};

// Raised when the user breaks the program with Ctrl-C.
class UserBreak : public std::runtime_error {
 public:
  UserBreak() : std::runtime_error("break") {}
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the screen and waits for one key.
  virtual Key ReadKey(const Screen& screen) = 0;
  // True when a key is waiting (INKEY$ without waiting).
  virtual bool KeyWaiting() = 0;
  // Shows the screen without waiting.
  virtual void Present(const Screen& screen) = 0;
  // The program ends: restore the terminal, write the last transcript.
  virtual void Finish(const Screen& screen) = 0;
  // Another program takes the terminal for a while (the command shell, the
  // resident utility); Resume takes it back and shows the screen again.
  virtual void Suspend() {}
  virtual void Resume(const Screen& screen) { Present(screen); }
};

// Keys from a script; a transcript of the screen after each wait and at exit.
std::unique_ptr<ConsoleBackend> MakeScriptBackend(std::vector<Key> keys,
                                                  std::string transcriptPath);
// Plain terminal output: the screen's rows printed at each wait and at the
// end, keys read line by line from standard input.
std::unique_ptr<ConsoleBackend> MakePlainTerminalBackend();

// The program's screen and keyboard.
class Console {
 public:
  Console(std::unique_ptr<ConsoleBackend> backend);
  Screen& screen() { return screen_; }
  ConsoleBackend& backend() { return *backend_; }

  Key ReadKey() { return backend_->ReadKey(screen_); }
  // The next key as typed: a function key with an assigned text gives the
  // characters of its text one by one, a carriage return as Return; keys
  // without a text come as they are.
  Key ReadTypedKey();
  // True when a typed key is waiting.
  bool KeyWaiting();
  // LINE INPUT from the keyboard: characters echoed at the cursor up to Return.
  std::string ReadLine();
  void Present() { backend_->Present(screen_); }
  void Finish();

  // The texts that function keys F1 to F10 type (KEY n, text).
  void SetFunctionKeyText(int n, std::string text);
  const std::string& FunctionKeyText(int n) const;
  void ClearFunctionKeyTexts();

  void SetBackend(std::unique_ptr<ConsoleBackend> backend) { backend_ = std::move(backend); }

 private:
  Screen screen_;
  std::unique_ptr<ConsoleBackend> backend_;
  std::array<std::string, 10> keyTexts_{};
  std::string typeAhead_;
  bool finished_ = false;
};

// The key as the DOS keyboard returned it (INKEY$): one character for
// characters, Return (13), Escape (27), Backspace (8), Tab (9) and Ctrl-C
// (3); a zero character and the scan code for the extended keys.
std::string DosKeyString(const Key& key);

// The backend chosen from the environment: the script backend when
// standard input is not a terminal (keys from ZQ_KEYS or standard input,
// the transcript to ZQ_TRANSCRIPT), else the terminal backend.
using TerminalBackendFactory = std::unique_ptr<ConsoleBackend> (*)();
// The console library installs its full-screen terminal backend here.
void SetTerminalBackendFactory(TerminalBackendFactory factory);
std::unique_ptr<ConsoleBackend> MakeBackendFromEnvironment();

// The process's console, made on first use.
Console& TheConsole();

}  // namespace zq::platform
