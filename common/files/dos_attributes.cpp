/*
 * Reads a file's DOS attribute byte from its extended attribute, giving -1 when the text is
 * absent, has no hex digits after "0x" or exceeds 0xFF.
 */
#include "common/files/dos_attributes.hpp"

#include <sys/xattr.h>

#include <cstdlib>

namespace zq::common {

int StoredAttributes(const std::filesystem::path& path) {
  char value[32] = {};
  const ssize_t n = ::getxattr(path.c_str(), kDosAttributeName, value, sizeof value - 1);
  if (n < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return -1;
  // getxattr adds no ending zero byte, and strtol needs one; n is at most 31 here.
  value[n] = '\0';
  char* end = nullptr;
  const long parsed = std::strtol(value + 2, &end, 16);
  if (end == value + 2 || parsed < 0 || parsed > 0xFF) return -1;
  return static_cast<int>(parsed);
}

}  // namespace zq::common
