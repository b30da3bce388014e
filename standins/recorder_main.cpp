// INSTALL.EXE and RETURN.EXE: stand-ins of the installer and of the return
// program the loader hands over to. They do nothing of their own but write
// that they ran, with their arguments, to STANDINS.LOG in the work
// directory (ZQD), so that a test or a user sees the hand-over happen.
#include <filesystem>
#include <iostream>
#include <string>

#include "formats/revision_disk.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"

int main(int argc, char** argv) {
  using namespace zq::platform;
  // Started by its DOS path ("C:INSTALL.EXE"): the name is what follows the
  // drive and directories.
  std::string name = argv[0];
  name = name.substr(name.find_last_of(":\\/") + 1);
  std::string line = name + " ran";
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  std::cout << line << "\n";
  try {
    zq::formats::AppendLogLine(HostPath(EnvironmentValue("ZQD") + "STANDINS.LOG"), line);
  } catch (const DosError& e) {
    std::cerr << line << ": " << e.what() << "\n";
    return kExitErrorHandler;
  }
  return kExitNormal;
}
