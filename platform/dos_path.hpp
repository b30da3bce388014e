// DOS paths over a drive map. Every host path of the system is made here:
// a drive letter maps to a host directory through the environment
// (ZQ_DRIVE_C=/srv/office/c), each drive has a current directory
// (ZQ_CWD_C=\ZQ), and names match host files without regard to case.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq::platform {

// An absolute DOS path: drive letter and the components below its root.
struct DosPath {
  char drive = 'C';
  std::vector<std::string> components;

  // "C:\ZQ\ZQWORK"
  std::string ToString() const;
};

// True for a plain DOS 8.3 name: 1-8 characters, optionally "." and 1-3
// more, from the DOS set; no separators, wildcards, drive or controls. The
// extension "++" (countrywide revision archives) counts as plain too.
bool IsPlainDosName(std::string_view name);

// The name without trailing blanks, when it is a plain DOS name; else
// DosError 64 ("Bad file name"). For names that come from data.
std::string CheckedDosName(std::string_view paddedName);

class DriveMap {
 public:
  DriveMap() = default;

  // Drives from ZQ_DRIVE_<L>, current directories from ZQ_CWD_<L>, the
  // current drive from ZQ_CURRENT_DRIVE or the host working directory.
  static DriveMap FromEnvironment();

  void MapDrive(char letter, const std::filesystem::path& hostRoot);
  bool IsMapped(char letter) const;
  const std::filesystem::path& Root(char letter) const;  // DosError 71 when unmapped
  std::vector<char> MappedDrives() const;

  char CurrentDrive() const { return currentDrive_; }
  void SetCurrentDrive(char letter);  // DosError 71 when unmapped

  // "\" or "\ZQ\DATA" for the drive.
  std::string CurrentDirectory(char letter) const;
  // DosError 76 when the directory does not exist.
  void ChangeDirectory(std::string_view dosPath);

  // The absolute form of a DOS path: drive and current directory applied,
  // "." and ".." resolved (".." at a root stays at the root), trailing
  // blanks of each component dropped. DosError 71 for an unmapped drive.
  DosPath Absolute(std::string_view dosPath) const;

  // The host path of a DOS path. Existing entries are matched without
  // regard to case; the rest are taken upper-case, as the system creates them.
  std::filesystem::path HostPath(std::string_view dosPath) const;
  std::filesystem::path HostPath(const DosPath& path) const;

  // Writes the drive map and current directories back into the process
  // environment, so that a program started or chained to sees them.
  void ExportToEnvironment() const;

 private:
  static int Index(char letter);
  std::array<std::optional<std::filesystem::path>, 26> roots_{};
  std::array<std::vector<std::string>, 26> currentDirs_{};
  char currentDrive_ = 'C';
};

// The process's drive map, read from the environment on first use.
DriveMap& Drives();

// Host path of a DOS path through the process's drive map.
inline std::filesystem::path HostPath(std::string_view dosPath) {
  return Drives().HostPath(dosPath);
}

}  // namespace zq::platform
