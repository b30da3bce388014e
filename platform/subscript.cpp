/*
 * Turns an array index outside its inclusive bounds into a DosError whose text gives the array's
 * name and the index, as "A(12)".
 */
#include "platform/subscript.hpp"

#include <string>

#include "platform/dos_error.hpp"

namespace zq::platform {

void CheckSubscript(long long index, long long low, long long high, const char* what) {
  if (index < low || index > high) {
    throw DosError(dos_error::kSubscriptOutOfRange, std::string("Subscript out of range: ") + what +
                                                        "(" + std::to_string(index) + ")");
  }
}

}  // namespace zq::platform
