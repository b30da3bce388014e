/*
 * Turns host errno values into DOS run-time error codes and throws them as DosError. Several errno
 * values share one code, and one not listed becomes kPathFileAccessError.
 */
#include "platform/dos_error.hpp"

#include <cerrno>
#include <cstring>

namespace zq::platform {

int RuntimeErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
      return dos_error::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_error::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return dos_error::kPermissionDenied;
    case EIO:
      return dos_error::kDiskMediaError;
    case ENAMETOOLONG:
      return dos_error::kBadFileName;
    case EBADF:
      return dos_error::kBadFileNumber;
    case ENXIO:
    case ENODEV:
      return dos_error::kDiskNotReady;
    default:
      return dos_error::kPathFileAccessError;
  }
}

// The errno value comes as an argument because building the strings of the message may change
// errno itself.
void ThrowErrno(int err, const std::string& operation, const std::string& path) {
  throw DosError(RuntimeErrorFromErrno(err), operation + " " + path + ": " + std::strerror(err));
}

}  // namespace zq::platform
