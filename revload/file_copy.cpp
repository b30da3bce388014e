/*
 * Copies a file with the block copy and then gives the target the access and modification times of
 * its source; a copy that fails returns its status before any stamping.
 */
#include "revload/file_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "common/files/block_copy.hpp"
#include "platform/dos_path.hpp"

namespace zq::revload {

int CopyFileKeepDate(const std::string& source, const std::string& target) {
  const int status = common::CopyFile(source, target);
  if (status != common::copy_status::kCopied) return status;
  struct stat st {};
  if (::stat(platform::HostPath(source).c_str(), &st) == 0) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, platform::HostPath(target).c_str(), times, 0);
  }
  return 0;
}

}  // namespace zq::revload
