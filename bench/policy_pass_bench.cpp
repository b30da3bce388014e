// The re-rating pass GLRA1 as a process, from its start to its chain, on
// the sample installation, for a policy of 1, 10 and 206 coverage lines
// (the last fills the line table on every subline, with every optional
// record). The chained program ends at once, so that only the pass is
// timed. Baseline: starting a process that ends at once, then restoring
// the stored policy and region files, copying both and syncing the two
// copies, as the pass syncs its two files before they take their names
// ("ratio"). The same without the sync is shown beside ("baseline_plain",
// "ratio_plain").
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "fixtures/policy_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace {

using namespace zq;

constexpr const char* kTrue = "/bin/true";

const fixtures::SampleInstallation* gSample = nullptr;

fixtures::PolicyFixtureOptions PolicyOfLines(int lines) {
  fixtures::PolicyFixtureOptions options = fixtures::SamplePolicyOptions();
  const fixtures::PolicyFixtureOptions largest = fixtures::LargestPolicyOptions();
  const int full =
      largest.linesPerSubline[0] + largest.linesPerSubline[1] + largest.linesPerSubline[2];
  if (lines >= full) {
    options.linesPerSubline = largest.linesPerSubline;
    options.firstLineNumber = largest.firstLineNumber;
  } else {
    // Spread over the sublines as a policy fills them, the first first.
    const int each = lines / 3;
    options.linesPerSubline = {lines - 2 * each, each, each};
    options.firstLineNumber = 1;
  }
  return options;
}

void Pass(benchmark::State& state) {
  const fixtures::SampleInstallation& sample = *gSample;
  const std::filesystem::path policy =
      sample.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  const std::filesystem::path region =
      sample.HostPath("D:\\" + std::string(fixtures::kSampleRegionFileName));
  const std::vector<std::uint8_t> bytes =
      fixtures::SamplePolicyBytes(PolicyOfLines(static_cast<int>(state.range(0))));
  const std::vector<std::uint8_t> regionBytes = platform::ReadWholeFile(region);
  const std::filesystem::path policyCopy = policy.string() + ".CPY";
  const std::filesystem::path regionCopy = region.string() + ".CPY";
  const auto over = std::filesystem::copy_options::overwrite_existing;
  double passSeconds = 0;
  double plainSeconds = 0;
  double syncSeconds = 0;
  for (auto _ : state) {
    // Every pass starts from the stored policy and region file.
    bench::WriteBytes(policy, bytes);
    bench::WriteBytes(region, regionBytes);
    const bench::Clock::time_point passStart = bench::Clock::now();
    const int status = platform::RunCommandLine("C:GLRA1.EXE");
    const double pass = bench::SecondsSince(passStart);
    state.SetIterationTime(pass);
    passSeconds += pass;
    if (status != 0) {
      state.SkipWithError(("GLRA1 ended with exit status " + std::to_string(status)).c_str());
      break;
    }
    const bench::Clock::time_point start = bench::Clock::now();
    if (bench::RunProcess({kTrue}) != 0) {
      state.SkipWithError("the baseline's process failed");
      break;
    }
    bench::WriteBytes(policy, bytes);
    bench::WriteBytes(region, regionBytes);
    std::filesystem::copy_file(policy, policyCopy, over);
    std::filesystem::copy_file(region, regionCopy, over);
    const bench::Clock::time_point copied = bench::Clock::now();
    bench::SyncFile(policyCopy);
    bench::SyncFile(regionCopy);
    plainSeconds += std::chrono::duration<double>(copied - start).count();
    syncSeconds += bench::SecondsSince(copied);
  }
  const double synced = plainSeconds + syncSeconds;
  state.counters["baseline"] = benchmark::Counter(synced, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = synced > 0 ? passSeconds / synced : 0;
  state.counters["baseline_plain"] =
      benchmark::Counter(plainSeconds, benchmark::Counter::kAvgIterations);
  state.counters["ratio_plain"] = plainSeconds > 0 ? passSeconds / plainSeconds : 0;
  state.counters["records"] = static_cast<double>(bytes.size() / 640);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  fixtures::SampleOptions sampleOptions;
  sampleOptions.programsDirectory = bench::BuildDirectory("programs");
  if (!std::filesystem::exists(sampleOptions.programsDirectory / "GLRA1.EXE")) {
    std::fprintf(stderr, "policy_pass_bench: build the programs first (%s)\n",
                 sampleOptions.programsDirectory.c_str());
    return 1;
  }
  const platform::TempDir dir;
  const fixtures::SampleInstallation sample =
      fixtures::BuildSampleInstallation(dir.path(), sampleOptions);
  gSample = &sample;
  for (const auto& [name, value] : sample.environment) platform::SetEnvironment(name, value);
  platform::Drives() = sample.drives;
  // The chain ends in a program that ends at once.
  const std::filesystem::path receiver =
      sample.HostPath("C:\\ZQ\\" + std::string(fixtures::kQuoteProgramName));
  std::filesystem::copy_file(kTrue, receiver, std::filesystem::copy_options::overwrite_existing);
  platform::ReplaceTextFile(dir.path() / "keys", {"", "", ""});
  platform::SetEnvironment("ZQ_KEYS", (dir.path() / "keys").string());
  platform::SetEnvironment("ZQ_TRANSCRIPT", (dir.path() / "transcript").string());

  benchmark::RegisterBenchmark("GLRA1 pass, coverage lines", Pass)
      ->ArgName("lines")
      ->Arg(1)
      ->Arg(10)
      ->Arg(206)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
