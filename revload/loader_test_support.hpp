// For the loader's tests: a sample installation with drive A: (the source
// drive of its work file) over a scratch directory that stands for the
// diskette, and the loader run in process on a scripted console.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/revision_disk_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "platform/archive/archive_extractor.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"
#include "revload/revision_loader.hpp"

namespace zq::revload::testing {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The built programs on the program drive: the loader hands over to them.
    fixtures::SampleOptions options;
    const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
    if (!build.empty()) options.programsDirectory = std::filesystem::path(build) / "programs";
    sample_ = fixtures::BuildSampleInstallation(dir_.path() / "office", options);
    for (const auto& [name, value] : sample_.environment) platform::SetEnvironment(name, value);
    platform::UnsetEnvironment("KELVERR");
    platform::Drives() = sample_.drives;
    std::filesystem::create_directories(Disk());
    platform::Drives().MapDrive('A', Disk());
    platform::InstallArchiveExtractor();
  }
  void TearDown() override { platform::SetArchiveRunner(nullptr); }

  std::filesystem::path Disk() const { return dir_.path() / "diskette"; }
  std::filesystem::path Zq() const { return sample_.root / "C" / "ZQ"; }
  std::filesystem::path Transcript() const { return dir_.path() / "transcript"; }

  // Runs the loader with the keys (script notation); the exit status.
  int Run(const std::string& commandLine, const std::string& keys) {
    platform::Console console(
        platform::MakeScriptBackend(platform::ParseKeyScript(keys), Transcript().string()));
    const int status = RunRevisionLoader(console, commandLine);
    console.Finish();
    return status;
  }
  std::string Screens() const { return ReadText(Transcript()); }
  // State and revision id of every live entry of ZQREV ("NYGL0295").
  std::vector<std::string> ListEntries() const {
    std::vector<std::string> out;
    const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(Zq() / "ZQREV");
    for (std::size_t at = 256; at + 256 <= bytes.size(); at += 256) {
      if (bytes[at] == ' ') continue;
      std::string id(reinterpret_cast<const char*>(bytes.data() + at + 4), 6);
      while (!id.empty() && id.back() == ' ') id.pop_back();
      out.push_back(std::string(reinterpret_cast<const char*>(bytes.data() + at), 2) + id);
    }
    return out;
  }
  bool Listed(const std::string& entry) const {
    const auto all = ListEntries();
    return std::find(all.begin(), all.end(), entry) != all.end();
  }
  // What the stand-ins of the installer and the return program recorded.
  std::string StandIns() const { return ReadText(Zq() / "STANDINS.LOG"); }
  std::vector<std::string> Log() const {
    const auto path = Zq() / "ZQREVGRP";
    if (!std::filesystem::exists(path)) return {};
    return platform::ReadTextLines(path);
  }

  platform::TempDir dir_;
  fixtures::SampleInstallation sample_;
};

}  // namespace zq::revload::testing
