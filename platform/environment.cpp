/*
 * Wraps the C environment calls and returns copies, so a result stays valid when the variable
 * changes later.
 */
#include "platform/environment.hpp"

#include <cstdlib>

namespace zq::platform {

std::optional<std::string> FindEnvironment(std::string_view name) {
  // getenv needs a terminated string, which a string_view does not promise; the setters below copy
  // for the same reason.
  const std::string key(name);
  if (const char* value = std::getenv(key.c_str()); value != nullptr) return std::string(value);
  return std::nullopt;
}

std::string EnvironmentValue(std::string_view name) {
  return FindEnvironment(name).value_or(std::string());
}

void SetEnvironment(std::string_view name, std::string_view value) {
  ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

void UnsetEnvironment(std::string_view name) { ::unsetenv(std::string(name).c_str()); }

}  // namespace zq::platform
