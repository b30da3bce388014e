// A file written beside its target and renamed over it when complete, so
// that a failed copy, expansion or sort leaves any earlier file of the
// target's name as it was and never a partial one.
#pragma once

#include <filesystem>

namespace zq::common {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { Abandon(); }

  // Creates the file beside the target: 0 or an errno value. A target that
  // is read-only or a directory cannot be replaced (EACCES, EISDIR), as DOS
  // could not create over it.
  int Create(const std::filesystem::path& target);
  int Descriptor() const { return fd_; }
  // True when a file of the target's name existed at Create.
  bool Replaces() const { return replaces_; }

  // Flushes (when asked) and closes: 0 or an errno value.
  int Close(bool sync);
  // Renames the closed file over the target: 0 or an errno value.
  int Publish();
  // Closes and removes the file beside the target, if it is still there.
  void Abandon();

 private:
  int fd_ = -1;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool replaces_ = false;
};

}  // namespace zq::common
