/*
 * Reads text files into lines, writes lines back with CR LF ends, and takes comma-separated items
 * out of lines. ReadTextLines gets the bytes through ReadWholeFile and ReadToEnd, then splits
 * them; ReplaceTextFile joins its lines and leaves the writing to ReplaceFile. TextItemReader
 * keeps its place in line_ and column_, which its reading calls share and move forward, so items
 * and whole lines can be read in turn.
 */
#include "platform/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <iterator>

#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/replacement_file.hpp"

namespace zq::platform {

// Text from the first 0x1A byte on is dropped. A line end closes a line and opens none:
// "a\r\n\r\nb\r\n" gives "a", "" and "b", and empty text gives no lines.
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
  // ReadToEnd leaves the descriptor open, also when it throws, so it is closed on both ways out.
  try {
    std::vector<std::uint8_t> bytes = ReadToEnd(fd, hostPath.string());
    ::close(fd);
    return bytes;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

std::vector<std::uint8_t> ReadToEnd(int fd, const std::string& name) {
  struct stat st {};
  const std::size_t expected =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  // One read for the whole file: a byte more than its size is asked for, so
  // that a read that brings exactly the size has met the end. A file that
  // grew meanwhile, or that does not know its size, is read to the end.
  std::vector<std::uint8_t> bytes(expected + 1);
  std::size_t done = 0;
  for (;;) {
    // With no known size the buffer starts at 1 byte and grows to 65538 at the first refill.
    if (done == bytes.size()) bytes.resize(2 * bytes.size() + 65536);
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "read", name);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    // A short read goes round again; with an expected size of 0 only a read of nothing ends the
    // loop.
    if (expected > 0 && done == expected) break;
  }
  bytes.resize(done);
  return bytes;
}

std::vector<std::string> ReadTextLines(const std::filesystem::path& hostPath) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(hostPath);
  return SplitTextLines(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void ReplaceFile(const std::filesystem::path& hostPath, std::span<const std::uint8_t> bytes,
                 bool syncNew) {
  ReplacementFile file;
  // The runtime's own files (ZQP, ZQ.BAT, ...) are rewritten even when the
  // host marks them read-only, as before; they keep that mode.
  if (const int err = file.Create(hostPath, ReplacementFile::ReadOnly::kReplace); err != 0) {
    ThrowErrno(err, "create", hostPath.string());
  }
  if (const int err = file.Write(bytes); err != 0) ThrowErrno(err, "write", hostPath.string());
  if (const int err = file.Commit(syncNew); err != 0) {
    ThrowErrno(err, "replace", hostPath.string());
  }
}

// The last line gets its CR LF too, and no lines make an empty file.
void ReplaceTextFile(const std::filesystem::path& hostPath, const std::vector<std::string>& lines,
                     bool syncNew) {
  std::vector<std::uint8_t> bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  ReplaceFile(hostPath, bytes, syncNew);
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
    item = TrimRight(text.substr(pos, end - pos));
    pos = end;
  }
  if (pos < text.size()) {
    // After a comma that ends the line, column_ equals the line's length, and the next call
    // returns an empty item before moving on.
    column_ = pos + 1;  // past the comma
  } else {
    ++line_;
    column_ = 0;
  }
  return item;
}

// An item that is no number is used up all the same and counts as 0.
double TextItemReader::ReadNumber() { return ParseBasicNumber(ReadItem()).value_or(0.0); }

std::string TextItemReader::ReadLine() {
  if (line_ >= lines_.size()) throw DosError(dos_error::kInputPastEnd, "Input past end");
  // Gives what ReadItem left of the line; if that call took the line's last item, this is the
  // whole next line.
  std::string rest = lines_[line_].substr(std::min(column_, lines_[line_].size()));
  ++line_;
  column_ = 0;
  return rest;
}

}  // namespace zq::platform
