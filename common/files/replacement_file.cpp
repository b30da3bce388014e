/*
 * Keeps a descriptor and a temporary name while new contents are written, then puts them in place
 * with one rename. The order is Create, write through the descriptor, Close, Publish; Abandon
 * undoes whatever has not been published.
 */
#include "common/files/replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace zq::common {

int ReplacementFile::Create(const std::filesystem::path& target) {
  Abandon();
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // Checked here because a rename needs rights to the directory and would replace a read-only
    // file.
    if ((st.st_mode & S_IWUSR) == 0) return EACCES;
    replaces_ = true;
  } else {
    replaces_ = false;
  }
  // A hidden name beside the target; one left by a crash is taken over.
  std::filesystem::path temp = target.parent_path() / ("." + target.filename().string() + ".ZQNEW");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return errno;
  fd_ = fd;
  target_ = target;
  temp_ = std::move(temp);
  return 0;
}

int ReplacementFile::Close(bool sync) {
  if (fd_ < 0) return EBADF;
  int err = 0;
  if (sync && ::fsync(fd_) != 0) err = errno;
  // The descriptor is given up even when close fails, so it is not closed twice. An earlier fsync
  // error takes precedence.
  if (::close(std::exchange(fd_, -1)) != 0 && err == 0) err = errno;
  return err;
}

int ReplacementFile::Publish() {
  if (temp_.empty()) return EBADF;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return errno;
  // With the name cleared, a later Abandon has nothing to remove.
  temp_.clear();
  return 0;
}

void ReplacementFile::Abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace zq::common
