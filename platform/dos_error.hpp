// Run-time errors of the programs carry the runtime's numeric codes so that
// each program's error handler can show and class them.
#pragma once

#include <stdexcept>
#include <string>

namespace zq::platform {

// The codes the programs and their handlers know. The values are the DOS
// runtime's and must not change.
namespace dos_error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace dos_error

// The one exception type of program code; library routines of common/
// return a status instead.
class DosError : public std::runtime_error {
 public:
  DosError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  explicit DosError(int code) : DosError(code, "error " + std::to_string(code)) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The runtime error number (dos_error::...) for a host errno value of a
// failed file operation.
int RuntimeErrorFromErrno(int err);

// Throws DosError with the code for errno, naming the operation and path.
[[noreturn]] void ThrowErrno(int err, const std::string& operation, const std::string& path);

}  // namespace zq::platform
