// Other programs that take the terminal while a program waits: the user's
// command shell (the "|S" answer of the screen driver) and the resident
// utility behind F10. They are started directly, never through a shell
// command line, and the console is taken back and redrawn afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/screen.hpp"

namespace zq::platform {

// Hands the terminal over, runs the host program with its arguments in the
// host directory of the current DOS directory (the process's own when the
// current drive is not mapped), waits for it and takes the terminal back.
// The program's exit status (128 + the signal when a signal ended it), 127
// when it could not be run, -1 when no process could be made.
int RunWithConsoleSuspended(Console& console, const std::string& program,
                            const std::vector<std::string>& arguments);

// The user's command shell: $SHELL, else /bin/sh.
std::string CommandShellProgram();
int RunCommandShell(Console& console);

}  // namespace zq::platform
