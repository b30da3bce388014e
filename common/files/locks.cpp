/*
 * Keeps locks as directories: a lock directory on a drive holds an entry, itself a directory,
 * named after the user or machine. Taking a lock rests on mkdir, which tests and creates in one
 * step, so two programs cannot both make the same directory. ResolveLock turns drive, directory
 * and user name into host paths for the lock routines. The remaining routines make, remove and
 * change directories, delete and find files, recognise network drives and keep DOS attributes,
 * split between the host's write permission and an extended attribute.
 */
#include "common/files/locks.hpp"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/files/dos_codes.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"

namespace zq::common {
namespace {

// "F" -> "F:"; "" when there is no drive letter at all.
std::string DrivePrefix(std::string_view drive) {
  // Blanks and zeros at the end are dropped first, so that "F  " gives "F:" and not a colon after
  // the padding.
  std::string out = platform::TrimRight(drive, platform::kBlanksAndZeros);
  if (out.empty() || !platform::IsAsciiLetter(out[0])) return {};
  if (out.back() != ':') out += ':';
  return out;
}

// The lock user name when it can be an entry; "" otherwise.
std::string UsableUserName(int nameMode) {
  std::string user = LockUserName(nameMode);
  return platform::IsPlainDosName(user) ? user : std::string();
}

// An empty entry does not set status, so a routine that needs the entry has to test it as well.
// With a status other than 0 both paths are empty.
struct LockPaths {
  std::filesystem::path directory;  // the lock directory
  std::filesystem::path entry;      // the holder's entry, empty without a usable name
  int status = 0;                   // DOS code when the drive cannot be used
};

LockPaths ResolveLock(std::string_view drive, std::string_view directory, int nameMode) {
  LockPaths paths;
  const std::string prefix = DrivePrefix(drive);
  if (prefix.empty()) {
    paths.status = dos_code::kInvalidDrive;
    return paths;
  }
  // No backslash is added after the colon: "F" and "PELMOT.LOK" give "F:PELMOT.LOK", a path from
  // that drive's current directory. A directory text that begins with a backslash starts at the
  // root.
  const std::string dir = prefix + platform::TrimRight(directory, platform::kBlanksAndZeros);
  HostPathResult host = ResolveDosPath(dir);
  if (host.status != 0) {
    paths.status = host.status;
    return paths;
  }
  paths.directory = host.path;
  if (const std::string user = UsableUserName(nameMode); !user.empty()) {
    HostPathResult entry = ResolveDosPath(dir + "\\" + user);
    if (entry.status == 0) paths.entry = entry.path;
  }
  return paths;
}

// An empty path counts as no directory, so a lock without a usable user name is never taken for
// one's own.
bool IsDirectory(const std::filesystem::path& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool XattrUnsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

}  // namespace

// Builds the entry name from ZQU when it is set and not empty, otherwise from the machine name,
// and puts it in 8.3 form. For a machine WORKSTATION7, nameMode 1 takes 11 characters from the
// second on and gives "ORKSTATI.ON7"; other modes give "WORKSTAT.ION". The same nameMode must be
// used to take and to remove a lock, or the entry is not found.
std::string LockUserName(int nameMode) {
  std::string name;
  if (const char* zqu = std::getenv("ZQU"); zqu != nullptr && *zqu != '\0') {
    name = platform::TrimRight(std::string_view(zqu).substr(0, 15), platform::kBlanksAndZeros);
  } else {
    std::array<char, 256> host{};
    // The last byte is left out of the size and stays zero, which ends the text even if a long
    // name was cut.
    if (::gethostname(host.data(), host.size() - 1) != 0) host[0] = '\0';
    std::string machine(host.data());
    // resize both cuts and pads, so the substr(1, 11) below is in range even for an empty machine
    // name.
    machine.resize(15, ' ');  // the machine name is 15 characters, blank-padded
    name = platform::TrimRight(
        nameMode == 1 ? std::string_view(machine).substr(1, 11) : std::string_view(machine),
        platform::kBlanksAndZeros);
  }
  if (name.size() > 8) name = name.substr(0, 8) + "." + name.substr(8, 3);
  return name;
}

// Adds the holder's entry to a lock directory that must already exist; unlike AcquireLockEntry it
// does not make that directory, and it does not look for entries of others.
int CreateLock(std::string_view drive, std::string_view directory, int nameMode) {
  const LockPaths paths = ResolveLock(drive, directory, nameMode);
  if (paths.status != 0) return lock_status::kNoLockDirectory;
  if (paths.entry.empty()) return lock_status::kFailed;
  if (::mkdir(paths.entry.c_str(), 0777) == 0) return lock_status::kTaken;
  switch (errno) {
    // The entry bears this user's name, so finding it means that the user already holds the lock.
    case EEXIST:
      return lock_status::kOwnEntry;
    case ENOENT:
    case ENOTDIR:
      return lock_status::kNoLockDirectory;
    default:
      return lock_status::kFailed;
  }
}

// Takes the lock by making the lock directory itself, which succeeds for one caller only, and then
// marks it with the holder's entry. The entry tells a later call whether the existing lock is the
// caller's own.
int AcquireLockEntry(std::string_view drive, std::string_view directory, int nameMode) {
  const LockPaths paths = ResolveLock(drive, directory, nameMode);
  if (paths.status != 0) return lock_status::kFailed;
  if (::mkdir(paths.directory.c_str(), 0777) == 0) {
    if (!paths.entry.empty() && ::mkdir(paths.entry.c_str(), 0777) == 0) {
      return lock_status::kTaken;
    }
    // No holder entry: leave no empty lock directory that would lock everyone out.
    ::rmdir(paths.directory.c_str());
    return lock_status::kFailed;
  }
  // Only an existing lock directory is held by someone; any other failure
  // (no lock drive, no parent, access denied) takes nothing.
  if (errno != EEXIST) return lock_status::kFailed;
  // In this routine kNoLockDirectory is the answer for a lock directory that exists without the
  // caller's entry, which means that the lock is not the caller's.
  return IsDirectory(paths.entry) ? lock_status::kOwnEntry : lock_status::kNoLockDirectory;
}

// The entry has to go first, because rmdir removes only empty directories. For the same reason an
// entry of another holder keeps the lock directory in place. The result is 0 only when both were
// removed; a directory removed without an entry of the caller's gives kEntryNotRemoved.
int RemoveLock(std::string_view drive, std::string_view directory, int nameMode) {
  const LockPaths paths = ResolveLock(drive, directory, nameMode);
  if (paths.status != 0) return lock_status::kDirectoryRemains;
  const bool entryRemoved = !paths.entry.empty() && ::rmdir(paths.entry.c_str()) == 0;
  if (::rmdir(paths.directory.c_str()) != 0) return lock_status::kDirectoryRemains;
  return entryRemoved ? 0 : lock_status::kEntryNotRemoved;
}

// Takes the lock on drive and then clears the same lock from secondDrive. The result is that of
// the first step alone; what happens during the clearing does not change it.
int LockWorkDirectory(std::string_view secondDrive, std::string_view drive,
                      std::string_view directory, int nameMode) {
  const int result = AcquireLockEntry(drive, directory, nameMode);
  // "c" and "C" name one drive, whose lock was just taken and must stay.
  if (result == lock_status::kTaken &&
      platform::AsciiUpper(platform::TrimRight(secondDrive, platform::kBlanksAndZeros)) !=
          platform::AsciiUpper(platform::TrimRight(drive, platform::kBlanksAndZeros))) {
    RemoveLock(secondDrive, directory, nameMode);
  }
  if (result == lock_status::kOwnEntry) {
    // PELMOT.LOK is a probe made on drive and looked for on secondDrive. When the entry shows up
    // there, both letters lead to one directory, and the lock is left alone because removing it
    // would take away the caller's own.
    AcquireLockEntry(drive, "PELMOT.LOK", nameMode);
    const LockPaths second = ResolveLock(secondDrive, "PELMOT.LOK", nameMode);
    if (second.status != 0 || !IsDirectory(second.entry)) {
      RemoveLock(secondDrive, directory, nameMode);
    }
    // The probe is removed whichever way the test went, so that it does not remain behind as a
    // lock.
    RemoveLock(drive, "PELMOT.LOK", nameMode);
  }
  return result;
}

// Trims blanks and zeros at the end only, so a blank inside the path stays, and the caller's text
// is not altered. MakeDirectory in the DOS services instead cuts at the first blank.
int LocksMakeDirectory(std::string_view path) {
  const HostPathResult host = ResolveDosPath(platform::TrimRight(path, platform::kBlanksAndZeros));
  if (host.status != 0) return host.status;
  if (::mkdir(host.path.c_str(), 0777) == 0) return 0;
  return errno == ENOENT ? dos_code::kPathNotFound : DosFunctionCodeFromErrno(errno, host.path);
}

int LocksRemoveDirectory(std::string_view path) {
  const std::string dosPath = platform::TrimRight(path, platform::kBlanksAndZeros);
  platform::DriveMap& drives = platform::Drives();
  try {
    // DOS refuses to remove the current directory of a drive.
    const platform::DosPath abs = drives.Absolute(dosPath);
    // "C:." stands for the current directory of drive C, whichever drive is current.
    const platform::DosPath current = drives.Absolute(std::string(1, abs.drive) + ":.");
    // The root has no components and passes this test, leaving its refusal to rmdir. Comparing in
    // upper case catches the current directory however the caller spelled it.
    if (!abs.components.empty() &&
        platform::AsciiUpper(abs.ToString()) == platform::AsciiUpper(current.ToString())) {
      return dos_code::kCurrentDirectory;
    }
  } catch (const std::exception&) {
    return dos_code::kInvalidDrive;
  }
  const HostPathResult host = ResolveDosPath(dosPath);
  if (host.status != 0) return host.status;
  if (::rmdir(host.path.c_str()) == 0) return 0;
  // A missing directory is path not found even when its parent exists; DosFunctionCodeFromErrno
  // alone would answer file not found.
  return errno == ENOENT ? dos_code::kPathNotFound : DosFunctionCodeFromErrno(errno, host.path);
}

// Unlike ChangeDirectory in the DOS services, this needs no ending blank and reports which DOS
// code applied instead of one refused status.
int LocksChangeDirectory(std::string_view path) {
  try {
    platform::Drives().ChangeDirectory(platform::TrimRight(path, platform::kBlanksAndZeros));
  } catch (const platform::DosError& e) {
    return e.code() == platform::dos_error::kPathNotFound ? dos_code::kPathNotFound
                                                          : DosFunctionCodeFromRuntime(e.code());
  } catch (const std::exception&) {
    return dos_code::kGeneralFailure;
  }
  return 0;
}

// Clears the read-only bit before deleting, so read-only files are deleted too. A missing file
// already fails in that first step, with the code that ClearFileAttributes finds. A directory gets
// through it but is refused by unlink.
int DeleteFile(std::string_view name) {
  int mask = dos_attribute::kReadOnly;
  if (const int status = ClearFileAttributes(name, mask); status != 0) return status;
  const HostPathResult host = ResolveDosPath(platform::TrimRight(name, platform::kBlanksAndZeros));
  if (host.status != 0) return host.status;
  if (::unlink(host.path.c_str()) != 0) return DosFunctionCodeFromErrno(errno, host.path);
  return 0;
}

// Answers 1 for any drive when ZQU begins with "ALLOY", -1 for a known network file system, and 0
// for the rest, including a bad or unmapped drive. Callers that only ask whether the drive is
// remote must therefore test for nonzero, not for a sign.
int IsRemoteDrive(std::string_view drive) {
  if (const char* zqu = std::getenv("ZQU"); zqu != nullptr && std::strncmp(zqu, "ALLOY", 5) == 0) {
    return 1;
  }
  const std::string prefix = DrivePrefix(drive);
  if (prefix.empty()) return 0;
  const char letter = platform::AsciiUpper(prefix[0]);
  platform::DriveMap& drives = platform::Drives();
  if (!drives.IsMapped(letter)) return 0;
  struct statfs fs {};
  if (::statfs(drives.Root(letter).c_str(), &fs) != 0) return 0;
  // Network file systems by their magic numbers; these are the kernel's
  // and must not change.
  static constexpr unsigned long kRemote[] = {
      0x6969,      // NFS
      0x517B,      // SMB
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x564C,      // NCP
      0x73757245,  // Coda
      0x5346414F,  // AFS
      0x01021997,  // 9P
      0x00C36400,  // Ceph
      0x0BD00BD0,  // Lustre
      0x01161970,  // GFS2
      0x7461636F,  // OCFS2
  };
  // f_type can be signed, so a value with its top bit set, such as 0xFF534D42, may arrive
  // sign-extended to 64 bits. Keeping the low 32 bits lets it match the table.
  const unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
  for (unsigned long remote : kRemote) {
    if (type == remote) return -1;
  }
  return 0;
}

int GetFileAttributes(std::string_view name) {
  const HostPathResult host = ResolveDosPath(platform::TrimRight(name, platform::kBlanksAndZeros));
  if (host.status != 0) return -1;
  struct stat st {};
  if (::stat(host.path.c_str(), &st) != 0) return -1;
  const bool directory = S_ISDIR(st.st_mode);
  int attributes = StoredAttributes(host.path);
  // With nothing stored, a file counts as changed since its last backup (archive, 0x20), and a
  // directory starts from 0.
  if (attributes < 0) attributes = directory ? 0 : dos_attribute::kArchive;
  // Read-only and directory come from the host, not from the stored byte, so a chmod made outside
  // shows at once. A stored 0x23 reads as 0x22 while the owner may write and as 0x23 when not.
  attributes &= ~(dos_attribute::kReadOnly | dos_attribute::kDirectory | dos_attribute::kVolume);
  if ((st.st_mode & S_IWUSR) == 0) attributes |= dos_attribute::kReadOnly;
  if (directory) attributes |= dos_attribute::kDirectory;
  return attributes;
}

// Stores the byte in the extended attribute and expresses read-only as missing write permission.
// The order is fixed: make the file writable if need be, store the byte, then set the final
// permissions, since a file made read-only first would refuse the attribute.
int SetFileAttributes(std::string_view name, int attributes) {
  const HostPathResult host = ResolveDosPath(platform::TrimRight(name, platform::kBlanksAndZeros));
  if (host.status != 0) return host.status;
  struct stat st {};
  if (::stat(host.path.c_str(), &st) != 0) return DosFunctionCodeFromErrno(errno, host.path);
  const bool directory = S_ISDIR(st.st_mode);
  if (attributes < 0 || attributes > 0xFF || (attributes & dos_attribute::kVolume) != 0 ||
      ((attributes & dos_attribute::kDirectory) != 0 && !directory)) {
    return dos_code::kAccessDenied;
  }
  // The directory bit is accepted for a directory but not stored, as GetFileAttributes takes it
  // from the host.
  attributes &= ~dos_attribute::kDirectory;
  const mode_t original = st.st_mode & 07777;
  // Clearing read-only gives write back to the owner, and to the group
  // where the group may read; never to others. A file that is not
  // read-only keeps its permissions.
  const mode_t writable = (original & S_IWUSR) != 0
                              ? original
                              : original | S_IWUSR | ((original & S_IRGRP) != 0 ? S_IWGRP : 0);
  // Setting read-only removes write from everyone: 0644 becomes 0444. Clearing it turns 0444 into
  // 0664, and 0400 into 0600 because the group may not read there.
  const mode_t wanted =
      (attributes & dos_attribute::kReadOnly) ? (original & ~mode_t{0222}) : writable;
  // Setting an extended attribute needs write permission.
  if ((original & S_IWUSR) == 0 && ::chmod(host.path.c_str(), writable) != 0) {
    return DosFunctionCodeFromErrno(errno, host.path);
  }
  char value[8];
  std::snprintf(value, sizeof value, "0x%02X", attributes);
  // Only the four characters are stored, without the ending zero; StoredAttributes adds its own
  // after reading.
  if (::setxattr(host.path.c_str(), kDosAttributeName, value, std::strlen(value), 0) != 0) {
    // The chmod below may change errno, so it is saved first.
    const int err = errno;
    // These two bits survive without the extended attribute: read-only lives in the permissions,
    // and archive is what GetFileAttributes assumes for a file. On such a file system 0x21 is
    // accepted, while 0x22 is refused with its hidden bit and the permissions are put back.
    const int keptWithoutXattr = dos_attribute::kReadOnly | dos_attribute::kArchive;
    if (!XattrUnsupported(err) || (attributes & ~keptWithoutXattr) != 0) {
      ::chmod(host.path.c_str(), original);
      return XattrUnsupported(err) ? dos_code::kAccessDenied
                                   : DosFunctionCodeFromErrno(err, host.path);
    }
  }
  if (::chmod(host.path.c_str(), wanted) != 0) return DosFunctionCodeFromErrno(errno, host.path);
  return 0;
}

// Searches the whole text in either letter case, so a match in the directory part counts as well.
bool IsNeverReadOnlyName(std::string_view name) {
  const std::string upper = platform::AsciiUpper(name);
  return upper.find("ZQDF") != std::string::npos || upper.find("ZQFREE") != std::string::npos ||
         upper.find("TULWEX") != std::string::npos;
}

// Adds the requested bits to those the file has, and never takes one away except read-only for the
// names above. The caller's variable receives the combined value.
int SetDataFileAttributes(std::string_view name, int& attributes) {
  attributes |= GetFileAttributes(name);
  if (attributes != 0 && IsNeverReadOnlyName(name)) attributes &= ~dos_attribute::kReadOnly;
  int status = SetFileAttributes(name, attributes);
  // The shareable bit needs the extended attribute, so where that is not supported a second try
  // goes without it: 0xA0 fails, then 0x20 is set. The caller's value keeps the bit.
  if (status != 0 && (attributes & dos_attribute::kShareable) != 0) {
    status = SetFileAttributes(name, attributes & 0x7F);
  }
  return status;
}

// On entry mask holds the bits to clear, on return the attributes that remain: a file with 0x21
// and mask 0x01 gives 0x20. When the attributes cannot be read, mask stays as it was.
int ClearFileAttributes(std::string_view name, int& mask) {
  const int current = GetFileAttributes(name);
  if (current < 0) {
    // GetFileAttributes says only -1, so the path is resolved and examined again to learn the
    // reason. A stat that now succeeds gives access denied.
    const HostPathResult host =
        ResolveDosPath(platform::TrimRight(name, platform::kBlanksAndZeros));
    if (host.status != 0) return host.status;
    struct stat st {};
    return ::stat(host.path.c_str(), &st) != 0 ? DosFunctionCodeFromErrno(errno, host.path)
                                               : dos_code::kAccessDenied;
  }
  mask = current & ~mask;
  return SetFileAttributes(name, mask);
}

// Uses pattern both ways: the wildcard goes in when mode is 1, and the found name comes out, empty
// when there are no more. Any other mode continues with the list in buffer. The whole value of
// mode is compared here, not its low byte as in FindFile.
void FindFirstFileName(int mode, std::string& pattern, FindBuffer& buffer) {
  if (mode == 1) {
    buffer.names = MatchingFileNames(platform::TrimRight(pattern, platform::kBlanksAndZeros));
    buffer.next = 0;
    buffer.active = true;
  }
  // The pattern has to be searched before this line, because the same string now takes the answer.
  pattern.clear();
  while (buffer.active && buffer.next < buffer.names.size()) {
    const std::string& found = buffer.names[buffer.next++];
    if (!found.empty() && found[0] != '.') {
      pattern = found;
      return;
    }
  }
}

}  // namespace zq::common
