// The release stamp a build appends behind each program file: 15 bytes that
// name the release's generation and date.
//
//   byte 1      0x1A
//   bytes 2-5   "KELV"
//   bytes 6-7   int16   generation number
//   byte 8      year - 1900
//   byte 9      month
//   byte 10     day
//   bytes 11-12 int16   a value of the build (0 here; nothing reads it)
//   bytes 13-15 zero
//
// The layout is read by the revision loader and must not change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "glrate/build_settings.hpp"

namespace zq::glrate {

inline constexpr std::size_t kReleaseStampSize = 15;
using ReleaseStampBytes = std::array<std::uint8_t, kReleaseStampSize>;

ReleaseStampBytes EncodeReleaseStamp(const ReleaseStamp& stamp);
// True when the bytes begin with the stamp mark (0x1A and "KELV").
bool HasStampMark(std::span<const std::uint8_t> bytes);

// Puts the stamp at the end of the program file: appended, or in place of
// the stamp already there, so that stamping twice leaves one stamp.
// DosError on a file that cannot be read or written.
void StampProgramFile(const std::filesystem::path& file, const ReleaseStamp& stamp);

}  // namespace zq::glrate
