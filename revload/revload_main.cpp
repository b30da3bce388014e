// REVLOAD.EXE: the revision loader. Its command line is empty, "ESD", or
// the work-drive prefix optionally followed by more, whose last two
// characters are the source-drive prefix ("C:", "C: A:").
#include <cstdio>
#include <string>

#include "platform/archive/archive_extractor.hpp"
#include "platform/dos_error.hpp"
#include "platform/exit_status.hpp"
#include "platform/screen.hpp"
#include "platform/terminal_backend.hpp"
#include "revload/revision_loader.hpp"

int main(int argc, char** argv) {
  zq::platform::InstallTerminalBackend();
  zq::platform::InstallArchiveExtractor();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  zq::platform::Console* console = nullptr;
  try {
    console = &zq::platform::TheConsole();
  } catch (const zq::platform::DosError& e) {
    std::fprintf(stderr, "REVLOAD: the keys of ZQ_KEYS cannot be read: %s (error %d)\n", e.what(),
                 e.code());
    return zq::platform::kExitErrorHandler;
  }
  const int status = zq::revload::RunRevisionLoader(*console, commandLine);
  console->Finish();
  return status;
}
