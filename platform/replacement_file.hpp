// The one way a file of the system is replaced: written in full beside its
// target under a hidden name, flushed, and renamed over it, so that a
// failure at any step leaves the earlier file of the target's name as it
// was and never a partial one. The new file takes the mode, the owner and
// group (as far as the user may set them) and every extended attribute of
// the file it replaces (the DOS attributes, ACLs, an office's own marks).
//
// Every write, sync, rename and close goes through file_calls, so tests can
// fail each of them in turn (FileFaultInjection).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace zq::platform {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { Abandon(); }

  // Whether a read-only target is refused (EACCES), as DOS could not
  // create over it; a directory is always refused (EISDIR).
  enum class ReadOnly { kRefuse, kReplace };

  // Creates the file beside the target and gives it the target's mode,
  // owner, group and extended attributes: 0 or an errno value.
  int Create(const std::filesystem::path& target, ReadOnly readOnly = ReadOnly::kRefuse);
  int Descriptor() const { return fd_; }
  // True when a file of the target's name existed at Create.
  bool Replaces() const { return replaces_; }
  const std::filesystem::path& Target() const { return target_; }
  // The name beside the target while the new file is not yet in place.
  const std::filesystem::path& TempPath() const { return temp_; }
  // The hidden name beside a target that its new file is written under.
  static std::filesystem::path TempPathFor(const std::filesystem::path& target);

  // Writes all of the bytes: 0 or an errno value.
  int Write(std::span<const std::uint8_t> bytes);
  // Flushes the file to the disk and closes it: 0 or an errno value. A new
  // file that replaces nothing is flushed only when `syncNew` is given.
  int Finish(bool syncNew = false);
  // Renames the finished file over the target: 0 or an errno value.
  int Publish();
  // Flushes the target's directory, so that the rename made by Publish
  // reaches the disk as well: 0 or an errno value. A file system that
  // cannot sync a directory, or a directory the user cannot read, gives 0.
  int SyncDirectory() const;
  // Finish and Publish; on failure the file beside is removed.
  int Commit(bool syncNew = false);
  // Closes and removes the file beside the target, if it is still there.
  void Abandon();
  // Leaves the finished file beside the target for SettleFilesReplacedTogether.
  void Keep() { temp_.clear(); }
  // Starts the writing out of what was written so far without waiting for
  // it, so that files synced one after another reach the disk in one commit
  // of the file system's journal: the later syncs find their files written.
  // Only a hint: the sync in Finish is what counts.
  void StartWriteback() const;

 private:
  int fd_ = -1;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool replaces_ = false;
};

// A file's new contents.
struct FileContents {
  std::filesystem::path hostPath;
  std::span<const std::uint8_t> bytes;
};

// Replaces files that change together (a policy and its region file) so
// that a failure leaves none of them changed: every new file is written in
// full beside its original and synced before the first rename; the earlier
// files are kept under a second name (a hard link) until the last rename,
// and a rename that fails puts them back. Raises the DosError of the failed
// step, naming the file; a read-only file is refused (error 70). A file
// that did not exist is created with the others.
//
// The window no error can reach: the process or the machine stopping
// between the first and the last rename. Then the earlier files stand
// under their second names, and the last file's new one beside it, until
// SettleFilesReplacedTogether puts the earlier ones back; a program calls
// it on the same files, in the same order, before it reads them.
void ReplaceFilesTogether(std::span<const FileContents> files);
// Puts back what an interrupted ReplaceFilesTogether of these files left:
// when a second name and a new file beside are still there, every file
// is put back as it was; when only second names are left the replacement
// was complete and they go. Raises the DosError of a failed rename.
void SettleFilesReplacedTogether(std::span<const std::filesystem::path> hostPaths);
// The second name of a file during ReplaceFilesTogether.
std::filesystem::path KeptPathFor(const std::filesystem::path& target);

}  // namespace zq::platform
