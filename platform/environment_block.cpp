/*
 * Looks a name up in a list of NAME=value strings, given by the caller or taken from the process,
 * and copies the value into a string of fixed size.
 */
#include "platform/environment_block.hpp"

#include <vector>

extern char** environ;

namespace zq::platform {

// The size of value on entry is the room available and is never changed. With room for 8, "A= XY"
// stores "XY" and a zero byte and returns 2; -1 means not found or no room.
std::int16_t GetEnvironmentValue(std::span<const std::string_view> environment,
                                 std::string_view name, std::string& value) {
  for (const std::string_view entry : environment) {
    // The length test comes first so that the index of "=" stays inside the entry.
    if (entry.size() <= name.size() || entry.substr(0, name.size()) != name ||
        entry[name.size()] != '=') {
      continue;
    }
    std::size_t start = name.size() + 1;
    while (start < entry.size() && entry[start] == ' ') ++start;
    const std::string_view found = entry.substr(start);
    const std::size_t capacity = value.size();
    if (capacity == 0) return -1;
    const std::size_t copied = found.size() < capacity ? found.size() : capacity;
    value.replace(0, copied, found.substr(0, copied));
    if (copied < capacity) {
      // The value's own end, as the block holds it.
      value[copied] = '\0';
      return static_cast<std::int16_t>(copied);
    }
    return static_cast<std::int16_t>(capacity - 1);
  }
  return -1;
}

std::int16_t GetEnvironmentValue(std::string_view name, std::string& value) {
  std::vector<std::string_view> strings;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    // The views point into the process environment and serve only for this call.
    strings.emplace_back(*entry);
  }
  return GetEnvironmentValue(strings, name, value);
}

}  // namespace zq::platform
