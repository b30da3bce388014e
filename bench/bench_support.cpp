/*
 * Wraps the POSIX calls the benchmarks need for child processes and files, and turns a failed
 * start, open, write or sync into a std::system_error. The functions share no state, and each
 * descriptor is opened and closed within one call.
 */
#include "bench/bench_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace zq::bench {
namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path.string());
}

}  // namespace

int RunProcess(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns its error code instead of setting errno, so rc is thrown directly and
  // Fail is not used.
  if (const int rc = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
      rc != 0) {
    throw std::system_error(rc, std::generic_category(), "start " + arguments.front());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "wait");
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // SIGKILL, signal 9, gives 137, the number a shell would report.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("create", path);
  // write may accept only part of the buffer, so each turn resumes at the first unwritten byte; an
  // empty span leaves an empty file.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ::close(fd);
      Fail("write", path);
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) Fail("close", path);
}

void SyncFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open", path);
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) Fail("sync", path);
}

std::filesystem::path BuildDirectory(const std::string& folder) {
  // The benchmarks live in <build>/bench.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  // /build/bench/x with "programs" gives /build/programs.
  return self.parent_path().parent_path() / folder;
}

}  // namespace zq::bench
