/*
 * Reads the shipment text of a revision disk, checks texts taken from a disk, and builds and
 * appends the lines of the revision log. The line builders join what they are given without
 * checking it, so a caller has to run the checks first. Failures while appending go to ThrowErrno
 * with the file's path.
 */
#include "formats/revision_disk.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "formats/parameter_file.hpp"
#include "platform/dos_error.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {

std::optional<std::string> ReadStatusText(const std::filesystem::path& hostPath) {
  std::error_code ec;
  // The error_code form reports a path that cannot be examined as false instead of throwing.
  if (!std::filesystem::is_regular_file(hostPath, ec)) return std::nullopt;
  platform::TextItemReader reader(platform::ReadTextLines(hostPath));
  if (reader.AtEnd()) return std::string();
  return reader.ReadItem();
}

bool IsPlainCode(std::string_view code) {
  for (const char c : code) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) return false;
  }
  return true;
}

bool IsPrintableText(std::string_view text) {
  for (const char c : text) {
    // char may be signed; without the cast, 0x80-0xFE would compare as negative and be refused as
    // below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || u == 0xFF) return false;
  }
  return true;
}

std::string ShipmentLine(std::string_view statusText, std::int64_t revisionCount) {
  return std::string(statusText) + ", " +
         FormatParameterInteger(static_cast<std::int16_t>(revisionCount));
}

std::string RevisionLogLine(std::string_view listState, std::int16_t programCode,
                            std::string_view revisionId) {
  return "   " + std::string(listState) + ", " + FormatParameterInteger(programCode) + ", " +
         std::string(revisionId);
}

void AppendLogLine(const std::filesystem::path& hostPath, std::string_view line) {
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) platform::ThrowErrno(errno, "open", hostPath.string());
  const std::string text = std::string(line) + "\r\n";
  std::size_t done = 0;
  // write may take just part of the text, so the loop sends the rest from where it stopped.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // errno is saved before close can overwrite it. A write that takes no bytes sets no errno,
      // so it is reported as a full disk.
      const int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      platform::ThrowErrno(err, "write", hostPath.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) platform::ThrowErrno(errno, "close", hostPath.string());
}

}  // namespace zq::formats
