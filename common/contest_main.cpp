// CONTEST: the console's trial program.
#include <cstdio>

#include "common/contest.hpp"
#include "platform/exit_status.hpp"
#include "platform/screen.hpp"
#include "platform/terminal_backend.hpp"

int main() {
  zq::platform::InstallTerminalBackend();
  zq::platform::Console& console = zq::platform::TheConsole();
  int status = zq::platform::kExitNormal;
  // Both exceptions end the trial early and become exit statuses, so that Finish still runs before
  // the program returns. Another exception type would leave main without reaching it.
  try {
    zq::common::RunConsoleTrial(console);
  } catch (const zq::platform::ScriptExhausted&) {
    status = zq::platform::kExitScriptRanOut;
  } catch (const zq::platform::UserBreak&) {
    status = zq::platform::kExitErrorHandler;
  }
  console.Finish();
  return status;
}
