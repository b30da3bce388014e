// For tests: sweeps a failure over every write, sync, rename and close that
// an action makes (FileFaultInjection), one call at a time.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "platform/file_calls.hpp"

namespace zq::platform {

struct FileFault {
  FileCall kind;
  int n;      // the failed call of its kind, counting from 1
  int error;  // the errno it failed with
};

inline const char* FileCallName(FileCall kind) {
  switch (kind) {
    case FileCall::kWrite:
      return "write";
    case FileCall::kSync:
      return "sync";
    case FileCall::kRename:
      return "rename";
    case FileCall::kClose:
      return "close";
  }
  return "?";
}

inline std::string Describe(const FileFault& fault) {
  return std::string(FileCallName(fault.kind)) + " " + std::to_string(fault.n) + " fails with " +
         std::strerror(fault.error);
}

// Runs `reset` then `action(false)` once to count the calls, then for each
// kind and each n up to its count runs `reset`, then `action(true)` with the
// n-th call failing (the errors taken in turn: no space, I/O error,
// read-only file system), then `check`. `action` returns after its own
// error path; `check` sees the files left behind. Returns the number of
// calls swept.
inline int SweepFileFaults(const std::function<void()>& reset,
                           const std::function<void(bool faulted)>& action,
                           const std::function<void(const FileFault&)>& check) {
  static constexpr int kErrors[] = {ENOSPC, EIO, EROFS};
  static constexpr FileCall kKinds[] = {FileCall::kWrite, FileCall::kSync, FileCall::kRename,
                                        FileCall::kClose};
  int counts[4] = {};
  reset();
  {
    FileFaultInjection count;
    action(false);
    for (int k = 0; k < 4; ++k) counts[k] = count.Calls(kKinds[k]);
  }
  int swept = 0;
  for (int k = 0; k < 4; ++k) {
    for (int n = 1; n <= counts[k]; ++n) {
      const FileFault fault{kKinds[k], n, kErrors[(k + n) % 3]};
      SCOPED_TRACE(Describe(fault));
      reset();
      bool fired = false;
      {
        FileFaultInjection inject(fault.kind, fault.n, fault.error);
        action(true);
        fired = inject.Fired();
      }
      EXPECT_TRUE(fired);
      check(fault);
      ++swept;
    }
  }
  return swept;
}

}  // namespace zq::platform
