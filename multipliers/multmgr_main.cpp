// MULTMGR.EXE, the multiplier program.
#include "multipliers/multmgr.hpp"
#include "platform/terminal_backend.hpp"

int main() {
  zq::platform::InstallTerminalBackend();
  return zq::multipliers::MultMgrMain();
}
