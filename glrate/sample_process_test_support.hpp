// For tests that run the programs as separate processes on a fresh sample
// installation: the built programs on its program drive, its drive map and
// environment in force, Return as the only key, the screens to a transcript.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/sample_installation.hpp"
#include "glrate/build_settings.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {

inline std::string ReadText(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The line of the quote program's report that shows the block layout it
// read: the version and line table of the build's family.
inline std::string BlockLayoutLine(const BuildSettings& settings) {
  const BlockLayout& layout = settings.forms.blockLayout;
  std::string line = "  block layout      version " + std::to_string(layout.version) +
                     ", line table of " + std::to_string(layout.lineTableEntries) + " entries";
  if (settings.forms.lineChangeWords) {
    line += ", line-change words \"Unchanged\" \"Added\" \"Amended\" \"Deleted\"";
  }
  // The single-module families carry six limit lists, generation 16 four
  // rows of the line table.
  if (settings.forms.SingleModule()) line += ", 6 limit lists";
  if (layout.lineTableRows == 4) line += ", 4 line-table rows";
  if (layout.texasValues) line += ", Texas values";
  return line + "\n";
}

// The slot 148 the build's prompt table asks.
inline std::string StateQuestionOf(const BuildSettings& settings) {
  switch (settings.stateQuestion) {
    case StateQuestion::kSurcharge:
      return std::string(settings.surchargeQuestion);
    case StateQuestion::kNewYork:
      return "\\1Select\\0 the type of code";
    case StateQuestion::kNone:
      break;
  }
  return {};
}

template <typename Base = ::testing::Test>
class SampleProcessFixture : public Base {
 protected:
  void SetUp() override {
    const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
    if (build.empty()) GTEST_SKIP() << "ZQ_BUILD_DIR is not set";
    sample_ = BuildSample(dir_.path(), std::filesystem::path(build) / "programs");
    for (const auto& [name, value] : sample_.environment) platform::SetEnvironment(name, value);
    platform::Drives() = sample_.drives;
    keys_ = dir_.path() / "keys";
    platform::ReplaceTextFile(keys_, {""});
    platform::SetEnvironment("ZQ_KEYS", keys_.string());
    platform::SetEnvironment("ZQ_TRANSCRIPT", (dir_.path() / "transcript").string());
  }
  void TearDown() override {
    platform::UnsetEnvironment("ZQ_KEYS");
    platform::UnsetEnvironment("ZQ_TRANSCRIPT");
    platform::SetEnvironment("ZQD", "C:");
  }
  // The installation the tests run on: the bundled sample, or a test's own.
  virtual fixtures::SampleInstallation BuildSample(const std::filesystem::path& root,
                                                   const std::filesystem::path& programs) {
    fixtures::SampleOptions options;
    options.programsDirectory = programs;
    return fixtures::BuildSampleInstallation(root, options);
  }
  std::filesystem::path PolicyPath() const {
    return sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  }
  std::filesystem::path RegionPath() const {
    return sample_.HostPath("D:\\" + std::string(fixtures::kSampleRegionFileName));
  }

  platform::TempDir dir_;
  fixtures::SampleInstallation sample_;
  std::filesystem::path keys_;
};

using SampleProcessTest = SampleProcessFixture<>;

}  // namespace zq::glrate
