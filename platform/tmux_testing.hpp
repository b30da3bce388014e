// For tests that drive a program in a real terminal: a host program run
// without a shell, and a tmux server of the test's own with one 80 x 25
// session named "t".
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zq::platform {

// Runs a program without a shell and returns what it wrote. The output goes
// through a file: a tmux server started by the call keeps the descriptors it
// was given, so a pipe would never end.
inline std::string RunHostProgram(const std::vector<std::string>& argv, int* status = nullptr) {
  char path[] = "/tmp/zq-run-XXXXXX";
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

inline bool TmuxInstalled() {
  int status = 0;
  RunHostProgram({"tmux", "-V"}, &status);
  return status == 0;
}

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& name) : socket_(name + std::to_string(::getpid())) {}
  ~TmuxSession() { Tmux({"kill-server"}); }
  std::string Tmux(std::vector<std::string> args, int* status = nullptr) {
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return RunHostProgram(args, status);
  }
  std::string Capture() { return Tmux({"capture-pane", "-p", "-t", "t"}); }
  // Waits until the pane shows the text; the screen as it then stands.
  std::string WaitFor(const std::string& text) {
    std::string screen;
    for (int i = 0; i < 200; ++i) {
      screen = Capture();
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

}  // namespace zq::platform
