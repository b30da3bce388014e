/*
 * Upper-cases, compares and trims text byte by byte with ASCII rules, whatever the locale. The
 * trims return new strings and treat their second argument as a set of characters, not as a prefix
 * or suffix.
 */
#include "platform/ascii_text.hpp"

namespace zq::platform {

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string TrimRight(std::string_view text, std::string_view what) {
  const std::size_t last = text.find_last_not_of(what);
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string TrimLeft(std::string_view text, std::string_view what) {
  const std::size_t first = text.find_first_not_of(what);
  // A text made up wholly of trimmed characters must be caught here, as substr(npos) would throw
  // std::out_of_range.
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// The end is trimmed first, so a text wholly of `right` characters returns empty before `left` is
// looked at.
std::string Trim(std::string_view text, std::string_view left, std::string_view right) {
  const std::size_t last = text.find_last_not_of(right);
  if (last == std::string_view::npos) return {};
  text = text.substr(0, last + 1);
  const std::size_t first = text.find_first_not_of(left);
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

}  // namespace zq::platform
