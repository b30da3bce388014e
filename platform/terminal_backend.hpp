// The full-screen terminal backend: the 80 x 25 screen drawn through
// ncurses, code page 437 shown as Unicode, the colour attributes mapped to
// terminal colours, and the keys decoded. The terminal is restored on every
// exit: a normal end, exit() from an error handler, an uncaught exception
// and the usual terminating signals.
#pragma once

#include <memory>

#include "platform/screen.hpp"

namespace zq::platform {

std::unique_ptr<ConsoleBackend> MakeTerminalBackend();

// Makes the terminal backend the one TheConsole() takes when standard input
// is a terminal. Programs call it first thing in main.
void InstallTerminalBackend();

}  // namespace zq::platform
