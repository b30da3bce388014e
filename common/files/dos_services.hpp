// DOS file and directory services that report a status instead of ending
// the program: free space, drive selection, directories, file search and
// rename. Paths of ChangeDirectory, MakeDirectory and FindFile end at their
// first blank, which the routine overwrites with a zero byte in the
// caller's text, as the DOS routines did (callers pass a fresh copy such
// as "LOSSCOST "). All DOS paths go through the process's drive map.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zq::common {

// Free space in DOS terms; every field -1 for a drive that does not exist.
struct DiskFreeSpace {
  std::int64_t availableClusters = -1;
  std::int32_t bytesPerSector = -1;
  std::int32_t sectorsPerCluster = -1;
};
// The drive is the first character of the text AND 0x1F (1 = A); 0 (or an
// empty text) is the current drive.
DiskFreeSpace GetDiskFreeSpace(std::string_view drive);

// Statuses of SelectDrive.
namespace select_drive {
inline constexpr int kSelected = 0;
inline constexpr int kFailed = 1;  // the first character now names the current drive
inline constexpr int kEmpty = 2;
}  // namespace select_drive
int SelectDrive(std::string& drive);

// Statuses of ChangeDirectory and MakeDirectory.
namespace directory_status {
inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;  // ChangeDirectory: DOS refused; MakeDirectory: path not found
inline constexpr int kNoBlank = 2;  // the path has no ending blank; nothing done
inline constexpr int kOtherError = 3;  // MakeDirectory: exists, access denied, ...
}  // namespace directory_status
int ChangeDirectory(std::string& path);
int MakeDirectory(std::string& path);

// The search a FindFile call continues: the matching names of one
// directory, in a fixed order (by name), and the place of the next one.
// It stands in for the DOS transfer area the search lived in.
struct FindBuffer {
  std::vector<std::string> names;
  std::size_t next = 0;
  bool active = false;
};

// Modes of FindFile: in, the low byte 1 starts a search and anything else
// continues it; out, the status.
namespace find_status {
inline constexpr int kFound = 0;
inline constexpr int kNoMoreFiles = 1;
inline constexpr int kNoBlank = 2;
}  // namespace find_status
// Searches normal files (no directories, no names beginning with a dot)
// whose DOS names match the pattern's "?" and "*" wildcards as DOS matches
// them (name and extension apart). A found name is given in upper case.
void FindFile(int& mode, std::string& pattern, std::string& name, FindBuffer& buffer);

// The names of the directory that the DOS pattern's directory part names
// which match its last component; sorted, upper case. Shared with the
// lock module's search.
std::vector<std::string> MatchingFileNames(std::string_view dosPattern);
// True when a DOS 8.3 name matches a DOS wildcard pattern.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// Renames a file or directory on one drive; an existing target is refused
// (access denied), as DOS refuses it. The names end at their first zero
// byte when they hold one. 0 or the DOS error code.
int RenameFile(std::string_view oldName, std::string_view newName);

}  // namespace zq::common
