/*
 * Turns DOS paths into host paths. Absolute fills in a missing drive and current directory and
 * resolves the components; HostPath then puts them below the drive's host root, looking up
 * existing names without regard to case. Both work on the map's shared state: one optional root
 * and one current directory per letter, and the current drive. That state is read from the
 * environment by FromEnvironment and written back by ExportToEnvironment. Letters become array
 * places through Index, which rejects anything but A to Z.
 */
#include "platform/dos_path.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"

namespace zq::platform {
namespace {

bool IsDosNameChar(unsigned char c) {
  if (IsAsciiLetterOrDigit(static_cast<char>(c))) return true;
  // Dot, colon, slashes, wildcards and blank are absent, so a name made of these characters is a
  // single path component.
  static constexpr std::string_view kExtra = "!#$%&'()-@^_`{}~";
  return kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

// Splits "A\B/C" into components, applying "." and "..".
void ApplyComponents(std::vector<std::string>& parts, std::string_view rest) {
  // Works on a list that may already hold the current directory, so ".." can climb out of it:
  // {"ZQ"} with "..\X" becomes {"X"}. At the root ".." removes nothing.
  std::size_t pos = 0;
  while (pos <= rest.size()) {
    std::size_t next = rest.find_first_of("\\/", pos);
    if (next == std::string_view::npos) next = rest.size();
    std::string part = Trim(rest.substr(pos, next - pos), kBlanks, kBlanksAndZeros);
    // "QWH." is the name QWH with an empty extension, as DOS takes it.
    if (part != "." && part != "..") {
      while (!part.empty() && part.back() == '.') part.pop_back();
    }
    // Empty parts come from a leading, doubled or trailing separator, and from a part such as
    // "..." that has lost all its dots.
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    pos = next + 1;
  }
}

// The first entry of the directory whose name is `part` without regard to
// case, or "". Read with readdir and compared in place: a directory that a
// load fills is searched for every new name, and a path object an entry
// would cost more than the comparison.
std::string EntryIgnoringCase(const std::string& directory, std::string_view part) {
  // A directory that cannot be opened counts as one without a match.
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    // This view points into the entry readdir returned, which the next call may overwrite; a match
    // is therefore copied into found.
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name.size() == part.size() && EqualIgnoringAsciiCase(name, part)) {
      found = name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string DosPath::ToString() const {
  std::string out;
  out += drive;
  out += ":\\";
  // Without components the result is the root itself, "C:\", with its backslash.
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) out += '\\';
    out += components[i];
  }
  return out;
}

bool IsPlainDosName(std::string_view name) {
  // Only the first dot splits the name. A second one falls into the extension and fails there, as
  // a dot is no name character: "A.B.C" has the extension "B.C".
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  for (unsigned char c : base)
    if (!IsDosNameChar(c)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view ext = name.substr(dot + 1);
  // The countrywide revision archives carry the state code "++".
  if (ext == "++") return true;
  if (ext.empty() || ext.size() > 3) return false;
  for (unsigned char c : ext)
    if (!IsDosNameChar(c)) return false;
  return true;
}

// The check runs on the name after its padding is cut off, so inner blanks still fail: "ZQREV   "
// gives "ZQREV", but "A B" throws.
std::string CheckedDosName(std::string_view paddedName) {
  const std::string name = TrimRight(paddedName, kBlanksAndZeros);
  if (!IsPlainDosName(name)) {
    throw DosError(dos_error::kBadFileName, "Bad file name \"" + name + "\"");
  }
  return name;
}

int DriveMap::Index(char letter) {
  const int c = AsciiUpper(letter);
  if (c < 'A' || c > 'Z') throw DosError(dos_error::kBadFileName, "Bad drive letter");
  return c - 'A';
}

DriveMap DriveMap::FromEnvironment() {
  DriveMap map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string var = std::string("ZQ_DRIVE_") + letter;
    if (const char* root = std::getenv(var.c_str()); root != nullptr && *root != '\0') {
      map.MapDrive(letter, root);
      const std::string cwdVar = std::string("ZQ_CWD_") + letter;
      if (const char* cwd = std::getenv(cwdVar.c_str()); cwd != nullptr) {
        std::vector<std::string> parts;
        // Taken as written; whether the directory exists is not checked here.
        ApplyComponents(parts, cwd);
        map.currentDirs_[Index(letter)] = parts;
      }
    }
  }
  const std::vector<char> mapped = map.MappedDrives();
  // With no drive mapped the current drive stays C, and the first use of a path throws from Root.
  if (mapped.empty()) return map;
  map.currentDrive_ = mapped.front();
  // A mapped ZQ_CURRENT_DRIVE settles the matter, and the directories from ZQ_CWD_ stay as read.
  // Otherwise the first mapped letter stands unless the host directory picks another.
  if (const char* cur = std::getenv("ZQ_CURRENT_DRIVE");
      cur != nullptr && *cur != '\0' && map.IsMapped(cur[0])) {
    map.currentDrive_ = AsciiUpper(cur[0]);
    return map;
  }
  // The host working directory selects the drive (and its directory) it lies in.
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return map;
  for (char letter : mapped) {
    const std::filesystem::path root =
        std::filesystem::weakly_canonical(*map.roots_[Index(letter)], ec);
    if (ec) continue;
    const std::filesystem::path rel = cwd.lexically_relative(root);
    // A first step of ".." means the working directory lies outside this root. With the root
    // /srv/c, /srv/c/ZQ/DATA gives ZQ/DATA and is accepted, while /srv gives ".." and is passed
    // over.
    if (rel.empty() || *rel.begin() == "..") continue;
    map.currentDrive_ = letter;
    std::vector<std::string> parts;
    // A working directory equal to the root gives ".", which leaves the list empty.
    for (const auto& p : rel)
      if (p != ".") parts.push_back(p.string());
    // Replaces what ZQ_CWD_ set for this drive. The loop then ends, so of several roots that hold
    // the working directory the first letter wins.
    map.currentDirs_[Index(letter)] = parts;
    break;
  }
  return map;
}

void DriveMap::MapDrive(char letter, const std::filesystem::path& hostRoot) {
  roots_[Index(letter)] = hostRoot;
}

bool DriveMap::IsMapped(char letter) const {
  const int c = AsciiUpper(letter);
  if (c < 'A' || c > 'Z') return false;
  return roots_[c - 'A'].has_value();
}

const std::filesystem::path& DriveMap::Root(char letter) const {
  const auto& root = roots_[Index(letter)];
  if (!root) {
    const char upper = AsciiUpper(letter);
    throw DosError(dos_error::kDiskNotReady, std::string("Drive ") + upper +
                                                 ": is not mapped (set ZQ_DRIVE_" + upper +
                                                 " to its host directory)");
  }
  return *root;
}

std::vector<char> DriveMap::MappedDrives() const {
  std::vector<char> out;
  for (int i = 0; i < 26; ++i)
    if (roots_[i]) out.push_back(static_cast<char>('A' + i));
  return out;
}

void DriveMap::SetCurrentDrive(char letter) {
  // Called for its exception alone: an unmapped letter must throw before the current drive
  // changes.
  Root(letter);
  currentDrive_ = AsciiUpper(letter);
}

std::string DriveMap::CurrentDirectory(char letter) const {
  std::string out = "\\";
  const auto& parts = currentDirs_[Index(letter)];
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  return out;
}

// Changes the directory of the drive named in the path but not the current drive. The check comes
// before the assignment, so a failed call leaves the old directory in force.
void DriveMap::ChangeDirectory(std::string_view dosPath) {
  const DosPath abs = Absolute(dosPath);
  std::error_code ec;
  if (!std::filesystem::is_directory(HostPath(abs), ec)) {
    throw DosError(dos_error::kPathNotFound, "Path not found " + abs.ToString());
  }
  currentDirs_[Index(abs.drive)] = abs.components;
}

// A drive without a backslash is relative to that drive's own directory: with C at \ZQ, "C:ZQP"
// gives C:\ZQ\ZQP and "C:\ZQP" gives C:\ZQP.
DosPath DriveMap::Absolute(std::string_view dosPath) const {
  DosPath out;
  std::string_view rest = dosPath;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.size() >= 2 && rest[1] == ':') {
    out.drive = AsciiUpper(rest[0]);
    rest.remove_prefix(2);
  } else {
    out.drive = currentDrive_;
  }
  // The root is not used here; the call makes an unmapped drive fail before its directory is
  // looked at.
  Root(out.drive);
  if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) {
    rest.remove_prefix(1);
  } else {
    out.components = currentDirs_[Index(out.drive)];
  }
  ApplyComponents(out.components, rest);
  return out;
}

