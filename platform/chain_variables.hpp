// The environment variables that carry a chain's hand-over. Apart from the
// chain itself so that the program runner, which clears them for the
// programs it starts, needs nothing else of the chain.
#pragma once

#include <string_view>

namespace zq::platform {

inline constexpr std::string_view kSharedBlockVariable = "ZQ_SHARED_BLOCK_FD";
inline constexpr std::string_view kOpenFilesVariable = "ZQ_OPEN_FILES";

}  // namespace zq::platform
