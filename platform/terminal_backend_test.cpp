#include "platform/terminal_backend.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace zq::platform {
namespace {

TEST(TerminalBackendTest, AttributesAsTerminalColours) {
  const struct {
    std::uint8_t attribute;
    bool sixteen;
    TerminalColour shown;
  } kCases[] = {
      {MakeAttribute(7, 0), true, {7, 0, false, false}},    // grey on black
      {MakeAttribute(1, 0), true, {4, 0, false, false}},    // blue
      {MakeAttribute(4, 1), true, {1, 4, false, false}},    // red on blue
      {MakeAttribute(6, 3), true, {3, 6, false, false}},    // brown on cyan
      {MakeAttribute(14, 0), true, {11, 0, false, false}},  // yellow: bright brown
      {MakeAttribute(14, 0), false, {3, 0, true, false}},   // bold on 8 colours
      {MakeAttribute(15, 2), false, {7, 2, true, false}},
      {MakeAttribute(28, 0), true, {9, 0, false, true}},  // blinking light red
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(MapAttribute(c.attribute, c.sixteen), c.shown) << int(c.attribute) << c.sixteen;
  }
}

// A program that waits for a key when its terminal goes away (the line hung
// up while the hangup signal is ignored, as under nohup) must end, not spin.
TEST(TerminalBackendTest, TerminalThatGoesAwayEndsTheWait) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const char* slaveName = ::ptsname(master);
  ASSERT_NE(slaveName, nullptr);
  const std::string slave = slaveName;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(master);
    ::setsid();
    const int tty = ::open(slave.c_str(), O_RDWR);
    if (tty < 0) ::_exit(10);
    ::dup2(tty, STDIN_FILENO);
    ::dup2(tty, STDOUT_FILENO);
    ::dup2(tty, STDERR_FILENO);
    ::signal(SIGHUP, SIG_IGN);
    ::setenv("TERM", "xterm", 1);
    ::alarm(10);  // a spinning wait ends the test here
    std::unique_ptr<ConsoleBackend> backend = MakeTerminalBackend();
    Screen screen;
    screen.Print("WAITING");
    try {
      backend->ReadKey(screen);
      ::_exit(11);
    } catch (const ScriptExhausted&) {
      ::_exit(3);
    } catch (...) {
      ::_exit(12);
    }
  }

  // Wait until the screen is drawn (the child then waits for a key), then
  // hang up.
  std::string shown;
  for (int i = 0; i < 100 && shown.find("WAITING") == std::string::npos; ++i) {
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_NE(shown.find("WAITING"), std::string::npos);
  ::usleep(100000);
  ::close(master);

  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
}  // namespace zq::platform