std::filesystem::path DriveMap::HostPath(std::string_view dosPath) const {
  return HostPath(Absolute(dosPath));
}

std::filesystem::path DriveMap::HostPath(const DosPath& path) const {
  // Built as one string: a path object per step would parse the whole path
  // again at every step. A path that stands as written (the usual case) is
  // found with one stat; otherwise each component is looked for in turn.
  std::string host = Root(path.drive).native();
  if (!path.components.empty()) {
    const std::size_t rootSize = host.size();
    for (const std::string& part : path.components) {
      if (!host.empty() && host.back() != '/') host += '/';
      host += part;
    }
    struct stat status;
    if (::stat(host.c_str(), &status) == 0) return std::filesystem::path(std::move(host));
    // Cuts the failed attempt back to the root before the search by component.
    host.resize(rootSize);
  }
  // Once one component is missing, nothing below it can exist, so the rest is added in upper case
  // without a lookup. With Zq/data on the host, "ZQ\DATA\new.dat" becomes Zq/data/NEW.DAT.
  bool exists = true;
  for (const std::string& part : path.components) {
    if (!host.empty() && host.back() != '/') host += '/';
    const std::size_t start = host.size();
    if (exists) {
      host += part;
      struct stat status;
      // The exact spelling is tried first and wins over an entry that differs only in case.
      if (::stat(host.c_str(), &status) == 0) continue;
      host.resize(start);
      const std::string chosen = EntryIgnoringCase(host, part);
      if (!chosen.empty()) {
        host += chosen;
        continue;
      }
      exists = false;
    }
    host += AsciiUpper(part);
  }
  return std::filesystem::path(std::move(host));
}

// Variables of unmapped letters are left as they are. The backslash that starts each exported
// directory does no harm on reading, since ApplyComponents skips the empty part before it.
void DriveMap::ExportToEnvironment() const {
  for (int i = 0; i < 26; ++i) {
    if (!roots_[i]) continue;
    const char letter = static_cast<char>('A' + i);
    setenv((std::string("ZQ_DRIVE_") + letter).c_str(), roots_[i]->c_str(), 1);
    setenv((std::string("ZQ_CWD_") + letter).c_str(), CurrentDirectory(letter).c_str(), 1);
  }
  const char cur[2] = {currentDrive_, '\0'};
  setenv("ZQ_CURRENT_DRIVE", cur, 1);
}

// Shared by the whole process: a drive or directory changed through it affects every later
// HostPath call, and environment changes after the first use are not seen.
DriveMap& Drives() {
  static DriveMap map = DriveMap::FromEnvironment();
  return map;
}

}  // namespace zq::platform
