#include "platform/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/dos_error.hpp"

namespace zq::platform {

std::vector<std::string> SplitTextLines(std::string_view text) {
  if (const std::size_t eof = text.find('\x1a'); eof != std::string_view::npos) {
    text = text.substr(0, eof);
  }
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    pos = end + 1;
  }
  return lines;
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, "open", hostPath.string());
  struct stat st {};
  const std::size_t expected =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  // One read for the whole file: a byte more than its size is asked for, so
  // that a read that brings exactly the size has met the end. A file that
  // grew meanwhile, or that does not know its size, is read to the end.
  std::vector<std::uint8_t> bytes(expected + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(2 * bytes.size() + 65536);
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ThrowErrno(err, "read", hostPath.string());
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    if (expected > 0 && done == expected) break;
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

std::vector<std::string> ReadTextLines(const std::filesystem::path& hostPath) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(hostPath);
  return SplitTextLines(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void ReplaceFile(const std::filesystem::path& hostPath, std::span<const std::uint8_t> bytes) {
  std::filesystem::path temp = hostPath;
  temp += ".ZQNEW";
  struct stat original {};
  const bool replacing = ::stat(hostPath.c_str(), &original) == 0;
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, replacing ? 0600 : 0666);
  if (fd < 0) ThrowErrno(errno, "create", temp.string());
  if (replacing) {
    // The new file takes the place of the old one with its owner, its
    // permissions (an office's shared group access, read-only) and its DOS
    // attributes; what the file system refuses of these is left as made.
    // Another station's user may own the file: then at least its group.
    if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
      [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
    }
    [[maybe_unused]] const int moded = ::fchmod(fd, original.st_mode & 07777);
    char attributes[16];
    const ssize_t n = ::getxattr(hostPath.c_str(), "user.DOSATTRIB", attributes, sizeof attributes);
    if (n > 0) ::fsetxattr(fd, "user.DOSATTRIB", attributes, static_cast<std::size_t>(n), 0);
  }
  auto fail = [&](int err, const char* what) {
    ::close(fd);
    ::unlink(temp.c_str());
    ThrowErrno(err, what, hostPath.string());
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(errno, "write");
    }
    done += static_cast<std::size_t>(put);
  }
  if (::fsync(fd) != 0) fail(errno, "sync");
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    ThrowErrno(err, "close", hostPath.string());
  }
  if (::rename(temp.c_str(), hostPath.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    ThrowErrno(err, "rename", hostPath.string());
  }
}

void ReplaceTextFile(const std::filesystem::path& hostPath, const std::vector<std::string>& lines) {
  std::vector<std::uint8_t> bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  ReplaceFile(hostPath, bytes);
}

bool TextItemReader::AtEnd() const {
  if (line_ >= lines_.size()) return true;
  // Only blank rest on the last line counts as the end.
  if (line_ + 1 == lines_.size()) {
    for (std::size_t i = column_; i < lines_[line_].size(); ++i)
      if (lines_[line_][i] != ' ') return false;
    return true;
  }
  return false;
}

std::string TextItemReader::ReadItem() {
  if (line_ >= lines_.size()) throw DosError(dos_error::kInputPastEnd, "Input past end");
  const std::string& text = lines_[line_];
  std::size_t pos = column_;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  std::string item;
  if (pos < text.size() && text[pos] == '"') {
    const std::size_t close = text.find('"', pos + 1);
    const std::size_t end = close == std::string::npos ? text.size() : close;
    item = text.substr(pos + 1, end - pos - 1);
    pos = end == text.size() ? end : end + 1;
    while (pos < text.size() && text[pos] != ',') ++pos;
  } else {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    item = text.substr(pos, end - pos);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    pos = end;
  }
  if (pos < text.size()) {
    column_ = pos + 1;  // past the comma
  } else {
    ++line_;
    column_ = 0;
  }
  return item;
}

double TextItemReader::ReadNumber() {
  const std::string item = ReadItem();
  return std::strtod(item.c_str(), nullptr);
}

std::string TextItemReader::ReadLine() {
  if (line_ >= lines_.size()) throw DosError(dos_error::kInputPastEnd, "Input past end");
  std::string rest = lines_[line_].substr(std::min(column_, lines_[line_].size()));
  ++line_;
  column_ = 0;
  return rest;
}

}  // namespace zq::platform
