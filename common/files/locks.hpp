// LOCKS: coordination of stations that share the system's drives, through
// nothing but the file system. A lock is a directory on the lock drive
// (ZQ.LOK, INSTALL.LOK, PELMOT.LOK) holding one empty subdirectory per
// holder, named with the holder's lock user name; making a directory is
// the one atomic step. Data files carry DOS attributes: read-only (also
// the file's write permission), archive and shareable. Every routine
// returns 0 or a code and raises nothing.
//
// Where DOS attributes are kept: the full attribute byte in the extended
// attribute "user.DOSATTRIB" as the hex text "0x%02X" (the form file
// servers read), the read-only bit besides as the write permission. On a
// file system that refuses extended attributes the write permission alone
// carries read-only, files read as archive, and a request for the
// shareable or any other bit is refused with access denied, so that the
// callers' retry without the shareable bit (as on DOS systems without it)
// succeeds.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/files/dos_attributes.hpp"
#include "common/files/dos_services.hpp"

namespace zq::common {

// Results of the lock routines.
namespace lock_status {
inline constexpr int kTaken = 0;             // CreateLock: made; AcquireLockEntry: lock taken
inline constexpr int kOwnEntry = 1;          // the caller's own entry is there already
inline constexpr int kNoLockDirectory = 8;   // CreateLock; AcquireLockEntry: another user holds it
inline constexpr int kFailed = 16;           // the entry could not be made (or no lock drive)
inline constexpr int kDirectoryRemains = 8;  // RemoveLock: other holders remain
inline constexpr int kEntryNotRemoved = 1;   // RemoveLock
}  // namespace lock_status

// The lock user name: ZQU (its first 15 characters without trailing
// blanks), else the station's host name as a 15-character machine name
// without trailing blanks (name mode 1: its characters 2 to 12); a name of
// more than 8 characters becomes the first 8, a period and characters 9
// to 11. Empty when neither exists. The name mode is the work file's
// `networkKind`.
std::string LockUserName(int nameMode);

// Each drive argument loses its trailing blanks and gets a colon when it
// has none; the lock directory is drive + directory (the drive's current
// directory when directory is relative). A user name that is empty or no
// plain DOS name never takes, matches or removes an entry.
int CreateLock(std::string_view drive, std::string_view directory, int nameMode);
int AcquireLockEntry(std::string_view drive, std::string_view directory, int nameMode);
int RemoveLock(std::string_view drive, std::string_view directory, int nameMode);
int LockWorkDirectory(std::string_view secondDrive, std::string_view drive,
                      std::string_view directory, int nameMode);

// 0 or the DOS error code.
int LocksMakeDirectory(std::string_view path);
int LocksRemoveDirectory(std::string_view path);
int LocksChangeDirectory(std::string_view path);

// Clears read-only, then deletes: 0 or the DOS error code.
int DeleteFile(std::string_view name);

// 1 when ZQU begins with "ALLOY" (the test is skipped); else -1 when the
// file system under the drive's host directory is a network file system,
// 0 when it is local (or the drive does not exist).
int IsRemoteDrive(std::string_view drive);

// The attribute word, or -1 when the file cannot be found.
int GetFileAttributes(std::string_view name);
// Sets the attribute byte (DOS function 4301h): 0 or the DOS error code.
int SetFileAttributes(std::string_view name, int attributes);
// attributes := attributes OR the file's own; never read-only for names
// holding ZQDF, ZQFREE or TULWEX; set, retrying without the shareable bit.
int SetDataFileAttributes(std::string_view name, int& attributes);
// mask := the file's attributes AND NOT mask, written back.
int ClearFileAttributes(std::string_view name, int& mask);

// True for the names that are never made read-only.
bool IsNeverReadOnlyName(std::string_view name);

// Mode 1 starts a search of normal files (names beginning with "." are
// passed over), any other mode continues the buffer's search; the pattern
// receives the found name, or "" when nothing (more) is found.
void FindFirstFileName(int mode, std::string& pattern, FindBuffer& buffer);

}  // namespace zq::common
