// MULTMGR.EXE in a real terminal (tmux) on a fresh sample installation, as
// a new user meets it: the main menu, F2, the hand-over to the menu shell
// and the terminal given back. Skipped without tmux or a build directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/sample_installation.hpp"
#include "multipliers/multiplier_files.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"
#include "platform/tmux_testing.hpp"

namespace zq::multipliers {
namespace {

// Both tests run the real program in a terminal, while the test process works on the same
// installation through its own environment and drive table. SetUp therefore fills both from the
// sample it has just built.
class MultMgrTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
    // GTEST_SKIP returns from SetUp, and gtest then does not run the test body, so the tests
    // themselves need not ask again whether the build or tmux is there.
    if (build.empty()) GTEST_SKIP() << "ZQ_BUILD_DIR is not set";
    if (!platform::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    // The New York quote alone: the state and revision lists hold one each.
    sample_ = fixtures::BuildSampleInstallation(
        dir_.path(), fixtures::NewYorkOnlyOptions(std::filesystem::path(build) / "programs"));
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
  // The clear matters: the typed command itself contains STATUS= and would satisfy the later wait
  // while still on the screen. The echo runs after the program has ended, so its number shows both
  // the exit status and that the shell has the terminal back.
  tmux.Keys({"clear; env -u ZQ_KEYS -u ZQ_TRANSCRIPT " + program + "; echo STATUS=$?", "Enter"});
  // This is the text of the last menu row. Waiting for an earlier row could capture a half-drawn
  // menu.
  std::string screen = tmux.WaitFor("Print Loss Cost Multipliers");
  // The block is searched as one string, so the order of the rows, the empty rows between them and
  // the absence of trailing blanks count as much as the words.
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
  // The whole file is compared, so a second or left-over line fails as well as a wrong one.
  EXPECT_EQ(platform::ReadTextLines(sample_.HostPath("C:\\ZQ\\QWH.")),
            (std::vector<std::string>{"RUN QUOTE.EXE"}));
}

TEST_F(MultMgrTerminalTest, ANewcomerCreatesARevisionAndListsItOnTheScreen) {
  const std::string program = sample_.HostPath("C:\\ZQ\\MULTMGR.EXE").string();
  platform::TmuxSession tmux("zqmultmgr");
  int status = 0;
  tmux.Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t"}, &status);
  ASSERT_EQ(status, 0);
  // ZQ_TODAY fixes the program's date, so the date field opens with 07/01/94 whatever day the test
  // runs. The wait below relies on that.
  tmux.Keys(
      {"clear; env -u ZQ_KEYS -u ZQ_TRANSCRIPT ZQ_TODAY=1994-07-01 " + program + "; echo STATUS=$?",
       "Enter"});
  tmux.WaitFor("Print Loss Cost Multipliers");
  // Create: the company, then the date typed over today's.
  tmux.Keys({"1"});
  tmux.WaitFor("Select Company");
  tmux.Keys({"1"});
  std::string screen = tmux.WaitFor("07/01/94");
  EXPECT_NE(screen.find("Enter Effective Date"), std::string::npos) << screen;
  // Six digits without slashes replace the offered date. The header line then shows it as
  // 01/01/93.
  tmux.Keys({"0", "1", "0", "1", "9", "3"});
  screen = tmux.WaitFor("Edit Minimum Premiums");
  // The header line takes the first 25 characters of the company name, which is why the expected
  // text stops after a single C.
  EXPECT_NE(screen.find("New York 01/01/93 EMPIRE MUTUAL INSURANCE C"), std::string::npos)
      << screen;
  // Edit Territories, Add, General Liability, territory 12, done.
  tmux.Keys({"1"});
  tmux.WaitFor("Add");
  tmux.Keys({"1"});
  tmux.WaitFor("Select Line");
  // UpdateLineDate turns choice 7 into line code 8, because choices 1 and 2 share code 1.
  tmux.Keys({"7", "Enter"});
  tmux.WaitFor("Territory Numbers");
  tmux.Keys({"12", "Enter"});
  // AddTerritories writes what was typed only when the entry ends. F2 goes back to the edit menu,
  // where F1 would go to the line menu.
  tmux.Keys({"F2"});
  tmux.WaitFor("Edit Minimum Premiums");
  // F2 at the edit menu finishes Create and brings up the display question. F1 would lead back to
  // the date entry.
  tmux.Keys({"F2"});
  tmux.WaitFor("Allow display");
  tmux.Keys({"1"});
  tmux.WaitFor("Print Loss Cost Multipliers");
  // Print it to the screen: the revision is the earlier of two dates.
  tmux.Keys({"6"});
  tmux.WaitFor("Select Company");
  tmux.Keys({"1"});
  tmux.WaitFor("Effective Date");
  tmux.Keys({"1"});
  tmux.WaitFor("Print to Screen");
  tmux.Keys({"1"});
  screen = tmux.WaitFor("TERRITORY 012");
  EXPECT_NE(screen.find("Loss Cost Multiplier Revision:  New York 01/01/93"), std::string::npos)
      << screen;
  // No factor was edited, and no earlier revision was there to copy from, so these are the values
  // a new territory record starts with.
  EXPECT_NE(screen.find("Group 1      1.000       1.000"), std::string::npos) << screen;
  tmux.Keys({"Enter"});
  tmux.WaitFor("TERRITORY 012");
  tmux.Keys({"Enter"});
  tmux.WaitFor("Select Company");
  tmux.Keys({"F1"});
  tmux.WaitFor("Print Loss Cost Multipliers");
  tmux.Keys({"F2"});
  screen = tmux.WaitFor("STATUS=");
  EXPECT_NE(screen.find("STATUS=0"), std::string::npos) << screen;
  // From here on the files are read by the test's own process after the program has ended, so the
  // checks cover what reached the disk and not what was on the screen.
  const MultiplierFiles files("C:", 0);
  const auto header = files.ReadRevisionHeader("NY010193.LO1");
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->LineFirstRecord(formats::kGeneralLiabilityLineCode), 2);
  EXPECT_EQ(
      files.ListTerritories("NY010193.LO1", formats::kGeneralLiabilityLineCode, FleetStatus::kNone)
          .territories,
      (std::vector<std::string>{"012"}));
}

}  // namespace
}  // namespace zq::multipliers
