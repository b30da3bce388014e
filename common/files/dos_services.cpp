/*
 * Carries out DOS drive, directory, search and rename requests on the host file system and answers
 * with statuses. Paths go through the shared drive map, and host errors become DOS codes or the
 * smaller status sets of the header. MatchingFileNames reads a whole search at once into the
 * caller's FindBuffer, and later FindFile calls only step through it, so files made in between do
 * not appear. SelectDrive and ChangeDirectory alter the drive map itself and with it how later
 * relative paths resolve.
 */
#include "common/files/dos_services.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "common/files/dos_attributes.hpp"
#include "common/files/dos_codes.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"

namespace zq::common {
namespace {

std::string_view UpToZero(std::string_view text) {
  const std::size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// Cuts the caller's text at its first blank, writing a zero byte there as
// DOS did; false when there is no blank.
bool TerminateAtBlank(std::string& text, std::string& path) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return false;
  text[blank] = '\0';
  path = UpToZero(text);
  return true;
}

// The eleven characters of a name or pattern in the directory's fixed
// name-and-extension form; "*" fills its part with "?".
std::string FixedForm(std::string_view text) {
  // Blanks fill the unused positions: "A.B" becomes "A", seven blanks, "B" and two blanks.
  // Characters beyond eight in the name or three in the extension are dropped.
  std::string out(11, ' ');
  const std::size_t dot = text.find('.');
  auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(at + i),
                  out.begin() + static_cast<std::ptrdiff_t>(at + width), '?');
        return;
      }
      out[at + i] = platform::AsciiUpper(part[i]);
    }
  };
  fill(text.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(text.substr(dot + 1), 8, 3);
  return out;
}

}  // namespace

DiskFreeSpace GetDiskFreeSpace(std::string_view drive) {
  DiskFreeSpace result;
  // Both letter cases give one number: "c" is 0x63, and 0x63 & 0x1F is 3, drive C. The values 27
  // to 31 name no drive.
  const int number = drive.empty() ? 0 : (static_cast<unsigned char>(drive[0]) & 0x1F);
  if (number > 26) return result;
  try {
    platform::DriveMap& drives = platform::Drives();
    const char letter = number == 0 ? drives.CurrentDrive() : static_cast<char>('A' + number - 1);
    if (!drives.IsMapped(letter)) return result;
    struct statvfs vfs {};
    if (::statvfs(drives.Root(letter).c_str(), &vfs) != 0) return result;
    // DOS counts in 512-byte sectors; a cluster is the file system's block.
    constexpr std::int32_t kSector = 512;
    // f_bavail counts in units of f_frsize; f_bsize serves only when that is zero.
    const std::uint64_t block = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    result.bytesPerSector = kSector;
    result.sectorsPerCluster =
        static_cast<std::int32_t>(std::max<std::uint64_t>(1, block / kSector));
    // A 4096-byte block gives 8 sectors, so clusters and blocks are equal in size. For a block
    // below 512 bytes the sector count is held at 1 and the free space is rescaled: 1000 blocks of
    // 256 bytes are 500 clusters.
    const std::uint64_t cluster =
        static_cast<std::uint64_t>(result.bytesPerSector) * result.sectorsPerCluster;
    result.availableClusters =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(vfs.f_bavail) * block / cluster);
  } catch (const std::exception&) {
    return DiskFreeSpace{};
  }
  return result;
}

int SelectDrive(std::string& drive) {
  if (drive.empty()) return select_drive::kEmpty;
  platform::DriveMap& drives = platform::Drives();
  const char letter = platform::AsciiUpper(drive[0]);
  if (letter >= 'A' && letter <= 'Z' && drives.IsMapped(letter)) {
    drives.SetCurrentDrive(letter);
    // Success is judged by the drive that is now current, not by the call having returned.
    if (drives.CurrentDrive() == letter) return select_drive::kSelected;
  }
  drive[0] = drives.CurrentDrive();
  return select_drive::kFailed;
}

int ChangeDirectory(std::string& path) {
  std::string dosPath;
  // The text is cut before the change is tried, so the caller's blank is gone even when the answer
  // is kRefused.
  if (!TerminateAtBlank(path, dosPath)) return directory_status::kNoBlank;
  try {
    platform::Drives().ChangeDirectory(dosPath);
  } catch (const std::exception&) {
    return directory_status::kRefused;
  }
  return directory_status::kDone;
}

