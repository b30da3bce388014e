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

namespace zq::glrate {
namespace {

// Runs a program without a shell and returns what it wrote. The output
// goes through a file: a tmux server started by the call keeps the
// descriptors it was given, so a pipe would never end.
std::string RunProgram(const std::vector<std::string>& argv, int* status = nullptr) {
  char path[] = "/tmp/zq-terminal-XXXXXX";
  const int out = ::mkstemp(path);
  if (out < 0) return "";
  ::unlink(path);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  if (status != nullptr) *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  std::string text;
  char buffer[4096];
  ::lseek(out, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out);
  return text;
}

// A tmux server of this test's own, with one 80 x 25 session.
class TmuxSession {
 public:
  TmuxSession() : socket_("zqpass" + std::to_string(::getpid())) {}
  ~TmuxSession() { Tmux({"kill-server"}); }
  std::string Tmux(std::vector<std::string> args, int* status = nullptr) {
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return RunProgram(args, status);
  }
  // Waits until the pane shows the text; the screen as it then stands.
  std::string WaitFor(const std::string& text) {
    std::string screen;
    for (int i = 0; i < 200; ++i) {
      screen = Tmux({"capture-pane", "-p", "-t", "t"});
      if (screen.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return screen;
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "t"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }

 private:
  std::string socket_;
};

class PassTerminalTest : public SampleProcessTest {};

TEST_F(PassTerminalTest, MissingTableShowsTheErrorScreenAndGivesTheTerminalBack) {
  int status = 0;
  RunProgram({"tmux", "-V"}, &status);
  if (status != 0) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path policyPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  const std::filesystem::path regionPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSampleRegionFileName));
  const std::vector<std::uint8_t> policy = platform::ReadWholeFile(policyPath);
  const std::vector<std::uint8_t> region = platform::ReadWholeFile(regionPath);
  std::filesystem::remove(sample_.HostPath("C:\\ZQ\\GLINDEX1.TBL"));
  const std::string quote = sample_.HostPath("C:\\ZQ\\QUOTE.EXE").string();

  TmuxSession tmux;
  tmux.Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t"}, &status);
  ASSERT_EQ(status, 0);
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

TEST_F(PassTerminalTest, WithTheOutputRedirectedTheScreenStillShowsOnTheTerminal) {
  int status = 0;
  RunProgram({"tmux", "-V"}, &status);
  if (status != 0) GTEST_SKIP() << "tmux is not installed";
  std::filesystem::remove(sample_.HostPath("C:\\ZQ\\GLINDEX1.TBL"));
  const std::string quote = sample_.HostPath("C:\\ZQ\\QUOTE.EXE").string();
  const std::filesystem::path log = dir_.path() / "QUOTE.LOG";

  TmuxSession tmux;
  tmux.Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t"}, &status);
  ASSERT_EQ(status, 0);
  tmux.Keys({"clear; env -u ZQ_KEYS -u ZQ_TRANSCRIPT " + quote + " .001 >" + log.string() +
                 "; echo STATUS=$?",
             "Enter"});
  std::string screen = tmux.WaitFor("Press Return to Continue");
  EXPECT_NE(screen.find("QVT Error code 53 / 3000"), std::string::npos) << screen;
  tmux.Keys({"Enter"});
  screen = tmux.WaitFor("STATUS=");
  EXPECT_NE(screen.find("STATUS=1"), std::string::npos) << screen;
  // The file holds what the quote program printed, and no screen.
  const std::string text = ReadText(log);
  EXPECT_EQ(text.rfind("QUOTE: stored quote .001", 0), 0u) << text;
  EXPECT_EQ(text.find("QVT Error code"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

}  // namespace
}  // namespace zq::glrate
