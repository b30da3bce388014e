// CopyFile against the system's cp on a 100 MB file in a scratch
// directory (removed afterwards); the best of three runs of each.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/block_copy.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

bool RunCp(const std::string& from, const std::string& to) {
  std::vector<char*> argv = {const_cast<char*>("cp"), const_cast<char*>(from.c_str()),
                             const_cast<char*>(to.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  zq::platform::TempDir dir;
  zq::platform::Drives().MapDrive('C', dir.path());
  zq::platform::Drives().SetCurrentDrive('C');
  constexpr std::size_t kBytes = 100u << 20;
  {
    std::vector<char> block(1 << 20);
    std::ofstream out(dir.path() / "SOURCE.DAT", std::ios::binary);
    for (std::size_t i = 0; i < kBytes / block.size(); ++i) {
      for (std::size_t j = 0; j < block.size(); ++j) block[j] = static_cast<char>((i * 7 + j) >> 2);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  const std::string source = (dir.path() / "SOURCE.DAT").string();
  double copyBest = 1e9;
  double cpBest = 1e9;
  for (int round = 0; round < 3; ++round) {
    std::filesystem::remove(dir.path() / "TARGET.DAT");
    auto start = Clock::now();
    const int status = zq::common::CopyFile("SOURCE.DAT", "TARGET.DAT");
    copyBest = std::min(copyBest, Seconds(start));
    if (status != 0) std::printf("CopyFile status %d\n", status);
    std::filesystem::remove(dir.path() / "CP.DAT");
    start = Clock::now();
    if (!RunCp(source, (dir.path() / "CP.DAT").string())) std::puts("cp failed");
    cpBest = std::min(cpBest, Seconds(start));
  }
  std::printf("100 MB: CopyFile %.3f s (%.0f MB/s), cp %.3f s (%.0f MB/s), ratio %.2f\n", copyBest,
              100 / copyBest, cpBest, 100 / cpBest, copyBest / cpBest);
  return 0;
}
