// Decodes and re-encodes the largest policy work file the line table allows
// (206 coverage lines with their secondary lines, package, manual lines and
// memo), and compares that with a plain copy of the same bytes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fixtures/policy_fixture.hpp"
#include "formats/policy_work_file.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  using namespace zq;
  const std::vector<std::uint8_t> bytes =
      fixtures::PolicyWorkFileBytes(fixtures::LargestPolicyOptions());
  const std::size_t records = bytes.size() / formats::kPolicyRecordSize;
  constexpr int kRounds = 2000;

  std::uint64_t check = 0;
  const Clock::time_point codecStart = Clock::now();
  for (int round = 0; round < kRounds; ++round) {
    formats::PolicyWorkFile file = formats::DecodePolicyWorkFile(bytes, true);
    const std::vector<std::uint8_t> again = formats::EncodePolicyWorkFile(file, true);
    check += again[static_cast<std::size_t>(round) % again.size()];
  }
  const double codecSeconds = Seconds(Clock::now() - codecStart);

  std::vector<std::uint8_t> copy(bytes.size());
  const Clock::time_point copyStart = Clock::now();
  for (int round = 0; round < kRounds; ++round) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    // Two passes over the data, as decode and encode make.
    std::vector<std::uint8_t> again(copy.begin(), copy.end());
    check += again[static_cast<std::size_t>(round) % again.size()];
  }
  const double copySeconds = Seconds(Clock::now() - copyStart);

  const double total = static_cast<double>(records) * kRounds;
  std::printf("policy work file of %zu records, %d rounds\n", records, kRounds);
  std::printf("decode + encode: %.0f records/s (%.3f s)\n", total / codecSeconds, codecSeconds);
  std::printf("byte copy:       %.0f records/s (%.3f s)\n", total / copySeconds, copySeconds);
  std::printf("codec / copy time ratio: %.1f\n", codecSeconds / copySeconds);
  std::printf("(check %llu)\n", static_cast<unsigned long long>(check));
  return 0;
}
