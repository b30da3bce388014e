#include "platform/replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_error.hpp"
#include "platform/file_calls.hpp"

namespace zq::platform {
namespace {

// Every extended attribute of the original goes onto the new file; what the
// file system or the user's rights refuse (a security label) is left out.
void CopyExtendedAttributes(const std::filesystem::path& from, int to) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (std::size_t pos = 0; pos < static_cast<std::size_t>(size);) {
    const char* name = names.data() + pos;
    pos += std::char_traits<char>::length(name) + 1;
    const ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<std::size_t>(length));
    const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
    if (got < 0) continue;
    [[maybe_unused]] const int set =
        ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0);
  }
}

}  // namespace

std::filesystem::path ReplacementFile::TempPathFor(const std::filesystem::path& target) {
  return target.parent_path() / ("." + target.filename().string() + ".ZQNEW");
}

int ReplacementFile::Create(const std::filesystem::path& target, ReadOnly readOnly) {
  Abandon();
  struct stat original {};
  if (::stat(target.c_str(), &original) == 0) {
    if (S_ISDIR(original.st_mode)) return EISDIR;
    if (readOnly == ReadOnly::kRefuse && (original.st_mode & S_IWUSR) == 0) return EACCES;
    replaces_ = true;
  } else {
    replaces_ = false;
  }
  // One left by a crash is taken over.
  std::filesystem::path temp = TempPathFor(target);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        replaces_ ? 0600 : 0666);
  if (fd < 0) return errno;
  if (replaces_) {
    // The owner first (a change of owner clears set-id bits), then the
    // mode. Another station's user may own the file: then at least its
    // group. What the file system refuses is left as made.
    // Nothing to change when the new file has them already.
    struct stat made {};
    const bool owned = ::fstat(fd, &made) == 0 && made.st_uid == original.st_uid &&
                       made.st_gid == original.st_gid;
    if (!owned && ::fchown(fd, original.st_uid, original.st_gid) != 0) {
      [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
    }
    [[maybe_unused]] const int moded = ::fchmod(fd, original.st_mode & 07777);
    CopyExtendedAttributes(target, fd);
  }
  fd_ = fd;
  target_ = target;
  temp_ = std::move(temp);
  return 0;
}

int ReplacementFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return EBADF;
  return file_calls::WriteAll(fd_, bytes);
}

int ReplacementFile::Finish(bool syncNew) {
  if (fd_ < 0) return EBADF;
  int err = 0;
  if ((replaces_ || syncNew) && file_calls::Sync(fd_) != 0) err = errno;
  if (file_calls::Close(std::exchange(fd_, -1)) != 0 && err == 0) err = errno;
  return err;
}

int ReplacementFile::Publish() {
  if (temp_.empty() || fd_ >= 0) return EBADF;
  if (file_calls::Rename(temp_.c_str(), target_.c_str()) != 0) return errno;
  temp_.clear();
  return 0;
}

int ReplacementFile::SyncDirectory() const {
  const std::filesystem::path directory = target_.parent_path();
  const int fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory the user may write in but not read cannot be opened to be
  // synced: its rename is as far as this user can take it.
  if (fd < 0) return errno == EACCES ? 0 : errno;
  int err = file_calls::Sync(fd) != 0 ? errno : 0;
  // Some file systems (network shares among them) cannot sync a directory
  // and say so; their renames are as durable as they make them.
  if (err == EINVAL || err == EOPNOTSUPP || err == EBADF) err = 0;
  // Nothing was written through this descriptor: its close cannot lose data.
  ::close(fd);
  return err;
}

