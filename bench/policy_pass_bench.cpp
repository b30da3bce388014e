// Times the whole re-rating pass GLRA1 as a process, from its start to its
// chain, on the sample installation: once with a policy whose line table is
// full on every subline (206 coverage lines with their secondary lines and
// every optional record) and once with a one-line policy. Beside it, the
// time to copy the same policy and region files. The chained program is a
// program that ends at once, so that only the pass is timed.
//
//   policy_pass_bench [rounds]      (run from the build tree: build/bench/)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/policy_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace {

using namespace zq;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::filesystem::path ProgramsDirectory() {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return self.parent_path().parent_path() / "programs";
}

struct Timing {
  double passSeconds = 0;
  double copySeconds = 0;
  std::size_t records = 0;
};

Timing TimePolicy(const fixtures::SampleInstallation& sample,
                  const fixtures::PolicyFixtureOptions& options, int rounds) {
  const std::filesystem::path policy =
      sample.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  const std::filesystem::path region =
      sample.HostPath("D:\\" + std::string(fixtures::kSampleRegionFileName));
  const std::vector<std::uint8_t> bytes = fixtures::SamplePolicyBytes(options);
  const std::vector<std::uint8_t> regionBytes = platform::ReadWholeFile(region);
  Timing t;
  t.records = bytes.size() / 640;
  for (int round = 0; round < rounds; ++round) {
    // Every pass starts from the stored policy and region file.
    platform::ReplaceFile(policy, bytes);
    platform::ReplaceFile(region, regionBytes);
    const Clock::time_point start = Clock::now();
    const int status = platform::RunCommandLine("C:GLRA1.EXE");
    t.passSeconds += Seconds(Clock::now() - start);
    if (status != 0) {
      std::fprintf(stderr, "GLRA1 ended with exit status %d\n", status);
      std::exit(1);
    }
  }
  const std::filesystem::path policyCopy = policy.string() + ".CPY";
  const std::filesystem::path regionCopy = region.string() + ".CPY";
  const auto over = std::filesystem::copy_options::overwrite_existing;
  const Clock::time_point start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::copy_file(policy, policyCopy, over);
    std::filesystem::copy_file(region, regionCopy, over);
  }
  t.copySeconds = Seconds(Clock::now() - start);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  platform::TempDir dir;
  fixtures::SampleOptions sampleOptions;
  sampleOptions.programsDirectory = ProgramsDirectory();
  if (!std::filesystem::exists(sampleOptions.programsDirectory / "GLRA1.EXE")) {
    std::fprintf(stderr, "policy_pass_bench: build the programs first (%s)\n",
                 sampleOptions.programsDirectory.c_str());
    return 1;
  }
  const fixtures::SampleInstallation sample =
      fixtures::BuildSampleInstallation(dir.path(), sampleOptions);
  for (const auto& [name, value] : sample.environment) platform::SetEnvironment(name, value);
  platform::Drives() = sample.drives;
  // The chain ends in a program that ends at once.
  const std::filesystem::path receiver =
      sample.HostPath("C:\\ZQ\\" + std::string(fixtures::kQuoteProgramName));
  std::filesystem::copy_file("/bin/true", receiver,
                             std::filesystem::copy_options::overwrite_existing);
  platform::ReplaceTextFile(dir.path() / "keys", {"", "", ""});
  platform::SetEnvironment("ZQ_KEYS", (dir.path() / "keys").string());
  platform::SetEnvironment("ZQ_TRANSCRIPT", (dir.path() / "transcript").string());

  fixtures::PolicyFixtureOptions full = fixtures::SamplePolicyOptions();
  const fixtures::PolicyFixtureOptions largest = fixtures::LargestPolicyOptions();
  full.linesPerSubline = largest.linesPerSubline;
  full.firstLineNumber = largest.firstLineNumber;
  fixtures::PolicyFixtureOptions one = full;
  one.linesPerSubline = {1, 0, 0};
  one.firstLineNumber = 1;

  std::printf("GLRA1 from start to chain, %d rounds each\n", rounds);
  for (const auto& [name, options] :
       {std::pair{"full line table", full}, std::pair{"one line", one}}) {
    const Timing t = TimePolicy(sample, options, rounds);
    std::printf(
        "%-16s %4zu records: pass %.2f ms, copy of policy and region files %.3f ms, "
        "pass / copy time ratio %.1f\n",
        name, t.records, 1000.0 * t.passSeconds / rounds, 1000.0 * t.copySeconds / rounds,
        t.passSeconds / t.copySeconds);
  }
  return 0;
}
