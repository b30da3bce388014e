#include "common/files/block_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/files/dos_codes.hpp"
#include "platform/file_calls.hpp"
#include "platform/replacement_file.hpp"

namespace zq::common {
namespace {

constexpr std::size_t kMaxName = 127;

std::string_view Name(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return CutAtBlank(text);
}

bool IsFullDisk(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// A copy that is synced before it takes its name starts the writing out of
// each stretch as soon as it is copied, so that the sync at the end waits
// for little more than the last stretch instead of the whole file.
constexpr std::size_t kWritebackStretch = std::size_t{8} << 20;

class Writeback {
 public:
  Writeback(int fd, bool enabled) : fd_(fd), enabled_(enabled) {}
  std::size_t Chunk() const { return enabled_ ? kWritebackStretch : std::size_t{1} << 30; }
  void Copied(std::size_t n) {
    copied_ += static_cast<off_t>(n);
    if (!enabled_ || copied_ - started_ < static_cast<off_t>(kWritebackStretch)) return;
    // Only a hint: the sync at the end is what counts.
    ::sync_file_range(fd_, started_, copied_ - started_, SYNC_FILE_RANGE_WRITE);
    started_ = copied_;
  }

 private:
  int fd_;
  bool enabled_;
  off_t copied_ = 0;
  off_t started_ = 0;
};

// Copies the rest of in to out: 0, or the copy status of the failure.
int CopyData(int in, int out, bool synced) {
  Writeback writeback(out, synced);
  // In the kernel where it can; through a buffer where it cannot.
  bool kernel = true;
  for (;;) {
    const ssize_t n = platform::file_calls::CopyRange(in, out, writeback.Chunk());
    if (n > 0) {
      writeback.Copied(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF) {
      kernel = false;
      break;
    }
    return IsFullDisk(errno) ? copy_status::kShortWrite : copy_status::kReadFailed;
  }
  if (kernel) return 0;
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return copy_status::kReadFailed;
    }
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = platform::file_calls::Write(out, buffer.data() + done,
                                                      static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return copy_status::kShortWrite;
      done += put;
    }
    writeback.Copied(static_cast<std::size_t>(got));
  }
}

}  // namespace

int CopyFile(std::string_view source, std::string_view target) {
  const std::string_view sourceName = Name(source);
  const std::string_view targetName = Name(target);
  if (sourceName.empty() || sourceName.size() > kMaxName) return copy_status::kSourceNotOpened;
  const HostPathResult from = ResolveDosPath(sourceName);
  if (from.status != 0) return copy_status::kSourceNotOpened;
  const int in = ::open(from.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return copy_status::kSourceNotOpened;
  struct stat sourceStat {};
  if (::fstat(in, &sourceStat) != 0 || S_ISDIR(sourceStat.st_mode)) {
    ::close(in);
    return copy_status::kSourceNotOpened;
  }
  auto fail = [&](int status) {
    ::close(in);
    return status;
  };
  if (targetName.empty() || targetName.size() > kMaxName)
    return fail(copy_status::kTargetNotCreated);
  const HostPathResult to = ResolveDosPath(targetName);
  if (to.status != 0) return fail(copy_status::kTargetNotCreated);
  struct stat targetStat {};
  if (::stat(to.path.c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
      targetStat.st_ino == sourceStat.st_ino) {
    return fail(copy_status::kSameFile);
  }

  platform::ReplacementFile out;
  if (out.Create(to.path) != 0) return fail(copy_status::kTargetNotCreated);
  // Shareable (and archive, as a new file); a file system that cannot keep
  // the attribute gets none, as DOS systems without it did.
  static constexpr char kShareable[] = "0xA0";
  ::fsetxattr(out.Descriptor(), "user.DOSATTRIB", kShareable, std::strlen(kShareable), 0);
  if (const int status = CopyData(in, out.Descriptor(), out.Replaces()); status != 0) {
    return fail(status);
  }
  // A copy that replaces a file reaches the disk before it takes its name,
  // and the name after it, as the file written in place and synced would.
  if (out.Finish() != 0) return fail(copy_status::kCloseFailed);
  if (::close(in) != 0) return copy_status::kCloseFailed;
  if (out.Publish() != 0) return copy_status::kTargetNotCreated;
  // The new file stands under the name, but the name may not have reached
  // the disk: reported as the failed close it is.
  if (out.Replaces() && out.SyncDirectory() != 0) return copy_status::kCloseFailed;
  return copy_status::kCopied;
}

}  // namespace zq::common
