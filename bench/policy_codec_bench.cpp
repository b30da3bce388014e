// Decodes and re-encodes the largest policy work file the line table allows
// (206 coverage lines with their secondary lines, package, manual lines and
// memo), against a plain copy of the same bytes made twice, as decode and
// encode pass over them twice.
#include <cstring>
#include <vector>

#include "bench/bench_support.hpp"
#include "fixtures/policy_fixture.hpp"
#include "formats/policy_work_file.hpp"

namespace {

using namespace zq;

void Codec(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes =
      fixtures::PolicyWorkFileBytes(fixtures::LargestPolicyOptions());
  std::vector<std::uint8_t> copy(bytes.size());
  bench::PairedTimer timer;
  for (auto _ : state) {
    timer.Subject(state, [&] {
      formats::PolicyWorkFile file = formats::DecodePolicyWorkFile(bytes, true);
      std::vector<std::uint8_t> again = formats::EncodePolicyWorkFile(file, true);
      benchmark::DoNotOptimize(again.data());
    });
    timer.Baseline([&] {
      std::memcpy(copy.data(), bytes.data(), bytes.size());
      std::vector<std::uint8_t> again(copy.begin(), copy.end());
      benchmark::DoNotOptimize(again.data());
    });
  }
  timer.Report(state);
  state.counters["records"] = benchmark::Counter(
      static_cast<double>(state.iterations() * (bytes.size() / formats::kPolicyRecordSize)),
      benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(Codec)->Name("policy work file decode + encode vs copy")->UseManualTime();
BENCHMARK_MAIN();
