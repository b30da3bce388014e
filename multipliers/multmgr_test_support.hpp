// For tests: MULTMGR run in the test's process on a fresh sample
// installation, its keys from a script and every screen it shows kept.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/installation_files.hpp"
#include "fixtures/multiplier_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "multipliers/multmgr.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {

// A console whose keys come from a script and whose screens are kept.
class RecordingBackend : public platform::ConsoleBackend {
 public:
  explicit RecordingBackend(std::vector<platform::Key> keys, std::vector<std::string>* screens)
      : keys_(std::move(keys)), screens_(screens) {}
  platform::Key ReadKey(const platform::Screen& screen) override {
    Keep(screen);
    if (next_ >= keys_.size()) throw platform::ScriptExhausted();
    return keys_[next_++];
  }
  bool KeyWaiting() override { return next_ < keys_.size(); }
  void Present(const platform::Screen& screen) override { Keep(screen); }
  void Finish(const platform::Screen& screen) override { Keep(screen); }

 private:
  void Keep(const platform::Screen& screen) {
    std::string text;
    for (const std::string& row : screen.Text()) text += row + "\n";
    screens_->push_back(text);
  }
  std::vector<platform::Key> keys_;
  std::size_t next_ = 0;
  std::vector<std::string>* screens_;
};

class MultMgrRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The New York quote alone: the state and revision lists hold one each.
    sample_ = fixtures::BuildSampleInstallation(dir_.path(), fixtures::NewYorkOnlyOptions());
    for (const auto& [name, value] : sample_.environment) platform::SetEnvironment(name, value);
    platform::Drives() = sample_.drives;
    platform::SetEnvironment("ZQ_TODAY", "1994-07-01");
    // The menu shell is there: the check looks for its file alone.
    platform::ReplaceFile(Sys("QW.EXE"), std::vector<std::uint8_t>{'M', 'Z'});
  }
  std::filesystem::path Sys(std::string_view name) const {
    return sample_.HostPath("C:\\ZQ\\" + std::string(name));
  }
  int Run(std::string_view keys) {
    screens_.clear();
    platform::Console console(
        std::make_unique<RecordingBackend>(platform::ParseKeyScript(keys), &screens_));
    MultMgr program(console);
    const int status = program.Run();
    console.Finish();
    userCode_ = program.userCode();
    return status;
  }
  std::vector<std::string> Handover() const {
    if (!std::filesystem::exists(Sys("QWH"))) return {};
    return platform::ReadTextLines(Sys("QWH"));
  }
  void SetZqp(int flag, const std::string& returnProgram) {
    formats::ParameterFile p = fixtures::SampleParameterFile();
    if (flag > 0) p.SetFlag(flag, true);
    p.SetString(5, returnProgram);
    fixtures::WriteParameterFile(Sys("ZQP"), p);
  }
  bool AnyScreenHas(std::string_view text) const {
    for (const std::string& s : screens_) {
      if (s.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The last screen that shows the text.
  std::string ScreenWith(std::string_view text) const {
    for (auto s = screens_.rbegin(); s != screens_.rend(); ++s) {
      if (s->find(text) != std::string::npos) return *s;
    }
    return std::string();
  }
  std::filesystem::path LossCost(std::string_view name) const {
    return sample_.HostPath("C:\\ZQ\\LOSSCOST\\" + std::string(name));
  }

  platform::TempDir dir_;
  fixtures::SampleInstallation sample_;
  std::vector<std::string> screens_;
  char userCode_ = 0;
};

}  // namespace zq::multipliers
