/*
 * Checks that a program run through a console gets the terminal around its run and hands back its
 * exit code, and that the command shell is taken from SHELL. A backend that appends one letter per
 * call to a shared log turns the order of the hand-over into a string. The programs started are
 * real ones of the host.
 */
#include "platform/command_shell.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zq::platform {
namespace {

// A backend that records the hand-over of the terminal.
class RecordingBackend : public ConsoleBackend {
 public:
  explicit RecordingBackend(std::string& log) : log_(log) {}
  Key ReadKey(const Screen&) override { throw ScriptExhausted(); }
  bool KeyWaiting() override { return false; }
  void Present(const Screen&) override { log_ += "P"; }
  void Finish(const Screen&) override {}
  void Suspend() override { log_ += "S"; }
  void Resume(const Screen&) override { log_ += "R"; }

 private:
  std::string& log_;
};

TEST(CommandShellTest, RunsTheProgramWithTheTerminalHandedOver) {
  std::string log;
  Console console(std::make_unique<RecordingBackend>(log));
  EXPECT_EQ(RunWithConsoleSuspended(console, "/bin/true", {}), 0);
  // The screen is presented before the suspend, and the resume comes last. Later runs add to the
  // same log, so this check has to stand before them.
  EXPECT_EQ(log, "PSR");
  EXPECT_EQ(RunWithConsoleSuspended(console, "/bin/false", {}), 1);
  // The arguments reach the program as they are: no shell reads them.
  EXPECT_EQ(RunWithConsoleSuspended(console, "/bin/test", {"a;b", "=", "a;b"}), 0);
  EXPECT_EQ(RunWithConsoleSuspended(console, "/no/such/program", {}), 127);
}

TEST(CommandShellTest, ShellFromTheEnvironment) {
  const char* shell = std::getenv("SHELL");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = shell != nullptr ? shell : "";
  ::setenv("SHELL", "/bin/true", 1);
  EXPECT_EQ(CommandShellProgram(), "/bin/true");
  ::setenv("SHELL", "", 1);
  // An empty SHELL falls back to /bin/sh.
  EXPECT_EQ(CommandShellProgram(), "/bin/sh");
  if (saved.empty()) {
    ::unsetenv("SHELL");
  } else {
    ::setenv("SHELL", saved.c_str(), 1);
  }
}

}  // namespace
}  // namespace zq::platform
