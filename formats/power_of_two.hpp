// Power-of-two integers of the record files: a small number n (a status, a
// code) is stored as the 16-bit value 2 to the n and read back as the bit
// number of the stored value.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/dos_error.hpp"

namespace zq::formats {

// 1 / ln 2 as the runtime held it in single precision (bit pattern 3FB8AA3B).
inline constexpr float kInverseLn2 = std::bit_cast<float>(std::uint32_t{0x3FB8AA3B});

// The largest n whose power fits the signed 16-bit field.
inline constexpr int kLargestStoredBitNumber = 14;

// 2 to the n for n = 0 to 14. A number the field cannot carry (15 and above
// overflow it; a negative n would read back as 0) is error 6 rather than a
// value that reads back as something else.
inline std::int16_t PowerOfTwo(int n) {
  if (n < 0 || n > kLargestStoredBitNumber) {
    throw platform::DosError(
        platform::dos_error::kOverflow,
        "Overflow: " + std::to_string(n) + " cannot be stored as a power of two");
  }
  return static_cast<std::int16_t>(1 << n);
}

// INT(LOG(v) x 1.442695 + 0.5) in single precision, 0 for v of 0 or below:
// n for a stored 2 to the n, the nearest whole base-2 logarithm otherwise.
inline std::int16_t BitNumber(std::int16_t v) {
  if (v <= 0) return 0;
  const float logarithm = std::log(static_cast<float>(v));
  const float scaled = logarithm * kInverseLn2;
  const float biased = scaled + 0.5f;
  return static_cast<std::int16_t>(std::floor(biased));
}

// A stored word that PowerOfTwo could have written (0 is also accepted: it
// reads back as 0).
inline bool IsStoredPowerOfTwo(std::int16_t v) {
  return v == 0 || (v > 0 && std::has_single_bit(static_cast<std::uint16_t>(v)));
}

}  // namespace zq::formats
