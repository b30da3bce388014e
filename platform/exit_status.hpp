// Exit statuses of every program. The values are part of the contract with
// the stand-ins and scripts that start the programs and must not change.
#pragma once

namespace zq::platform {
inline constexpr int kExitNormal = 0;
inline constexpr int kExitErrorHandler = 1;
inline constexpr int kExitScriptRanOut = 3;
}  // namespace zq::platform
