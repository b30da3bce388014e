// The trusted extractor of revision archives. A revision archive stands in
// for a self-extracting program: a ZIP archive, possibly behind an
// executable stub. It is opened here as data and never run. The command
// lines the loader writes for an archive come here through the runner:
//
//   ARCHIVE -o @LIST [DIR]   the members named in the list file, one a line
//   ARCHIVE -o DIR NAME      the one member NAME
//
// into the DOS directory DIR (the current directory when absent). Only
// plain 8.3 member names are accepted: an archive holding any other name
// (a path, a long name) is refused whole and nothing is written. Every
// member asked for is read and checked before the first one is written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zq::platform {

// Exit codes, as the loader reads them back through KELVERR; 0 and 50 are
// fixed by the loader, the others only need to be above 0.
namespace extractor_exit {
inline constexpr int kDone = 0;
inline constexpr int kBadArguments = 1;
inline constexpr int kBadArchive = 2;  // unreadable, truncated, or a member that fails its check
inline constexpr int kBadMemberName = 3;
inline constexpr int kMemberMissing = 4;
inline constexpr int kWriteFailed = 5;
inline constexpr int kDiskFull = 50;
}  // namespace extractor_exit

// Extracts as the arguments say; what it did and why it failed are written
// to the descriptor (the command's redirected output). Returns the exit code.
int ExtractRevisionArchive(const std::filesystem::path& archive,
                           const std::vector<std::string>& arguments, int outputDescriptor);

// Registers the extractor with the runner, so that a command line naming an
// archive extracts instead of failing.
void InstallArchiveExtractor();

}  // namespace zq::platform
