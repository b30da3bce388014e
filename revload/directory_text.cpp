/*
 * Turns a DOS path into a host directory to remove, and finds text without regard to ASCII case.
 * RemoveDirectory cuts the path at its blank, resolves it, rejects what is no directory or is some
 * drive's current one, and only then calls rmdir; each outcome is a status in the first argument.
 */
#include "revload/directory_text.hpp"

#include <unistd.h>

#include <cerrno>

#include "common/files/dos_codes.hpp"
#include "platform/dos_path.hpp"

namespace zq::revload {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The current directory of a drive may not be removed, as on DOS.
bool IsACurrentDirectory(const std::filesystem::path& host) {
  platform::DriveMap& drives = platform::Drives();
  std::error_code ec;
  for (const char letter : drives.MappedDrives()) {
    const std::string current = std::string(1, letter) + ":" + drives.CurrentDirectory(letter);
    // With an error code passed in, equivalent answers false for a path it cannot examine, so such
    // a drive does not count as a match.
    if (std::filesystem::equivalent(drives.HostPath(current), host, ec)) return true;
  }
  return false;
}

}  // namespace

void RemoveDirectory(int& status, std::string& path) {
  const std::size_t blank = path.find(' ');
  if (blank == std::string::npos) {
    status = remove_directory_status::kNoBlank;
    return;
  }
  // The caller's text is changed before the checks, so it stays cut even when the removal fails.
  path[blank] = '\0';
  const std::string dosPath = path.substr(0, path.find('\0'));
  const common::HostPathResult host = common::ResolveDosPath(dosPath);
  if (host.status != 0) {
    status = remove_directory_status::kPathNotFound;
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(host.path, ec)) {
    status = remove_directory_status::kPathNotFound;
    return;
  }
  if (IsACurrentDirectory(host.path)) {
    status = remove_directory_status::kOtherError;
    return;
  }
  // rmdir removes an empty directory only, so files still inside are never lost here.
  status = ::rmdir(host.path.c_str()) == 0 ? remove_directory_status::kRemoved
                                           : remove_directory_status::kOtherError;
}

void FindTextNoCase(int& position, std::string_view text, std::string_view search) {
  position = 0;
  if (text.empty()) return;
  // Adding to start, rather than subtracting the sizes, avoids unsigned wrap-around when the
  // search is longer than the text. An empty search matches at once and gives 1; "files" in "x
  // FILES" matches at start 2 and gives 3.
  for (std::size_t start = 0; start + search.size() <= text.size(); ++start) {
    bool same = true;
    for (std::size_t i = 0; same && i < search.size(); ++i) {
      same = UpperAscii(text[start + i]) == UpperAscii(search[i]);
    }
    if (same) {
      position = static_cast<int>(start) + 1;
      return;
    }
  }
}

}  // namespace zq::revload
