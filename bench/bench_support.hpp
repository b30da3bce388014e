// What the benchmarks share: every benchmark times its own work with the
// clock (manual time, so that setting up a round is not counted), times its
// baseline in the same iterations, and reports the baseline's time a round
// and the ratio of the two as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zq::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The two clocks of one benchmark, added up over its iterations.
class PairedTimer {
 public:
  // Times the benchmark's own work of one iteration and hands it to the
  // benchmark's manual time.
  template <typename Work>
  void Subject(benchmark::State& state, Work&& work) {
    const Clock::time_point start = Clock::now();
    work();
    const double seconds = SecondsSince(start);
    subject_ += seconds;
    state.SetIterationTime(seconds);
  }
  // Times the baseline's work of one iteration.
  template <typename Work>
  void Baseline(Work&& work) {
    const Clock::time_point start = Clock::now();
    work();
    baseline_ += SecondsSince(start);
  }
  // "baseline" is the baseline's seconds an iteration; "ratio" the
  // benchmark's time over its baseline's.
  void Report(benchmark::State& state) const {
    state.counters["baseline"] = benchmark::Counter(baseline_, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = Ratio();
  }
  double Ratio() const { return baseline_ > 0 ? subject_ / baseline_ : 0; }

 private:
  double subject_ = 0;
  double baseline_ = 0;
};

// Starts a program (searched on PATH when the name has no slash) and waits
// for it: its exit status, or 128 + the signal that ended it.
int RunProcess(const std::vector<std::string>& arguments);

// Writes the bytes as the whole content of the file (created or truncated).
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Flushes a file to the disk.
void SyncFile(const std::filesystem::path& path);

// The build tree's directory of a sibling output folder ("programs").
std::filesystem::path BuildDirectory(const std::string& folder);

}  // namespace zq::bench
