#include "platform/screen.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/ascii_text.hpp"
#include "platform/cp437.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {

Screen::Screen() { Clear(); }

void Screen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
}

void Screen::NewLine() {
  column_ = 1;
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  // The rows are one block: scrolling moves it up a row at once.
  std::copy(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_[kScreenRows - 1].fill(Cell{' ', attribute_});
}

void Screen::Print(std::string_view text, bool lineEnd) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      NewLine();
      ++i;
      continue;
    }
    if (c == '\r') {
      column_ = 1;
      ++i;
      continue;
    }
    // The characters up to a control character or the end of the row go
    // into the row as one run; filling the last column moves to the next.
    const auto room = static_cast<std::size_t>(kScreenColumns - column_ + 1);
    const std::size_t limit = std::min(room, text.size() - i);
    Cell* const cell = cells_[static_cast<std::size_t>(row_ - 1)].data() + (column_ - 1);
    std::size_t n = 0;
    for (; n < limit; ++n) {
      const char ch = text[i + n];
      if (ch == '\n' || ch == '\r') break;
      cell[n] = Cell{static_cast<std::uint8_t>(ch), attribute_};
    }
    i += n;
    if (n == room) {
      NewLine();
    } else {
      column_ += static_cast<int>(n);
    }
  }
  if (lineEnd) NewLine();
}

void Screen::Put(int row, int column, std::uint8_t ch, std::uint8_t attribute) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return;
  cells_[row - 1][column - 1] = Cell{ch, attribute};
}

void Screen::Clear() {
  for (auto& row : cells_) row.fill(Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
}

void Screen::ClearRows(int fromRow, int toRow) {
  for (int r = std::max(fromRow, 1); r <= std::min(toRow, kScreenRows); ++r) {
    cells_[r - 1].fill(Cell{' ', attribute_});
  }
}

const Cell& Screen::At(int row, int column) const {
  static const Cell kOutside{};
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return kOutside;
  return cells_[row - 1][column - 1];
}

std::string Screen::RowText(int row) const {
  std::string out;
  out.reserve(kScreenColumns);
  for (int c = 1; c <= kScreenColumns; ++c) AppendCp437AsUtf8(out, At(row, c).ch);
  return out;
}

std::vector<std::string> Screen::Text() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) rows.push_back(RowText(r));
  return rows;
}

int Key::FunctionNumber() const {
  const int n = static_cast<int>(code) - static_cast<int>(KeyCode::kF1) + 1;
  return n >= 1 && n <= 10 ? n : 0;
}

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
    if (c == '\r') continue;
    if (c == '\n') {
      keys.push_back(Key{KeyCode::kEnter, 0});
      continue;
    }
    if (c == '{') {
      const std::size_t close = script.find('}', i + 2);
      if (close != std::string_view::npos) {
        const std::string_view name = script.substr(i + 1, close - i - 1);
        if (name == "{" || name == "CTRL-Q") {
          keys.push_back(Key::Char(name == "{" ? '{' : '\x11'));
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

namespace {

class ScriptBackend : public ConsoleBackend {
 public:
  ScriptBackend(std::vector<Key> keys, std::string transcriptPath)
      : keys_(std::move(keys)), transcriptPath_(std::move(transcriptPath)) {}

  Key ReadKey(const Screen& screen) override {
    Snapshot(screen, "wait");
    if (next_ >= keys_.size()) throw ScriptExhausted();
    return keys_[next_++];
  }
  bool KeyWaiting() override { return next_ < keys_.size(); }
  void Present(const Screen&) override {}
  void Finish(const Screen& screen) override { Snapshot(screen, "exit"); }

 private:
  void Snapshot(const Screen& screen, const char* when) {
    if (transcriptPath_.empty()) return;
    std::ofstream out(transcriptPath_, std::ios::app | std::ios::binary);
    out << "--- screen " << ++snapshots_ << " (" << when << ")\n";
    for (const std::string& row : screen.Text()) {
      out << TrimRight(row) << '\n';
    }
  }
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  std::string transcriptPath_;
  int snapshots_ = 0;
};

class PlainTerminalBackend : public ConsoleBackend {
 public:
  Key ReadKey(const Screen& screen) override {
    Present(screen);
    if (pending_.empty()) {
      std::string line;
      if (!std::getline(std::cin, line)) throw ScriptExhausted();
      pending_ = ParseKeyScript(line + "\n");
    }
    const Key key = pending_.front();
    pending_.erase(pending_.begin());
    return key;
  }
  bool KeyWaiting() override { return !pending_.empty(); }
  void Present(const Screen& screen) override {
    const std::vector<std::string> rows = screen.Text();
    if (rows == shown_) return;
    int last = kScreenRows;
    while (last > 0 && rows[last - 1].find_first_not_of(' ') == std::string::npos) --last;
    for (int r = 0; r < last; ++r) {
      std::cout << TrimRight(rows[r]) << '\n';
    }
    std::cout.flush();
    shown_ = rows;
  }
  void Finish(const Screen& screen) override { Present(screen); }

 private:
  std::vector<Key> pending_;
  std::vector<std::string> shown_;
};

TerminalBackendFactory gTerminalFactory = nullptr;

}  // namespace

std::unique_ptr<ConsoleBackend> MakeScriptBackend(std::vector<Key> keys,
                                                  std::string transcriptPath) {
  return std::make_unique<ScriptBackend>(std::move(keys), std::move(transcriptPath));
}

std::unique_ptr<ConsoleBackend> MakePlainTerminalBackend() {
  return std::make_unique<PlainTerminalBackend>();
}

void SetTerminalBackendFactory(TerminalBackendFactory factory) { gTerminalFactory = factory; }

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
    script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  return MakeScriptBackend(ParseKeyScript(script), transcript != nullptr ? transcript : "");
}

Console::Console(std::unique_ptr<ConsoleBackend> backend) : backend_(std::move(backend)) {}

Key Console::ReadTypedKey() {
  if (!typeAhead_.empty()) {
    const char c = typeAhead_.front();
    typeAhead_.erase(typeAhead_.begin());
    return c == '\r' ? Key{KeyCode::kEnter, 0} : Key::Char(c);
  }
  const Key key = ReadKey();
  if (const int f = key.FunctionNumber(); f > 0 && !keyTexts_[f - 1].empty()) {
    // A function key types its text, as on DOS.
    typeAhead_ = keyTexts_[f - 1];
    return ReadTypedKey();
  }
  return key;
}

bool Console::KeyWaiting() { return !typeAhead_.empty() || backend_->KeyWaiting(); }

std::string Console::ReadLine() {
  std::string line;
  for (;;) {
    const Key key = ReadTypedKey();
    if (key.code == KeyCode::kEnter) break;
    if (key.code == KeyCode::kCtrlC) throw UserBreak();
    if (key.code == KeyCode::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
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
  return f > 0 ? extended(0x3A + f) : std::string();
}

void Console::Finish() {
  if (finished_) return;
  finished_ = true;
  backend_->Finish(screen_);
}

void Console::SetFunctionKeyText(int n, std::string text) {
  if (n >= 1 && n <= 10) keyTexts_[n - 1] = std::move(text);
}

const std::string& Console::FunctionKeyText(int n) const {
  static const std::string kNone;
  return n >= 1 && n <= 10 ? keyTexts_[n - 1] : kNone;
}

void Console::ClearFunctionKeyTexts() {
  for (auto& text : keyTexts_) text.clear();
}

Console& TheConsole() {
  static Console console(MakeBackendFromEnvironment());
  return console;
}

}  // namespace zq::platform
