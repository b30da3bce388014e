// The record sorter (adding every record and writing the sorted file)
// against std::sort of the same records in memory, for 10^5 and 10^6
// records of 32 and 256 bytes, with a table that holds every record (no
// run files) and with one of 1 MiB (run files and merges), each time into
// a new file. The sorter's peak heap is a counter too: with run files it
// stays near the table's size whatever the number of records.
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "common/files/record_sorter.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace {

std::atomic<std::size_t> gLiveHeap{0};
std::atomic<std::size_t> gPeakHeap{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t live = gLiveHeap += malloc_usable_size(p);
  std::size_t peak = gPeakHeap.load();
  while (live > peak && !gPeakHeap.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  gLiveHeap -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

// The heap of the whole program is counted, so that the sorter's can be read.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using namespace zq;
constexpr std::size_t kKeyLength = 8;
const platform::TempDir* gDir = nullptr;
constexpr std::size_t kRunFileTable = std::size_t{1} << 20;

const std::vector<char>& Records(std::size_t count, std::size_t length) {
  static std::vector<char> data;
  static std::size_t made = 0;
  if (made != count * length) {
    std::mt19937_64 random(42);
    data.assign(count * length, 0);
    for (char& c : data) c = static_cast<char>(random());
    made = data.size();
  }
  return data;
}

template <std::size_t N>
void StdSort(const std::vector<char>& data, std::size_t count, bench::PairedTimer& timer) {
  std::vector<std::array<char, N>> records(count);
  std::memcpy(records.data(), data.data(), count * N);
  timer.Baseline([&] {
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
      return std::memcmp(a.data(), b.data(), kKeyLength) < 0;
    });
  });
  benchmark::DoNotOptimize(records.front());
}

// Adds every record and writes the sorted file: the sorter's status.
int Sort(const std::vector<char>& data, std::size_t count, std::size_t length, std::size_t workArea,
         int& runFiles) {
  common::RecordSorter sorter(workArea);
  common::SortControl control;
  control.recordLength = static_cast<std::int16_t>(length);
  control.keyLength = kKeyLength;
  control.allowDuplicates = 1;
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
  runFiles = sorter.RunFilesWritten();
  return control.sortOperation;
}

void Sorter(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto length = static_cast<std::size_t>(state.range(1));
  const bool runFiles = state.range(2) != 0;
  const std::size_t workArea = runFiles ? kRunFileTable : count * length + 4096;
  const std::vector<char>& data = Records(count, length);
  bench::PairedTimer timer;
  int runs = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    // Sorted into a new file each time: what is timed is the sort, not the
    // flush that replacing the last round's file calls for.
    std::filesystem::remove(gDir->path() / "SORTED.TMP");
    int status = 0;
    const std::size_t before = gLiveHeap.load();
    gPeakHeap = before;
    timer.Subject(state, [&] { status = Sort(data, count, length, workArea, runs); });
    peak = std::max(peak, gPeakHeap.load() - before);
    if (status != 0) {
      state.SkipWithError(("sorter status " + std::to_string(status)).c_str());
      break;
    }
    if (length == 32) {
      StdSort<32>(data, count, timer);
    } else {
      StdSort<256>(data, count, timer);
    }
  }
  timer.Report(state);
  state.counters["runs_written"] = runs;
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const platform::TempDir dir;
  gDir = &dir;
  platform::Drives().MapDrive('C', dir.path());
  platform::Drives().SetCurrentDrive('C');
  benchmark::RegisterBenchmark("sorter vs std::sort", Sorter)
      ->ArgNames({"records", "bytes", "run_files"})
      ->ArgsProduct({{100000, 1000000}, {32, 256}, {0, 1}})
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
