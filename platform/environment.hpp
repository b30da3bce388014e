// The process environment as the programs see it: ZQD, ZQU, KELVERR and the
// layer's own ZQ_ variables. One place reads it, so tests can set it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zq::platform {

// The value of a variable, or nothing when it is not set.
std::optional<std::string> FindEnvironment(std::string_view name);
// The value, or an empty text when it is not set (ENVIRON$ had it so).
std::string EnvironmentValue(std::string_view name);
void SetEnvironment(std::string_view name, std::string_view value);
void UnsetEnvironment(std::string_view name);

}  // namespace zq::platform
