// CopyFile: copies one file to another. The copy gets the date and time
// of the copy, not the source's (the revision loader's copy that keeps
// them sets them afterwards). The copy is written beside the target and
// renamed over it when complete, so a failed copy leaves an existing target as it was and no
// partial one; the copy is marked shareable where the file system keeps
// DOS attributes. A copy that replaces a file is on the disk under its
// name when CopyFile returns: synced before the rename, its directory
// synced after it (a failure of that last sync is kCloseFailed, with the
// new file in place). A copy onto a new file is left to the system's
// writing out, as a plain copy is.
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
