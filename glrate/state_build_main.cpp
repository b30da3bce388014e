// One state and generation build of the General Liability re-rating pass.
// The build's CMake target names its settings table in ZQ_BUILD_SETTINGS,
// so the table is chosen when the program is built, never at run time.
#include "glrate/build_settings.hpp"
#include "glrate/rater_pass.hpp"
#include "platform/terminal_backend.hpp"

#ifndef ZQ_BUILD_SETTINGS
#error "ZQ_BUILD_SETTINGS names the build's settings table"
#endif

int main() {
  zq::platform::InstallTerminalBackend();
  return zq::glrate::RaterMain(zq::glrate::ZQ_BUILD_SETTINGS);
}
