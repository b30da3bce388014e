// Little-endian field coding of the record files. Every field goes through
// these helpers a byte at a time: no struct overlays, no host-endian reads.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ascii_text.hpp"

namespace zq::formats {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

inline void EncodeFixed16(std::uint8_t* dst, std::uint16_t value) {
  dst[0] = static_cast<std::uint8_t>(value);
  dst[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void EncodeFixed32(std::uint8_t* dst, std::uint32_t value) {
  dst[0] = static_cast<std::uint8_t>(value);
  dst[1] = static_cast<std::uint8_t>(value >> 8);
  dst[2] = static_cast<std::uint8_t>(value >> 16);
  dst[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint16_t DecodeFixed16(const std::uint8_t* src) {
  return static_cast<std::uint16_t>(src[0] | (src[1] << 8));
}

inline std::uint32_t DecodeFixed32(const std::uint8_t* src) {
  return static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8) |
         (static_cast<std::uint32_t>(src[2]) << 16) | (static_cast<std::uint32_t>(src[3]) << 24);
}

// 16-bit integers of the files are signed (BASIC INTEGER).
inline void EncodeInt16(std::uint8_t* dst, std::int16_t value) {
  EncodeFixed16(dst, static_cast<std::uint16_t>(value));
}
inline std::int16_t DecodeInt16(const std::uint8_t* src) {
  return static_cast<std::int16_t>(DecodeFixed16(src));
}
inline void EncodeInt32(std::uint8_t* dst, std::int32_t value) {
  EncodeFixed32(dst, static_cast<std::uint32_t>(value));
}
inline std::int32_t DecodeInt32(const std::uint8_t* src) {
  return static_cast<std::int32_t>(DecodeFixed32(src));
}

// Reals are IEEE single precision, stored as their bit pattern.
inline void EncodeReal(std::uint8_t* dst, float value) {
  EncodeFixed32(dst, std::bit_cast<std::uint32_t>(value));
}
inline float DecodeReal(const std::uint8_t* src) {
  return std::bit_cast<float>(DecodeFixed32(src));
}

// Text fields: a shorter text is blank-padded, a longer one cut.
inline void EncodeBlankPadded(std::uint8_t* dst, std::size_t width, std::string_view text) {
  const std::size_t n = std::min(width, text.size());
  std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), n, dst);
  std::fill(dst + n, dst + width, static_cast<std::uint8_t>(' '));
}

// The field as stored, blanks kept.
inline std::string DecodeBlankPadded(const std::uint8_t* src, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(src), width);
}

// The field without its trailing blanks.
inline std::string DecodeTrimmed(const std::uint8_t* src, std::size_t width) {
  return platform::TrimRight(std::string_view(reinterpret_cast<const char*>(src), width));
}

// A byte array of N blanks (the system's filler of unused text and bytes).
template <std::size_t N>
constexpr std::array<std::uint8_t, N> BlankBytes() {
  std::array<std::uint8_t, N> bytes{};
  bytes.fill(static_cast<std::uint8_t>(' '));
  return bytes;
}

}  // namespace zq::formats
