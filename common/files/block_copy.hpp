// CopyFile: copies one file to another. The copy gets the date and time
// of the copy, not the source's (the revision loader's copy that keeps
// them sets them afterwards). The copy is written beside the target and
// renamed over it when complete, so a failed copy leaves an existing target as it was and no
// partial one; the copy is marked shareable where the file system keeps
// DOS attributes.
#pragma once

#include <string_view>

namespace zq::common {

// Statuses; the values are the DOS routine's and must not change.
namespace copy_status {
inline constexpr int kCopied = 0;
inline constexpr int kSourceNotOpened = 1;
inline constexpr int kTargetNotCreated = 2;  // also a read-only target, as DOS refused it
inline constexpr int kReadFailed = 3;
inline constexpr int kShortWrite = 4;  // disk full
inline constexpr int kCloseFailed = 5;
inline constexpr int kSameFile = 6;  // source and target are one file: nothing is touched
}  // namespace copy_status

// Each name ends at its first blank (or zero byte) and holds at most 127
// characters; a longer one cannot be opened or created.
int CopyFile(std::string_view source, std::string_view target);

}  // namespace zq::common
