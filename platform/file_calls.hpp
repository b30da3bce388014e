// The calls through which every file the system writes reaches the disk:
// write, sync, rename and close. Program and library code call these in
// place of the host's; tests fail one of them on purpose (see
// FileFaultInjection below) to show that a failing disk never leaves a
// replaced file half written or two files that change together apart.
//
// Each call returns what the host call returns and sets errno as it does.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace zq::platform::file_calls {

ssize_t Write(int fd, const void* data, std::size_t size);
ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset);
// A copy in the kernel (copy_file_range): counted as a write.
ssize_t CopyRange(int in, int out, std::size_t size);
int Sync(int fd);
int Rename(const char* from, const char* to);
int Close(int fd);

// Writes all of the bytes (retrying short writes and EINTR): 0 or errno.
int WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace zq::platform::file_calls

namespace zq::platform {

// The kinds of call a test can make fail.
enum class FileCall { kWrite, kSync, kRename, kClose };

// The seam for tests. While one of these lives, every call of the file
// layer is counted by kind; when `failAt` is given, the failAt-th call of
// `kind` (counting from 1) does nothing and fails with `error` (ENOSPC,
// EIO, EROFS, ...); with `andLater`, so does every later one of the kind (a
// disk that has gone read-only). A failed close still closes the descriptor, as the
// host's close does. One injection at a time; not for production code.
//
// A sweep over every call of one kind:
//
//   int calls;
//   {
//     FileFaultInjection count;
//     RunTheReplacement();
//     calls = count.Calls(FileCall::kWrite);
//   }
//   for (int n = 1; n <= calls; ++n) {
//     ResetTheFiles();
//     FileFaultInjection fault(FileCall::kWrite, n, ENOSPC);
//     RunTheReplacement();          // must take its own error path
//     EXPECT_TRUE(fault.Fired());
//     ExpectOldFilesOrCompleteNewOnes();
//   }
//
// platform/file_fault_testing.hpp does this over every kind (SweepFileFaults).
class FileFaultInjection {
 public:
  // Counts only.
  FileFaultInjection();
  FileFaultInjection(FileCall kind, int failAt, int error, bool andLater = false);
  FileFaultInjection(const FileFaultInjection&) = delete;
  FileFaultInjection& operator=(const FileFaultInjection&) = delete;
  ~FileFaultInjection();

  // Calls of the kind made so far, the failed one included.
  int Calls(FileCall kind) const;
  // True once the chosen call has failed.
  bool Fired() const;
};

}  // namespace zq::platform
