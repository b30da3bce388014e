/*
 * Turns a release's generation and date into a 15-byte trailer and writes it at the end of a
 * program file. The last 15 bytes are read first: if they begin with the mark they are
 * overwritten, otherwise the trailer is appended.
 */
#include "glrate/release_stamp.hpp"

#include <cerrno>
#include <fstream>

#include "formats/coding.hpp"
#include "platform/dos_error.hpp"

namespace zq::glrate {
namespace {

constexpr std::array<std::uint8_t, 5> kStampMark = {0x1A, 'K', 'E', 'L', 'V'};

}  // namespace

ReleaseStampBytes EncodeReleaseStamp(const ReleaseStamp& stamp) {
  // The braces zero the array, which is what fills bytes 11 to 15, as nothing below writes them.
  ReleaseStampBytes bytes{};
  std::copy(kStampMark.begin(), kStampMark.end(), bytes.begin());
  formats::EncodeInt16(bytes.data() + 5, stamp.generation);
  // One byte holds the years 1900 to 2155: 1993 is stored as 93.
  bytes[7] = static_cast<std::uint8_t>(stamp.year - 1900);
  bytes[8] = static_cast<std::uint8_t>(stamp.month);
  bytes[9] = static_cast<std::uint8_t>(stamp.day);
  return bytes;
}

// The size is tested first because std::equal would read past a shorter span.
bool HasStampMark(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kStampMark.size() &&
         std::equal(kStampMark.begin(), kStampMark.end(), bytes.begin());
}

void StampProgramFile(const std::filesystem::path& file, const ReleaseStamp& stamp) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) platform::ThrowErrno(ec.value(), "stat", file.string());
  // Opening with in and out together keeps the program's contents; out alone would truncate it.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) platform::ThrowErrno(errno != 0 ? errno : EIO, "open", file.string());
  std::uintmax_t at = size;
  if (size >= kReleaseStampSize) {
    ReleaseStampBytes tail{};
    f.seekg(static_cast<std::streamoff>(size - kReleaseStampSize));
    f.read(reinterpret_cast<char*>(tail.data()), kReleaseStampSize);
    if (HasStampMark(tail)) at = size - kReleaseStampSize;
  }
  const ReleaseStampBytes bytes = EncodeReleaseStamp(stamp);
  f.clear();
  f.seekp(static_cast<std::streamoff>(at));
  f.write(reinterpret_cast<const char*>(bytes.data()), kReleaseStampSize);
  // Flushed before the test, so that a failure of the buffered write is seen here.
  f.flush();
  if (!f) platform::ThrowErrno(errno != 0 ? errno : EIO, "write", file.string());
}

}  // namespace zq::glrate
