/*
 * Tests the trial program twice: in this process with scripted keys, searching the transcript of
 * its screens, and as the built program inside tmux, comparing the rows a user would see. In both,
 * the steps build on each other, since the trial keeps its answers from one menu to the next. The
 * terminal test waits for a known text before it sends more keys, so that no key comes before its
 * prompt.
 */
#include "common/console/contest.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/temp_dir.hpp"
#include "platform/tmux_testing.hpp"

namespace zq::common {
namespace {

using platform::RunHostProgram;
using platform::TmuxSession;

// Lets the expected rows be written without the blanks that fill a row up to the screen's width.
std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

TEST(ConsoleTrialTest, ScriptedWalk) {
  platform::TempDir dir;
  const std::string transcript = (dir.path() / "screens").string();
  // Factor 1.5 over 1.25 (gives 1.55), "ZED " over "ACME" (a blank ends it),
  // the line menu left with F1, the summaries between; exit.
  platform::Console console(
      platform::MakeScriptBackend(platform::ParseKeyScript("21.5\nx3ZED \nx1{F1}x5"), transcript));
  // The main menu takes its digit without Enter, and each x leaves a summary. Typing replaces the
  // default character by character: 1.5 covers "1.2" of 1.25 and the last 5 stays.
  RunConsoleTrial(console);
  console.Finish();
  std::ifstream in(transcript);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  EXPECT_NE(text.find("Enter Factor (.5 to 2) When Done Press F2? 1.25"), std::string::npos);
  EXPECT_NE(text.find("Line General Liability  Factor 1.55  Name ACME  Print 1"),
            std::string::npos);
  EXPECT_NE(text.find("Line General Liability  Factor 1.55  Name ZED  Print 1"), std::string::npos);
  EXPECT_NE(text.find("Select Line"), std::string::npos);
}

// Row 1 of the screen is index 0, so index 4 is the first row below the three header rows and a
// blank one.
std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::stringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(Trimmed(line));
  return lines;
}

TEST(ConsoleTrialTest, InARealTerminal) {
  int status = 0;
  RunHostProgram({"tmux", "-V"}, &status);
  // A machine without tmux skips this test; the scripted one still runs there.
  if (status != 0) GTEST_SKIP() << "tmux is not installed";
  // The build directory: from the test driver, else two levels above this
  // test program (build/common/common_tests).
  const char* build = std::getenv("ZQ_BUILD_DIR");
  const std::filesystem::path buildDir =
      build != nullptr
          ? std::filesystem::path(build)
          : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  const std::string program = (buildDir / "programs" / "CONTEST.EXE").string();
  ASSERT_TRUE(std::filesystem::exists(program));

  TmuxSession tmux("zqcontest");
  tmux.Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t"}, &status);
  ASSERT_EQ(status, 0);
  tmux.Tmux({"set-option", "-t", "t", "remain-on-exit", "on"});
  // ZQ_KEYS is unset so that the keys come from the terminal and not from a script. After the
  // clear, BEFORE stands on the top row, where it must be again once the program has ended.
  tmux.Keys({"clear; echo BEFORE; env -u ZQ_KEYS " + program + "; echo STATUS=$?", "Enter"});

  const std::vector<std::string> menu = {
      "                           \u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557",
      "                           \u2551     Console Test     \u2551",
      "                           \u255A\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u255D",
      "",
      "Select Action",
      "",
      " 1 - Line of Business",
      "",
      " 2 - Factor",
      "",
      " 3 - Name",
      "",
      " 4 - Print Option",
      "",
      " 5 - Exit",
      "",
  };
  // Exit is the last item, so the rows above it are awaited with it.
  std::vector<std::string> shown = Lines(tmux.WaitFor("5 - Exit"));
  // Keeps the first 16 rows, which leaves the question on row 17 out of the comparison.
  shown.resize(menu.size());
  EXPECT_EQ(shown, menu);

  // The automatic menu: ten items, typed answer; 12 is refused, 8 taken.
  tmux.Keys({"1"});
  tmux.WaitFor("10 - Garage");
  // With ten items one digit may be the start of a longer number, so this menu needs Enter where
  // the main menu does not.
  tmux.Keys({"12", "Enter"});
  tmux.Keys({"8", "Enter"});
  shown = Lines(tmux.WaitFor("Press Return to continue"));
  ASSERT_GE(shown.size(), 7u);
  // Item 8 is index 7 of the lines, Commercial Auto; the other answers still hold their first
  // values.
  EXPECT_EQ(shown[4], "Line Commercial Auto  Factor 1.25  Name ACME  Print 1");
  EXPECT_EQ(shown[6], "Press Return to continue");

  // A number over its default, and F2 as the hint allows.
  tmux.Keys({"Enter"});
  tmux.WaitFor("5 - Exit");
  tmux.Keys({"2"});
  shown = Lines(tmux.WaitFor("? 1.25"));
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[4], "Enter Factor (.5 to 2) When Done Press F2? 1.25");
  tmux.Keys({"1.5", "Enter"});
  shown = Lines(tmux.WaitFor("Factor 1.55"));
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[4], "Line Commercial Auto  Factor 1.55  Name ACME  Print 1");

  // F1 at the main menu ends the program; the terminal is given back.
  tmux.Keys({"Enter"});
  tmux.WaitFor("5 - Exit");
  tmux.Keys({"F1"});
  shown = Lines(tmux.WaitFor("STATUS="));
  ASSERT_GE(shown.size(), 2u);
  // The shell's own screen is back, with no row of the menu left on it.
  EXPECT_EQ(shown[0], "BEFORE");
  EXPECT_EQ(shown[1], "STATUS=0");

  // Ctrl-C ends it too, and restores the terminal as well.
  tmux.Keys({"clear; echo AGAIN; env -u ZQ_KEYS " + program + "; echo STATUS=$?", "Enter"});
  // Ctrl-C has to find the program at its menu; sent earlier, it could reach the shell instead.
  tmux.WaitFor("5 - Exit");
  tmux.Keys({"C-c"});
  shown = Lines(tmux.WaitFor("STATUS="));
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "AGAIN");
  // A break ends with status 1, where F1 gave 0. AGAIN in the top row tells this run from the
  // first.
  EXPECT_EQ(shown[1], "STATUS=1");
}

}  // namespace
}  // namespace zq::common
