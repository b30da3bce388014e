// The memory-resident utility that an installation may have loaded, reached
// with F10 from any prompt. On DOS it was found through the keyboard
// interrupt vector; here it is a host program named by the environment
// variable ZQ_RESIDENT_UTILITY (started directly, with the console handed
// over), or a routine the program installs. Without either it is absent,
// and F10 does nothing.
#pragma once

#include <functional>

#include "platform/screen.hpp"

namespace zq::platform {

using ResidentUtility = std::function<void(Console&)>;

// Installs the utility in place of the one from the environment; an empty
// function makes it absent.
void InstallResidentUtility(ResidentUtility utility);

// error := 0 when the utility is there, -1 when it is not.
void ProbeResidentUtility(int& error);

// Calls the utility when the probe finds it, else does nothing; returns when
// the utility returns.
void CallResidentUtility(Console& console);

}  // namespace zq::platform
