/*
 * Builds RUN lines and appends them to the hand-over file. The lines are joined with their CR LF
 * ends before the file is opened; an empty list still creates a missing file.
 */
#include "formats/shell_handover_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.hpp"
#include "platform/file_calls.hpp"

namespace zq::formats {

std::string ShellRunLine(std::string_view command) { return "RUN " + std::string(command); }

void AppendShellHandoverLines(const std::filesystem::path& hostPath,
                              const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) platform::ThrowErrno(errno, "open", hostPath.string());
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  // WriteAll returns its error code, so closing first cannot replace the one reported.
  if (const int err = platform::file_calls::WriteAll(fd, bytes); err != 0) {
    platform::file_calls::Close(fd);
    platform::ThrowErrno(err, "write", hostPath.string());
  }
  // Some write errors surface only at close, so its result counts as well.
  if (platform::file_calls::Close(fd) != 0) platform::ThrowErrno(errno, "close", hostPath.string());
}

}  // namespace zq::formats