int MakeDirectory(std::string& path) {
  std::string dosPath;
  if (!TerminateAtBlank(path, dosPath)) return directory_status::kNoBlank;
  const HostPathResult host = ResolveDosPath(dosPath);
  if (host.status != 0) return directory_status::kRefused;
  if (::mkdir(host.path.c_str(), 0777) == 0) return directory_status::kDone;
  // A missing parent joins the failed path mapping above as kRefused; an existing directory
  // (EEXIST) falls to kOtherError.
  return (errno == ENOENT || errno == ENOTDIR) ? directory_status::kRefused
                                               : directory_status::kOtherError;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  // Comparing by position in the 8+3 form lets "?" match a padding blank: "A?" matches "A", and
  // "*.*" matches "RATES" without an extension.
  const std::string p = FixedForm(pattern);
  const std::string n = FixedForm(name);
  for (std::size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

std::vector<std::string> MatchingFileNames(std::string_view dosPattern) {
  std::vector<std::string> names;
  const std::size_t cut = dosPattern.find_last_of("\\/:");
  // The separator stays with the directory part: "C:\*.DAT" must give "C:\", the root, because
  // "C:" alone means the drive's current directory.
  const std::string_view directory =
      cut == std::string_view::npos ? std::string_view() : dosPattern.substr(0, cut + 1);
  const std::string_view pattern =
      cut == std::string_view::npos ? dosPattern : dosPattern.substr(cut + 1);
  const HostPathResult host = ResolveDosPath(directory.empty() ? std::string_view(".") : directory);
  if (host.status != 0 || pattern.empty()) return names;
  std::error_code ec;
  // An error while reading ends the loop without throwing, and the names found so far are kept.
  for (std::filesystem::directory_iterator it(host.path, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string hostName = it->path().filename().string();
    if (hostName.empty() || hostName[0] == '.') continue;
    if (!platform::IsPlainDosName(hostName)) continue;  // DOS cannot see it
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    // A search of normal files passes over the hidden and system ones.
    const int stored = StoredAttributes(it->path());
    if (stored >= 0 && (stored & (dos_attribute::kHidden | dos_attribute::kSystem)) != 0) continue;
    if (MatchesDosPattern(pattern, hostName)) names.push_back(platform::AsciiUpper(hostName));
  }
  std::sort(names.begin(), names.end());
  // Host files whose names differ only in case are one DOS name. unique drops neighbours only, so
  // the sort must come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void FindFile(int& mode, std::string& pattern, std::string& name, FindBuffer& buffer) {
  // Only the low byte counts, so 0x0101 starts a search too. A pattern without a blank returns
  // before the buffer is touched, which leaves an earlier search in place.
  if ((mode & 0xFF) == 1) {
    std::string dosPattern;
    if (!TerminateAtBlank(pattern, dosPattern)) {
      mode = find_status::kNoBlank;
      return;
    }
    buffer.names = MatchingFileNames(dosPattern);
    buffer.next = 0;
    buffer.active = true;
  }
  if (!buffer.active || buffer.next >= buffer.names.size()) {
    mode = find_status::kNoMoreFiles;
    return;
  }
  name = buffer.names[buffer.next++];
  // kFound is 0, so a caller that passes mode back unchanged continues the search.
  mode = find_status::kFound;
}

int RenameFile(std::string_view oldName, std::string_view newName) {
  oldName = UpToZero(oldName);
  newName = UpToZero(newName);
  platform::DriveMap& drives = platform::Drives();
  try {
    // The drive test comes ahead of lstat, so differing drives are reported before a missing
    // source is.
    if (drives.Absolute(oldName).drive != drives.Absolute(newName).drive) {
      return dos_code::kNotSameDevice;
    }
  } catch (const platform::DosError& e) {
    return DosFunctionCodeFromRuntime(e.code());
  }
  const HostPathResult from = ResolveDosPath(oldName);
  if (from.status != 0) return from.status;
  const HostPathResult to = ResolveDosPath(newName);
  if (to.status != 0) return to.status;
  struct stat st {};
  // The source is checked by itself so that its absence is judged by its own directory; the errors
  // further down are judged by the target's.
  if (::lstat(from.path.c_str(), &st) != 0) return DosFunctionCodeFromErrno(errno, from.path);
  // RENAME_NOREPLACE makes the kernel refuse an existing target with EEXIST, which maps to access
  // denied. A plain rename would replace the target.
  if (::renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, to.path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return DosFunctionCodeFromErrno(errno, to.path);
  // A file system without the atomic form: check, then rename.
  if (::lstat(to.path.c_str(), &st) == 0) return dos_code::kAccessDenied;
  if (::rename(from.path.c_str(), to.path.c_str()) != 0)
    return DosFunctionCodeFromErrno(errno, to.path);
  return 0;
}

}  // namespace zq::common
