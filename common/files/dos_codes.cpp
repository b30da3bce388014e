/*
 * Brings failures of different kinds into one set of DOS function codes: errno values of host
 * calls, runtime error numbers, and the exceptions thrown while a DOS path is mapped to a host
 * path. ResolveDosPath turns names into host paths and sends the number of a failed mapping
 * through DosFunctionCodeFromRuntime. Its path is meaningful only while status is 0; the errno of
 * a later host call on that path goes to DosFunctionCodeFromErrno.
 */
#include "common/files/dos_codes.hpp"

#include <cerrno>
#include <system_error>

#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"

namespace zq::common {

int DosFunctionCodeFromErrno(int err, const std::filesystem::path& hostPath) {
  switch (err) {
    case ENOENT: {
      if (hostPath.empty()) return dos_code::kFileNotFound;
      // The error_code form keeps is_directory from throwing, and a parent that cannot be examined
      // counts as missing. For "/c/NODIR/A" the answer is 3 without NODIR and 2 with it.
      std::error_code ec;
      return std::filesystem::is_directory(hostPath.parent_path(), ec) ? dos_code::kFileNotFound
                                                                       : dos_code::kPathNotFound;
    }
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return dos_code::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_code::kTooManyOpenFiles;
    case EBADF:
      return dos_code::kInvalidHandle;
    case EXDEV:
      return dos_code::kNotSameDevice;
    case EBUSY:
      return dos_code::kCurrentDirectory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_code::kDiskFull;
    case EIO:
    case ENXIO:
    case ENODEV:
      return dos_code::kGeneralFailure;
    default:
      // EACCES, EPERM, EROFS, EEXIST, ENOTEMPTY, EISDIR: DOS says access denied.
      return dos_code::kAccessDenied;
  }
}

int DosFunctionCodeFromRuntime(int runtimeCode) {
  namespace rt = platform::dos_error;
  switch (runtimeCode) {
    case rt::kFileNotFound:
      return dos_code::kFileNotFound;
    case rt::kPathNotFound:
      return dos_code::kPathNotFound;
    case rt::kDiskNotReady:
    case rt::kBadFileName:  // a bad drive letter
      return dos_code::kInvalidDrive;
    case rt::kPermissionDenied:
    case rt::kPathFileAccessError:
      return dos_code::kAccessDenied;
    case rt::kDiskFull:
      return dos_code::kDiskFull;
    case rt::kBadFileNumber:
      return dos_code::kInvalidHandle;
    default:
      return dos_code::kGeneralFailure;
  }
}

HostPathResult ResolveDosPath(std::string_view dosPath) {
  if (const std::size_t zero = dosPath.find('\0'); zero != std::string_view::npos) {
    dosPath = dosPath.substr(0, zero);
  }
  HostPathResult result;
  try {
    result.path = platform::HostPath(dosPath);
  } catch (const platform::DosError& e) {
    result.status = DosFunctionCodeFromRuntime(e.code());
  } catch (const std::exception&) {
    // Other standard exceptions also end as a status, so callers test one field and need no try
    // block.
    result.status = dos_code::kGeneralFailure;
  }
  return result;
}

std::string_view CutAtBlank(std::string_view text) {
  const std::size_t blank = text.find(' ');
  return blank == std::string_view::npos ? text : text.substr(0, blank);
}

}  // namespace zq::common
