// The release stamp: 15 bytes that name a release's generation and date.
// A build puts one behind each program file (outside the load image); a
// part of a multi-part revision file may carry one at its start and one at
// its end.
//
//   offset width  field
//        0     1  mark 0x1A
//        1     4  maker mark "KELV"
//        5     2  generationNumber, int16
//        7     1  year - 1900
//        8     1  month 1-12
//        9     1  day 1-31
//       10     2  value, int16: a value of the build that nothing interprets
//       12     3  zero bytes
//
// The stamp mark is offsets 0-4. The layout is read by the revision loader
// in files shipped long ago and must not change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace zq::formats {

struct ReleaseStamp {
  static constexpr std::size_t kSize = 15;
  static constexpr std::size_t kMarkSize = 5;

  std::int16_t generation = 0;
  std::int16_t year = 0;  // full year, 1900-2155
  std::int16_t month = 0;
  std::int16_t day = 0;
  std::int16_t value = 0;

  std::array<std::uint8_t, kSize> Encode() const;
  // The stamp the bytes begin with; none when they are shorter than a stamp
  // or do not begin with the stamp mark. Bytes 13-15 are not checked.
  static std::optional<ReleaseStamp> Decode(std::span<const std::uint8_t> bytes);

  friend bool operator==(const ReleaseStamp&, const ReleaseStamp&) = default;
};
using ReleaseStampBytes = std::array<std::uint8_t, ReleaseStamp::kSize>;
static_assert(1 + 4 + 2 + 3 + 2 + 3 == ReleaseStamp::kSize);

// True when the bytes begin with the stamp mark (0x1A and "KELV").
bool HasStampMark(std::span<const std::uint8_t> bytes);

// Where a file's stamps lie. A stamp at the start is recognised first; one
// at the end counts only when it does not overlap it, so a file that is
// nothing but a stamp has that one stamp at its start. `overlap` marks a
// file whose last 15 bytes begin with the mark but reach into its leading
// stamp: too short for the two stamps it seems to carry.
struct StampPlaces {
  bool leading = false;
  bool trailing = false;
  bool overlap = false;
};
// `head` is the file's first min(15, length) bytes, `tail` its last ones.
StampPlaces FindStamps(std::uint64_t length, std::span<const std::uint8_t> head,
                       std::span<const std::uint8_t> tail);
StampPlaces FindStamps(std::span<const std::uint8_t> file);

// Puts the stamp at the end of the program file: appended, or in place of
// the stamp already there, so that stamping twice leaves one stamp. The
// file is replaced whole (written beside it and renamed over it), keeping
// its mode. DosError on a file that cannot be read or written.
void StampProgramFile(const std::filesystem::path& file, const ReleaseStamp& stamp);

}  // namespace zq::formats
