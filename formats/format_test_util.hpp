// Helpers of the format tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/coding.hpp"
#include "formats/policy_record.hpp"
#include "platform/dos_error.hpp"

namespace zq::formats::testing {

// A record whose every byte is set and differs from its neighbours, so that a
// codec that drops, moves or blanks any byte shows it on the round trip.
inline std::vector<std::uint8_t> PatternRecord(std::size_t size, std::uint8_t seed = 0x41) {
  std::vector<std::uint8_t> r(size);
  for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(seed + i * 37 + (i >> 8));
  return r;
}

template <std::size_t N>
std::vector<std::uint8_t> ToVector(const std::array<std::uint8_t, N>& a) {
  return std::vector<std::uint8_t>(a.begin(), a.end());
}

inline std::string At(const std::vector<std::uint8_t>& r, std::size_t offset, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(r.data() + offset), n);
}

// Policy record fields read at 1-based byte positions, as the layouts are written.
inline std::int16_t IntAt(const PolicyRecordBuffer& r, std::size_t position) {
  return DecodeInt16(r.data() + position - 1);
}
inline float RealAt(const PolicyRecordBuffer& r, std::size_t position) {
  return DecodeReal(r.data() + position - 1);
}
inline std::string TextAt(const PolicyRecordBuffer& r, std::size_t position, std::size_t width) {
  return DecodeBlankPadded(r.data() + position - 1, width);
}

// Runs f and expects a DosError with the code.
template <typename F>
void ExpectDosError(int code, F&& f) {
  try {
    f();
    ADD_FAILURE() << "expected DosError " << code;
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code(), code) << e.what();
  }
}

// Lengths around a record size that a decoder must refuse.
inline std::vector<std::size_t> WrongLengths(std::size_t size) {
  return {0, 1, size - 1, size + 1};
}

}  // namespace zq::formats::testing
