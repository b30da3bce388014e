// CONTEST: the console's trial program.
#include <cstdio>

#include "common/console/contest.hpp"
#include "platform/dos_error.hpp"
#include "platform/exit_status.hpp"
#include "platform/screen.hpp"
#include "platform/terminal_backend.hpp"

int main() {
  zq::platform::InstallTerminalBackend();
  // A pointer, because the console is made inside the try block and used after it.
  zq::platform::Console* consoleMade = nullptr;
  try {
    consoleMade = &zq::platform::TheConsole();
  } catch (const zq::platform::DosError& e) {
    std::fprintf(stderr, "CONTEST: the keys of ZQ_KEYS cannot be read: %s (error %d)\n", e.what(),
                 e.code());
    return zq::platform::kExitErrorHandler;
  }
  zq::platform::Console& console = *consoleMade;
  int status = zq::platform::kExitNormal;
  try {
    zq::common::RunConsoleTrial(console);
  } catch (const zq::platform::ScriptExhausted&) {
    status = zq::platform::kExitScriptRanOut;
  } catch (const zq::platform::UserBreak&) {
    status = zq::platform::kExitErrorHandler;
  }
  // Reached after a script that ran out and after a user's break too, so the terminal is given
  // back in those cases as well; the status was settled before.
  console.Finish();
  return status;
}
