// The pass's error screen in a real terminal (tmux): what the office sees
// when a table is missing, the key that ends it, a terminal given back in
// its usual modes and both policy files as they were. Skipped without tmux.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "fixtures/sample_installation.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "platform/text_file.hpp"
#include "platform/tmux_testing.hpp"

namespace zq::glrate {
namespace {

using platform::RunHostProgram;
using platform::TmuxSession;

// Adds no members: sample_ and dir_ come from SampleProcessTest, and the separate name gives the
// terminal tests their own suite.
class PassTerminalTest : public SampleProcessTest {};

TEST_F(PassTerminalTest, MissingTableShowsTheErrorScreenAndGivesTheTerminalBack) {
  int status = 0;
  RunHostProgram({"tmux", "-V"}, &status);
  if (status != 0) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path policyPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  const std::filesystem::path regionPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSampleRegionFileName));
  // Both files are read before the run, so the comparison at the end would show any byte the
  // failed pass wrote.
  const std::vector<std::uint8_t> policy = platform::ReadWholeFile(policyPath);
  const std::vector<std::uint8_t> region = platform::ReadWholeFile(regionPath);
  // The missing table is what makes the pass stop with its error screen.
  std::filesystem::remove(sample_.HostPath("C:\\ZQ\\GLINDEX1.TBL"));
  const std::string quote = sample_.HostPath("C:\\ZQ\\QUOTE.EXE").string();

  TmuxSession tmux("zqpass");
  tmux.Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t"}, &status);
  ASSERT_EQ(status, 0);
  // The two variables are unset so that the program takes its key from the terminal. Afterwards
  // stty's output is split into one word per line, and the grep matches both "icanon" and
  // "-icanon": the wait below ends either way, and the later check tells the two apart.
  tmux.Keys({"clear; env -u ZQ_KEYS -u ZQ_TRANSCRIPT " + quote +
                 " .001 2>&1; echo STATUS=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -- '-*icanon'",
             "Enter"});
  std::string screen = tmux.WaitFor("Press Return to Continue");
  EXPECT_NE(screen.find("QVT Error code 53 / 3000\n\nProgram error\n\nPress Return to Continue"),
            std::string::npos)
      << screen;
  tmux.Keys({"Enter"});
  screen = tmux.WaitFor("icanon");
  EXPECT_NE(screen.find("GLINDEX1.TBL: No such file or directory"), std::string::npos) << screen;
  EXPECT_NE(screen.find("STATUS=1\n"), std::string::npos) << screen;
  // Line editing and echo are back for the shell.
  EXPECT_NE(screen.find("\nicanon\n"), std::string::npos) << screen;
  EXPECT_EQ(platform::ReadWholeFile(policyPath), policy);
  EXPECT_EQ(platform::ReadWholeFile(regionPath), region);
}

// Only standard output goes to the file. The error screen must still reach the terminal, and the
// echo after the program shows its exit status there.
TEST_F(PassTerminalTest, WithTheOutputRedirectedTheScreenStillShowsOnTheTerminal) {
  int status = 0;
  RunHostProgram({"tmux", "-V"}, &status);
  if (status != 0) GTEST_SKIP() << "tmux is not installed";
  std::filesystem::remove(sample_.HostPath("C:\\ZQ\\GLINDEX1.TBL"));
  const std::string quote = sample_.HostPath("C:\\ZQ\\QUOTE.EXE").string();
  const std::filesystem::path log = dir_.path() / "QUOTE.LOG";

  TmuxSession tmux("zqpass");
  tmux.Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t"}, &status);
  ASSERT_EQ(status, 0);
  tmux.Keys({"clear; env -u ZQ_KEYS -u ZQ_TRANSCRIPT " + quote + " .001 >" + log.string() +
                 "; echo STATUS=$?",
             "Enter"});
  std::string screen = tmux.WaitFor("Press Return to Continue");
  EXPECT_NE(screen.find("QVT Error code 53 / 3000"), std::string::npos) << screen;
  tmux.Keys({"Enter"});
  // Waits for the prefix alone, so a wrong exit status fails the next check at once with the
  // screen printed.
  screen = tmux.WaitFor("STATUS=");
  EXPECT_NE(screen.find("STATUS=1"), std::string::npos) << screen;
  // The file holds what the quote program printed, and no screen.
  const std::string text = ReadText(log);
  // A result of 0 from rfind at position 0 means the log starts with this text.
  EXPECT_EQ(text.rfind("QUOTE: stored quote .001", 0), 0u) << text;
  EXPECT_EQ(text.find("QVT Error code"), std::string::npos) << text;
  // An escape character would mean that screen control sequences had leaked into the file.
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

}  // namespace
}  // namespace zq::glrate
