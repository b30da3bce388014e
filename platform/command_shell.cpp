/*
 * Lends the terminal to another program and takes it back when that program ends.
 * RunWithConsoleSuspended suspends the console, forks, runs the program in the child and waits;
 * RunCommandShell uses it for the user's shell. The arguments and the directory are prepared
 * before the fork, and the signal actions and the console are restored even when fork fails.
 */
#include "platform/command_shell.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_path.hpp"

namespace zq::platform {
namespace {

// Where DOS would have left the shell: the current directory of the
// current drive.
std::string CurrentHostDirectory() {
  try {
    const DriveMap& drives = Drives();
    const char drive = drives.CurrentDrive();
    if (!drives.IsMapped(drive)) return "";
    return drives.HostPath(std::string(1, drive) + ":" + drives.CurrentDirectory(drive)).string();
  } catch (const std::exception&) {
    // An empty result means that the child stays in the process's own directory.
    return "";
  }
}

}  // namespace

int RunWithConsoleSuspended(Console& console, const std::string& program,
                            const std::vector<std::string>& arguments) {
  std::vector<std::string> argvStrings;
  argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into argvStrings, which must not change until execv has run.
  for (std::string& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string directory = CurrentHostDirectory();

  console.Present();
  console.backend().Suspend();
  // As system() does: the waiting program leaves the keyboard signals to
  // the one that has the terminal.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInt {};
  struct sigaction oldQuit {};
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  int result = -1;
  const pid_t child = fork();
  if (child == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    // exec keeps ignored signals ignored, so they are set to their default for the new program.
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
      // Stay where the program is.
    }
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == child) {
      // A program ended by signal 9 gives 128 + 9 = 137.
      result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  console.backend().Resume(console.screen());
  return result;
}

std::string CommandShellProgram() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

int RunCommandShell(Console& console) {
  return RunWithConsoleSuspended(console, CommandShellProgram(), {});
}

}  // namespace zq::platform
