// The run-length expander's output rate against copying a file of the
// expanded size (CopyFile), on 64 MB of mixed literal and repeat packets;
// the best of three runs of each.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "common/block_copy.hpp"
#include "fixtures/run_length_fixture.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"
#include "revload/run_length.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main() {
  zq::platform::TempDir dir;
  zq::platform::Drives().MapDrive('C', dir.path());
  zq::platform::Drives().SetCurrentDrive('C');
  constexpr std::size_t kBytes = 64u << 20;
  // Rate tables: stretches of blanks and zeros between varied numbers.
  std::vector<std::uint8_t> data(kBytes);
  for (std::size_t i = 0; i < kBytes; ++i) {
    const std::size_t phase = (i / 48) % 4;
    data[i] = phase == 0   ? ' '
              : phase == 1 ? 0
                           : static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  }
  Write(dir.path() / "EXPANDED.DAT", data);
  const std::vector<std::uint8_t> packed = zq::fixtures::EncodeRunLength(data);
  Write(dir.path() / "PACKED.DAT", packed);
  data.clear();

  double expandBest = 1e9;
  double copyBest = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    if (const int status = zq::revload::ExpandRunLengthFile("PACKED.DAT", "OUT.DAT"); status != 0) {
      std::printf("expand status %d\n", status);
    }
    expandBest = std::min(expandBest, Seconds(start));
    std::filesystem::remove(dir.path() / "COPY.DAT");
    start = Clock::now();
    if (const int status = zq::common::CopyFile("EXPANDED.DAT", "COPY.DAT"); status != 0) {
      std::printf("copy status %d\n", status);
    }
    copyBest = std::min(copyBest, Seconds(start));
  }
  std::printf(
      "64 MB expanded from %.1f MB: expand %.3f s (%.0f MB/s), copy %.3f s (%.0f MB/s), "
      "ratio %.2f\n",
      static_cast<double>(packed.size()) / (1 << 20), expandBest, 64 / expandBest, copyBest,
      64 / copyBest, expandBest / copyBest);
  return 0;
}
