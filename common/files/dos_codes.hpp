// DOS function error codes (the codes DOS itself returns, as opposed to the
// runtime's error numbers of platform/dos_error.hpp). The library routines
// of common/ report these in their statuses, as the programs' callers test
// them; the values are DOS's and must not change.
#pragma once

#include <filesystem>
#include <string_view>

namespace zq::common {

namespace dos_code {
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kCurrentDirectory = 16;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kDiskFull = 39;
inline constexpr int kInvalidParameter = 87;
}  // namespace dos_code

// The DOS code of a failed host file operation. A missing entry is "file
// not found" when its directory exists and "path not found" otherwise, as
// DOS tells them apart.
int DosFunctionCodeFromErrno(int err, const std::filesystem::path& hostPath = {});

// The DOS code of a runtime error raised by the platform layer (an
// unmapped drive, a bad name, ...).
int DosFunctionCodeFromRuntime(int runtimeCode);

// The host path of a DOS path through the process's drive map, or the DOS
// code of why there is none. The path ends at its first zero byte.
struct HostPathResult {
  std::filesystem::path path;
  int status = 0;
};
HostPathResult ResolveDosPath(std::string_view dosPath);

// The text up to its first blank, or all of it when it has none; what the
// DOS routines take as a name from a fixed-width field.
std::string_view CutAtBlank(std::string_view text);

}  // namespace zq::common
