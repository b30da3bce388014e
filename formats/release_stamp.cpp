/*
 * Converts a release stamp to and from its 15 fixed bytes, finds stamps at the two ends of a file,
 * and puts a stamp behind a program file. The mark alone decides whether 15 bytes count as a
 * stamp; the numbers behind it are not range-checked. Stamping reads the whole file, drops a stamp
 * already at the end, appends the encoded one and replaces the file.
 */
#include "formats/release_stamp.hpp"

#include <algorithm>
#include <vector>

#include "formats/coding.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

constexpr std::array<std::uint8_t, ReleaseStamp::kMarkSize> kStampMark = {0x1A, 'K', 'E', 'L', 'V'};

}  // namespace

ReleaseStampBytes ReleaseStamp::Encode() const {
  ReleaseStampBytes bytes{};
  std::copy(kStampMark.begin(), kStampMark.end(), bytes.begin());
  EncodeInt16(bytes.data() + 5, generation);
  // One byte holds the year as an offset: 1994 is stored as 94, and 2155, the last year that fits,
  // as 255.
  bytes[7] = static_cast<std::uint8_t>(year - 1900);
  bytes[8] = static_cast<std::uint8_t>(month);
  bytes[9] = static_cast<std::uint8_t>(day);
  EncodeInt16(bytes.data() + 10, value);
  return bytes;
}

std::optional<ReleaseStamp> ReleaseStamp::Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSize || !HasStampMark(bytes)) return std::nullopt;
  ReleaseStamp stamp;
  stamp.generation = DecodeInt16(bytes.data() + 5);
  stamp.year = static_cast<std::int16_t>(1900 + bytes[7]);
  stamp.month = bytes[8];
  stamp.day = bytes[9];
  stamp.value = DecodeInt16(bytes.data() + 10);
  return stamp;
}

bool HasStampMark(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kStampMark.size() &&
         std::equal(kStampMark.begin(), kStampMark.end(), bytes.begin());
}

StampPlaces FindStamps(std::uint64_t length, std::span<const std::uint8_t> head,
                       std::span<const std::uint8_t> tail) {
  constexpr std::uint64_t kSize = ReleaseStamp::kSize;
  StampPlaces places;
  if (length < kSize) return places;
  places.leading = head.size() >= kSize && HasStampMark(head);
  // A length of exactly one stamp is one stamp, read once.
  if (length == kSize || tail.size() < kSize || !HasStampMark(tail)) return places;
  // The tail begins at length - 15. At length 20 that is offset 5, inside the leading stamp; from
  // length 30 on the two cannot overlap.
  if (places.leading && length < 2 * kSize) {
    places.overlap = true;
  } else {
    places.trailing = true;
  }
  return places;
}

StampPlaces FindStamps(std::span<const std::uint8_t> file) {
  // first(n) and last(n) must not ask for more bytes than the file has. Up to 15 bytes, head and
  // tail are the same bytes.
  const std::size_t n = std::min(file.size(), ReleaseStamp::kSize);
  return FindStamps(file.size(), file.first(n), file.last(n));
}

void StampProgramFile(const std::filesystem::path& file, const ReleaseStamp& stamp) {
  std::vector<std::uint8_t> bytes = platform::ReadWholeFile(file);
  // A program file's stamp stands behind the image: the last 15 bytes.
  if (bytes.size() >= ReleaseStamp::kSize &&
      HasStampMark(std::span(bytes).last(ReleaseStamp::kSize))) {
    bytes.resize(bytes.size() - ReleaseStamp::kSize);
  }
  const ReleaseStampBytes encoded = stamp.Encode();
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  platform::ReplaceFile(file, bytes);
}

}  // namespace zq::formats
