#include "platform/terminal_backend.hpp"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include "platform/cp437.hpp"

namespace zq::platform {
namespace {

// Set while ncurses owns the terminal; read by the exit and signal paths.
volatile sig_atomic_t gCursesActive = 0;

void RestoreTerminal() {
  if (gCursesActive != 0) {
    gCursesActive = 0;
    endwin();
  }
}

constexpr std::array<int, 7> kFatalSignals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                              SIGABRT, SIGSEGV, SIGBUS};

void OnFatalSignal(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void ArmRestore() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  std::atexit(RestoreTerminal);
  for (int sig : kFatalSignals) {
    struct sigaction action {};
    sigaction(sig, nullptr, &action);
    if (action.sa_handler == SIG_IGN) continue;
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(sig, &action, nullptr);
  }
}

// The adapter's colour numbers (blue 1, green 2, cyan 3, red 4, magenta 5,
// brown 6, grey 7) in the terminal's order.
constexpr std::array<short, 8> kTerminalColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                  COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                  COLOR_YELLOW, COLOR_WHITE};

// True when no key can come any more: the terminal hung up (with the
// hangup signal ignored, as under nohup) or the descriptor is gone. A
// failed read is then final, and retrying it would spin.
bool KeyboardGone() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Code page 437 for the characters typed: the byte whose glyph is the
// Unicode character, when there is one.
bool UnicodeToCp437(wint_t u, char& out) {
  if (u < 0x80) {
    out = static_cast<char>(u);
    return true;
  }
  for (int c = 0x80; c <= 0xFF; ++c) {
    if (Cp437ToUnicode(static_cast<std::uint8_t>(c)) == static_cast<char32_t>(u)) {
      out = static_cast<char>(c);
      return true;
    }
  }
  return false;
}

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend() {
    ArmRestore();
    Start();
    if (has_colors()) {
      start_color();
      brightColours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
      const int foregrounds = brightColours_ ? 16 : 8;
      for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < foregrounds; ++fg) {
          const short terminalFg = static_cast<short>(kTerminalColour[fg & 7] + (fg & 8));
          if (PairNumber(fg, bg) < COLOR_PAIRS) {
            init_pair(static_cast<short>(PairNumber(fg, bg)), terminalFg, kTerminalColour[bg]);
          }
        }
      }
      colours_ = PairNumber(foregrounds - 1, 7) < COLOR_PAIRS;
    }
  }

  ~TerminalBackend() override { RestoreTerminal(); }

  Key ReadKey(const Screen& screen) override {
    Present(screen);
    for (;;) {
      wint_t ch = 0;
      const int kind = wget_wch(stdscr, &ch);
      if (kind == ERR) {
        // An interrupted read is tried again; a lost terminal ends the
        // wait as a keyboard that has run out.
        if (KeyboardGone()) throw ScriptExhausted();
        continue;
      }
      if (kind == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
          shown_ = false;
          Present(screen);
          continue;
        }
        if (const auto key = Decode(static_cast<int>(ch)); key.has_value()) return *key;
        continue;
      }
      switch (ch) {
        case '\r':
        case '\n':
          return Key{KeyCode::kEnter, 0};
        case 27:
          return Key{KeyCode::kEscape, 0};
        case 3:
          return Key{KeyCode::kCtrlC, 0};
        case 0x1C:  // Ctrl and backslash (raw mode: no signal)
          return Key{KeyCode::kBreak, 0};
        case 0x11:
          return Key::Char('\x11');
        case 8:
        case 127:
          return Key{KeyCode::kBackspace, 0};
        case '\t':
          return Key{KeyCode::kTab, 0};
        default:
          break;
      }
      char c = 0;
      if (UnicodeToCp437(ch, c)) return Key::Char(c);
    }
  }

  bool KeyWaiting() override {
    nodelay(stdscr, TRUE);
    wint_t ch = 0;
    const int kind = wget_wch(stdscr, &ch);
    nodelay(stdscr, FALSE);
    if (kind == ERR) return false;
    if (kind == KEY_CODE_YES) {
      ungetch(static_cast<int>(ch));
    } else {
      unget_wch(static_cast<wchar_t>(ch));
    }
    return true;
  }

  void Present(const Screen& screen) override {
    if (gCursesActive == 0) return;
    for (int r = 1; r <= kScreenRows && r <= LINES; ++r) {
      for (int c = 1; c <= kScreenColumns && c <= COLS; ++c) {
        const Cell& cell = screen.At(r, c);
        wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
        if (cell.ch == 0) text[0] = L' ';
        cchar_t out;
        setcchar(&out, text, Attributes(cell.attribute), Pair(cell.attribute), nullptr);
        mvwadd_wch(stdscr, r - 1, c - 1, &out);
      }
    }
    curs_set(screen.CursorVisible() ? 1 : 0);
    wmove(stdscr, screen.CursorRow() - 1, screen.CursorColumn() - 1);
    if (!shown_) clearok(curscr, TRUE);
    shown_ = true;
    wrefresh(stdscr);
  }

  void Finish(const Screen& screen) override {
    Present(screen);
    RestoreTerminal();
  }

  void Suspend() override {
    if (gCursesActive == 0) return;
    def_prog_mode();
    RestoreTerminal();
  }

  void Resume(const Screen& screen) override {
    if (gCursesActive != 0) return;
    reset_prog_mode();
    gCursesActive = 1;
    shown_ = false;
    Present(screen);
  }

 private:
  void Start() {
    gCursesActive = 1;
    raw();  // Ctrl-C comes as a key, so that the program ends its own way
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
  }

  int PairNumber(int fg, int bg) const { return 1 + fg + bg * (brightColours_ ? 16 : 8); }

  short Pair(std::uint8_t attribute) const {
    if (!colours_) return 0;
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    return static_cast<short>(PairNumber(brightColours_ ? fg : fg & 7, bg));
  }

  attr_t Attributes(std::uint8_t attribute) const {
    const TerminalColour colour = MapAttribute(attribute, brightColours_);
    attr_t attrs = A_NORMAL;
    if (colour.bold) attrs |= A_BOLD;
    if (colour.blink) attrs |= A_BLINK;
    if (!colours_ && (attribute & 0x70) != 0) attrs |= A_REVERSE;
    return attrs;
  }

  static std::optional<Key> Decode(int code) {
    for (int f = 1; f <= 10; ++f) {
      if (code == KEY_F(f)) return Key::Function(f);
    }
    switch (code) {
      case KEY_UP:
        return Key{KeyCode::kUp, 0};
      case KEY_DOWN:
        return Key{KeyCode::kDown, 0};
      case KEY_LEFT:
        return Key{KeyCode::kLeft, 0};
      case KEY_RIGHT:
        return Key{KeyCode::kRight, 0};
      case KEY_HOME:
        return Key{KeyCode::kHome, 0};
      case KEY_END:
        return Key{KeyCode::kEnd, 0};
      case KEY_IC:
        return Key{KeyCode::kInsert, 0};
      case KEY_DC:
        return Key{KeyCode::kDelete, 0};
      case KEY_PPAGE:
        return Key{KeyCode::kPageUp, 0};
      case KEY_NPAGE:
        return Key{KeyCode::kPageDown, 0};
      case KEY_BACKSPACE:
        return Key{KeyCode::kBackspace, 0};
      case KEY_ENTER:
        return Key{KeyCode::kEnter, 0};
      default:
        return std::nullopt;
    }
  }

  bool colours_ = false;
  bool brightColours_ = false;
  bool shown_ = false;
};

