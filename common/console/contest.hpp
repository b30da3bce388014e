// CONTEST, the console's trial program: it walks a positioned menu, an
// automatic menu, a number, a text and a message through the screen driver,
// so that the console can be tried in a real terminal before the
// interactive programs exist.
#pragma once

#include "platform/screen.hpp"

namespace zq::common {

// Runs the trial on the console until the user chooses "Exit" or presses
// F1 at the main menu.
void RunConsoleTrial(platform::Console& console);

}  // namespace zq::common
