/*
 * Holds one utility for the whole process, chosen on first use from the environment unless a
 * program installs its own; probing and calling both go through TheUtility.
 */
#include "platform/resident_utility.hpp"

#include <cstdlib>
#include <string>

#include "platform/command_shell.hpp"

namespace zq::platform {
namespace {

struct Installed {
  bool chosen = false;
  ResidentUtility utility;
};

Installed& TheUtility() {
  static Installed installed;
  if (!installed.chosen) {
    installed.chosen = true;
    const char* program = std::getenv("ZQ_RESIDENT_UTILITY");
    if (program != nullptr && *program != '\0') {
      // The path is copied into the routine, as later changes to the environment may invalidate
      // the pointer from getenv.
      installed.utility = [path = std::string(program)](Console& console) {
        RunWithConsoleSuspended(console, path, {});
      };
    }
  }
  return installed;
}

}  // namespace

void InstallResidentUtility(ResidentUtility utility) {
  // Fetching it first marks the choice as made, so the environment cannot replace this utility
  // later.
  Installed& installed = TheUtility();
  installed.utility = std::move(utility);
}

void ProbeResidentUtility(int& error) { error = TheUtility().utility ? 0 : -1; }

void CallResidentUtility(Console& console) {
  int error = 0;
  ProbeResidentUtility(error);
  if (error == 0) TheUtility().utility(console);
}

}  // namespace zq::platform
