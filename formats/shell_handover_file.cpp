#include "formats/shell_handover_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.hpp"

namespace zq::formats {

std::string ShellRunLine(std::string_view command) { return "RUN " + std::string(command); }

void AppendShellHandoverLines(const std::filesystem::path& hostPath,
                              const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) platform::ThrowErrno(errno, "open", hostPath.string());
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      platform::ThrowErrno(err, "write", hostPath.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) platform::ThrowErrno(errno, "close", hostPath.string());
}

}  // namespace zq::formats