void ReplacementFile::StartWriteback() const {
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int ReplacementFile::Commit(bool syncNew) {
  int err = Finish(syncNew);
  if (err == 0) err = Publish();
  if (err != 0) Abandon();
  return err;
}

void ReplacementFile::Abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

std::filesystem::path KeptPathFor(const std::filesystem::path& target) {
  return target.parent_path() / ("." + target.filename().string() + ".ZQOLD");
}

void ReplaceFilesTogether(std::span<const FileContents> files) {
  const std::size_t count = files.size();
  std::vector<std::unique_ptr<ReplacementFile>> made;
  // Written and synced, every one, before anything is renamed. A failure
  // here leaves the originals as they were; the files beside go with
  // `made`.
  for (const FileContents& file : files) {
    made.push_back(std::make_unique<ReplacementFile>());
    ReplacementFile& out = *made.back();
    const std::string name = file.hostPath.string();
    if (const int err = out.Create(file.hostPath); err != 0) ThrowErrno(err, "create", name);
    if (const int err = out.Write(file.bytes); err != 0) ThrowErrno(err, "write", name);
    // Every file's writing out is started before the first sync waits.
    out.StartWriteback();
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (const int err = made[i]->Finish(true); err != 0) {
      ThrowErrno(err, "write", files[i].hostPath.string());
    }
  }
  // The earlier files stay reachable under a second name until the last
  // rename (the last needs none: nothing follows its rename). A file system
  // without hard links keeps none, and a failed later rename cannot put an
  // earlier one back.
  std::vector<std::filesystem::path> kept(count);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (!made[i]->Replaces()) continue;
    const std::filesystem::path second = KeptPathFor(files[i].hostPath);
    // One left by an earlier run is taken over.
    int linked = ::link(files[i].hostPath.c_str(), second.c_str());
    if (linked != 0 && errno == EEXIST) {
      ::unlink(second.c_str());
      linked = ::link(files[i].hostPath.c_str(), second.c_str());
    }
    if (linked == 0) kept[i] = second;
  }
  auto dropKept = [&] {
    for (const std::filesystem::path& second : kept)
      if (!second.empty()) ::unlink(second.c_str());
  };
  for (std::size_t i = 0; i < count; ++i) {
    const int err = made[i]->Publish();
    if (err == 0) continue;
    // Put back the ones already renamed, the last first.
    bool restored = true;
    for (std::size_t j = i; j-- > 0;) {
      if (!made[j]->Replaces()) {
        if (::unlink(files[j].hostPath.c_str()) != 0) restored = false;
      } else if (kept[j].empty() ||
                 file_calls::Rename(kept[j].c_str(), files[j].hostPath.c_str()) != 0) {
        restored = false;
      } else {
        kept[j].clear();
      }
    }
    if (restored) {
      dropKept();
      ThrowErrno(err, "rename", files[i].hostPath.string());
    }
    // What could not be put back is left for the next start to settle.
    made[i]->Keep();
    throw DosError(RuntimeErrorFromErrno(err),
                   "rename " + files[i].hostPath.string() + ": " + std::strerror(err) +
                       "; the earlier files are put back at the next start");
  }
  dropKept();
}

void SettleFilesReplacedTogether(std::span<const std::filesystem::path> hostPaths) {
  bool anyKept = false;
  bool anyNew = false;
  for (const std::filesystem::path& path : hostPaths) {
    anyKept = anyKept || ::access(KeptPathFor(path).c_str(), F_OK) == 0;
    anyNew = anyNew || ::access(ReplacementFile::TempPathFor(path).c_str(), F_OK) == 0;
  }
  if (!anyKept) return;
  for (const std::filesystem::path& path : hostPaths) {
    const std::filesystem::path second = KeptPathFor(path);
    if (anyNew && ::access(second.c_str(), F_OK) == 0 &&
        file_calls::Rename(second.c_str(), path.c_str()) != 0) {
      ThrowErrno(errno, "rename", path.string());
    }
  }
  for (const std::filesystem::path& path : hostPaths) {
    ::unlink(KeptPathFor(path).c_str());
    if (anyNew) ::unlink(ReplacementFile::TempPathFor(path).c_str());
  }
}

}  // namespace zq::platform
