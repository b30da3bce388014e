// Encodes the shared block a pass hands over at its chain (the generation-18
// layout, about 130 KB, its prompt texts full) against copying the same
// number of bytes into a new buffer.
#include <cstring>
#include <vector>

#include "bench/bench_support.hpp"
#include "glrate/rater_shared_block.hpp"

namespace {

using namespace zq;

glrate::RaterSharedBlock HandedOverBlock() {
  glrate::RaterSharedBlock block;
  for (std::string& text : block.promptTable.texts) {
    text = std::string(glrate::RaterSharedBlock::kPromptTextCapacity, '\\');
  }
  for (std::string& word : block.startupTables.promptDictionary) word = "Liability";
  for (std::string& name : block.regionStrings) name = "REGION VALUE";
  block.classRecordText = std::string(glrate::RaterSharedBlock::kClassRecordTextCapacity, 'C');
  for (std::size_t n = 0; n < 206; ++n) block.lineTable[0][n] = static_cast<std::int16_t>(n + 2);
  return block;
}

void Encode(benchmark::State& state) {
  const glrate::RaterSharedBlock block = HandedOverBlock();
  const std::vector<std::uint8_t> encoded = block.Encode();
  bench::PairedTimer timer;
  for (auto _ : state) {
    timer.Subject(state, [&] {
      std::vector<std::uint8_t> bytes = block.Encode();
      benchmark::DoNotOptimize(bytes.data());
    });
    timer.Baseline([&] {
      std::vector<std::uint8_t> bytes(encoded.size());
      std::memcpy(bytes.data(), encoded.data(), encoded.size());
      benchmark::DoNotOptimize(bytes.data());
    });
  }
  timer.Report(state);
  state.counters["bytes"] = static_cast<double>(encoded.size());
}

}  // namespace

BENCHMARK(Encode)->Name("shared block encode vs copy")->UseManualTime();
BENCHMARK_MAIN();
