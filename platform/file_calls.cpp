/*
 * Puts one check, Inject, in front of the host's file calls; it counts the call by kind and
 * decides whether it fails before the host does the work. The counters and the chosen failure are
 * process-wide atomics: Start fills them when a FileFaultInjection is constructed, and the
 * destructor switches the check off, so the object itself holds no state. With no injection
 * active, the wrappers go straight on to the host.
 */
#include "platform/file_calls.hpp"

#include <stdio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace zq::platform {
namespace {

// Plain atomics: the sorter and the copier may be driven from more than one
// thread in a test, and production code pays one relaxed load per call.
std::atomic<bool> active{false};
// Indexed by the FileCall value, so the size must match the number of kinds in that enum.
std::array<std::atomic<int>, 4> calls{};
// No FileCall has the value -1, so an injection that only counts never fails a call.
std::atomic<int> failKind{-1};
std::atomic<int> failAt{0};
std::atomic<int> failError{0};
std::atomic<bool> fired{false};
std::atomic<bool> failLater{false};

// True when this call is to fail; errno is then set.
bool Inject(FileCall kind) {
  if (!active.load(std::memory_order_relaxed)) return false;
  const int k = static_cast<int>(kind);
  const int n = calls[static_cast<std::size_t>(k)].fetch_add(1) + 1;
  if (failKind.load() != k) return false;
  // With failAt 2, call 1 passes and call 2 fails; call 3 passes again unless failLater is set.
  if (failLater.load() ? n < failAt.load() : n != failAt.load()) return false;
  fired.store(true);
  errno = failError.load();
  return true;
}

void Start(int kind, int at, int error, bool later) {
  failLater.store(later);
  for (auto& c : calls) c.store(0);
  failKind.store(kind);
  failAt.store(at);
  failError.store(error);
  fired.store(false);
  if (active.exchange(true)) std::abort();  // one injection at a time
}

}  // namespace

FileFaultInjection::FileFaultInjection() { Start(-1, 0, 0, false); }

FileFaultInjection::FileFaultInjection(FileCall kind, int at, int error, bool andLater) {
  Start(static_cast<int>(kind), at, error, andLater);
}

FileFaultInjection::~FileFaultInjection() {
  active.store(false);
  failKind.store(-1);
}

int FileFaultInjection::Calls(FileCall kind) const {
  return calls[static_cast<std::size_t>(kind)].load();
}

bool FileFaultInjection::Fired() const { return fired.load(); }

namespace file_calls {

ssize_t Write(int fd, const void* data, std::size_t size) {
  if (Inject(FileCall::kWrite)) return -1;
  return ::write(fd, data, size);
}

ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  if (Inject(FileCall::kWrite)) return -1;
  return ::pwrite(fd, data, size, offset);
}

ssize_t CopyRange(int in, int out, std::size_t size) {
  if (Inject(FileCall::kWrite)) return -1;
  // Null offsets make the kernel use and advance both descriptors' own file positions.
  return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}

int Sync(int fd) {
  if (Inject(FileCall::kSync)) return -1;
  return ::fsync(fd);
}

int Rename(const char* from, const char* to) {
  if (Inject(FileCall::kRename)) return -1;
  return ::rename(from, to);
}

int Close(int fd) {
  if (Inject(FileCall::kClose)) {
    // The real close may change errno, so the injected error is kept across it.
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return ::close(fd);
}

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = Write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing would repeat forever, so it is reported as a full disk.
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace file_calls
}  // namespace zq::platform