std::unique_ptr<ConsoleBackend> Make() {
  // A terminal that ncurses does not know (TERM unset or unknown) gets the
  // plain backend rather than an end of the program.
  static bool screenMade = false;
  if (!screenMade) {
    std::setlocale(LC_CTYPE, "");
    // The screen goes to the terminal the keys come from: with the output
    // redirected ("QUOTE.EXE >QUOTE.LOG") it would go into the file, and
    // the office would wait for a key in front of an empty screen.
    FILE* out = stdout;
    if (::isatty(STDOUT_FILENO) == 0) {
      if (const char* tty = ::ttyname(STDIN_FILENO); tty != nullptr) {
        if (FILE* opened = std::fopen(tty, "we"); opened != nullptr) out = opened;
      }
    }
    if (newterm(nullptr, out, stdin) == nullptr) {
      if (out != stdout) std::fclose(out);
      return MakePlainTerminalBackend();
    }
    screenMade = true;
  }
  return std::make_unique<TerminalBackend>();
}

}  // namespace

TerminalColour MapAttribute(std::uint8_t attribute, bool sixteenColours) {
  const int fg = attribute & 0x0F;
  TerminalColour colour;
  colour.foreground = static_cast<short>(kTerminalColour[fg & 7] + (sixteenColours ? fg & 8 : 0));
  colour.background = kTerminalColour[(attribute >> 4) & 0x07];
  colour.bold = !sixteenColours && (fg & 8) != 0;
  colour.blink = (attribute & 0x80) != 0;
  return colour;
}

std::unique_ptr<ConsoleBackend> MakeTerminalBackend() { return Make(); }

void InstallTerminalBackend() { SetTerminalBackendFactory(&Make); }

}  // namespace zq::platform
