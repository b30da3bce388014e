/*
 * Gives the fuzz targets one temporary directory per process, mapped as drive C. Put goes through
 * ScratchDrive, so the first call of either sets up the mapping that later "C:" paths rely on.
 */
#include "fuzz/fuzz_support.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace zq::fuzz {

const std::filesystem::path& ScratchDrive() {
  // Removed when the fuzzer ends the process.
  static const platform::TempDir dir;
  static const bool mapped = [] {
    platform::Drives().MapDrive('C', dir.path());
    platform::Drives().SetCurrentDrive('C');
    platform::Drives().ChangeDirectory("C:\\");
    return true;
  }();
  (void)mapped;
  return dir.path();
}

void Put(std::string_view name, Input bytes) {
  const std::filesystem::path path = ScratchDrive() / std::string(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Broken("cannot write the scratch file");
  // A write may take fewer bytes than asked, so it resumes at done; empty input skips the loop and
  // leaves an empty file.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) Broken("cannot write the scratch file");
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

}  // namespace zq::fuzz
