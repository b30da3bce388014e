// GLRA1: the General Liability re-rating pass, New York build.
#include "glrate/rater_pass.hpp"
#include "platform/terminal_backend.hpp"

int main() {
  zq::platform::InstallTerminalBackend();
  return zq::glrate::RaterMainNY();
}
