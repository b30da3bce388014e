// The record sorter against std::sort of the same records in memory, for
// 10^5 and 10^6 records of 32 and 256 bytes, with a table that holds every
// record (no run files) and with one of 1 MiB (run files and merges).
// The sorter's time includes writing the sorted file.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/record_sorter.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kKeyLength = 8;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

template <std::size_t N>
double StdSortSeconds(const std::vector<char>& data, std::size_t count) {
  std::vector<std::array<char, N>> records(count);
  std::memcpy(records.data(), data.data(), count * N);
  const auto start = Clock::now();
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return std::memcmp(a.data(), b.data(), kKeyLength) < 0;
  });
  const double seconds = Seconds(start);
  if (std::memcmp(records.front().data(), records.back().data(), kKeyLength) > 0) std::puts("?");
  return seconds;
}

double SorterSeconds(const std::vector<char>& data, std::size_t count, std::size_t length,
                     std::size_t workArea, int& runFiles) {
  zq::common::RecordSorter sorter(workArea);
  zq::common::SortControl control;
  control.recordLength = static_cast<std::int16_t>(length);
  control.keyLength = kKeyLength;
  control.allowDuplicates = 1;
  const auto start = Clock::now();
  control.sortOperation = 0;
  sorter.Command(control, "SORTED.TMP");
  for (std::size_t i = 0; i < count && control.sortOperation == 0; ++i) {
    control.sortOperation = 1;
    sorter.Command(control, std::string_view(data.data() + i * length, length));
  }
  if (control.sortOperation == 0) {
    control.sortOperation = 2;
    sorter.Command(control, "");
  }
  const double seconds = Seconds(start);
  if (control.sortOperation != 0) std::printf("  sorter status %d\n", control.sortOperation);
  runFiles = sorter.RunFilesWritten();
  return seconds;
}

}  // namespace

int main() {
  zq::platform::TempDir dir;
  zq::platform::Drives().MapDrive('C', dir.path());
  zq::platform::Drives().SetCurrentDrive('C');
  std::printf("%9s %6s %10s %6s %11s %11s %7s\n", "records", "bytes", "table", "runs", "sorter s",
              "std::sort s", "ratio");
  std::mt19937_64 random(42);
  for (const std::size_t count : {std::size_t{100000}, std::size_t{1000000}}) {
    for (const std::size_t length : {std::size_t{32}, std::size_t{256}}) {
      std::vector<char> data(count * length);
      for (char& c : data) c = static_cast<char>(random());
      const double reference =
          length == 32 ? StdSortSeconds<32>(data, count) : StdSortSeconds<256>(data, count);
      for (const std::size_t workArea : {count * length + 4096, std::size_t{1} << 20}) {
        int runFiles = 0;
        const double sorter = SorterSeconds(data, count, length, workArea, runFiles);
        std::printf("%9zu %6zu %10zu %6d %11.3f %11.3f %7.2f\n", count, length, workArea, runFiles,
                    sorter, reference, sorter / reference);
      }
    }
  }
  return 0;
}
