// The full-screen terminal backend: the 80 x 25 screen drawn through
// ncurses, code page 437 shown as Unicode, the colour attributes mapped to
// terminal colours, and the keys decoded. The terminal is restored on every
// exit: a normal end, exit() from an error handler, an uncaught exception
// and the usual terminating signals.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/screen.hpp"

namespace zq::platform {

// What a screen attribute is shown as: terminal colour numbers (0 black,
// 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, + 8 bright)
// and the bold and blink marks. On a terminal with 16 colours the bright
// foregrounds are colours of their own, on one with 8 they are bold.
struct TerminalColour {
  short foreground = 7;
  short background = 0;
  bool bold = false;
  bool blink = false;
  bool operator==(const TerminalColour&) const = default;
};
TerminalColour MapAttribute(std::uint8_t attribute, bool sixteenColours);

std::unique_ptr<ConsoleBackend> MakeTerminalBackend();

// Makes the terminal backend the one TheConsole() takes when standard input
// is a terminal. Programs call it first thing in main.
void InstallTerminalBackend();

}  // namespace zq::platform
