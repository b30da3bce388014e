// MULTMGR.EXE in a real terminal (tmux) on a fresh sample installation, as
// a new user meets it: the main menu, F2, the hand-over to the menu shell
// and the terminal given back. Skipped without tmux or a build directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/sample_installation.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"
#include "platform/tmux_testing.hpp"

namespace zq::multipliers {
namespace {

class MultMgrTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
    if (build.empty()) GTEST_SKIP() << "ZQ_BUILD_DIR is not set";
    if (!platform::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    fixtures::SampleOptions options;
    options.programsDirectory = std::filesystem::path(build) / "programs";
    sample_ = fixtures::BuildSampleInstallation(dir_.path(), options);
    for (const auto& [name, value] : sample_.environment) platform::SetEnvironment(name, value);
    platform::Drives() = sample_.drives;
  }

  platform::TempDir dir_;
  fixtures::SampleInstallation sample_;
};

TEST_F(MultMgrTerminalTest, MainMenuThenF2HandsOverToTheMenuShell) {
  const std::string program = sample_.HostPath("C:\\ZQ\\MULTMGR.EXE").string();
  platform::TmuxSession tmux("zqmultmgr");
  int status = 0;
  tmux.Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t"}, &status);
  ASSERT_EQ(status, 0);
  tmux.Keys({"clear; env -u ZQ_KEYS -u ZQ_TRANSCRIPT " + program + "; echo STATUS=$?", "Enter"});
  std::string screen = tmux.WaitFor("Print Loss Cost Multipliers");
  const std::string menu =
      "                       \u2551     Loss Cost Multipliers     \u2551\n"
      "                       \u255a\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u255d\n"
      "\n"
      "Select Action\n"
      "\n"
      "When Done Press F2\n"
      "\n"
      " 1 - Create\n"
      "\n"
      " 2 - Edit\n"
      "\n"
      " 3 - Delete\n"
      "\n"
      " 4 - Create Loss Cost Multiplier Diskette\n"
      "\n"
      " 5 - Load Loss Cost Multiplier Diskette\n"
      "\n"
      " 6 - Print Loss Cost Multipliers\n";
  EXPECT_NE(screen.find(menu), std::string::npos) << screen;
  tmux.Keys({"F2"});
  screen = tmux.WaitFor("STATUS=");
  EXPECT_NE(screen.find("STATUS=0"), std::string::npos) << screen;
  EXPECT_EQ(platform::ReadTextLines(sample_.HostPath("C:\\ZQ\\QWH.")),
            (std::vector<std::string>{"RUN QUOTE.EXE"}));
}

}  // namespace
}  // namespace zq::multipliers
