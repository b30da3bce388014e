// QW.EXE and QW_MIN: the menu shell stand-in. Started as the system batch
// file starts it ("QW_MIN BATCH ZQLOAD.QW ZQLOAD"); the arguments name the
// shell's own menu script, which the stand-in does not have, so it only
// runs what the programs hand over in QWH.
#include <iostream>

#include "platform/archive/archive_extractor.hpp"
#include "platform/dos_error.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "standins/menu_shell.hpp"

int main() {
  using namespace zq::platform;
  using namespace zq::standins;
  // The extraction lines name revision archives: they go to the extractor.
  InstallArchiveExtractor();
  // The loader takes a set KELVERR to mean that the shell runs.
  if (!FindEnvironment("KELVERR")) SetEnvironment("KELVERR", KelvErrText(0));
  try {
    return RunShellHandover(ShellHandoverPath());
  } catch (const DosError& e) {
    std::cerr << "QW: " << e.what() << "\n";
    return kExitErrorHandler;
  }
}
