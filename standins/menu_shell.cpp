/*
 * Runs the commands that programs leave in a hand-over file, round after round, until the file is
 * gone or holds no command. Each round reads the file, deletes it, picks and reorders its RUN
 * lines, runs the extractions and then the waiting program. The exit code of the extractions
 * reaches that program through the environment, so it has to be set between the two.
 */
#include "standins/menu_shell.hpp"

#include <cstdio>
#include <iostream>
#include <optional>
#include <system_error>

#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/text_file.hpp"

namespace zq::standins {
namespace {

// A shell that keeps being handed new lines stops after this many rounds
// rather than run for ever.
constexpr int kMaxRounds = 1000;

// Logs the command before starting it, so a command that cannot be started still appears in the
// log.
int RunOne(const std::string& command, std::vector<std::string>* log) {
  if (log != nullptr) log->push_back(command);
  try {
    return platform::RunCommandLine(command);
  } catch (const platform::DosError& e) {
    std::cerr << "QW: cannot run \"" << command << "\": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

std::optional<std::string> ShellRunCommand(std::string_view line) {
  const std::string text = platform::TrimLeft(line);
  // The length test comes first because text[3] is read behind it. "RUNNER X" fails on its fourth
  // character, an N.
  if (text.size() < 4 || platform::AsciiUpper(text.substr(0, 3)) != "RUN" || text[3] != ' ') {
    return std::nullopt;
  }
  std::string command = platform::Trim(std::string_view(text).substr(4));
  if (command.empty()) return std::nullopt;
  return command;
}

std::vector<std::string> ShellRunOrder(const std::vector<std::string>& lines) {
  std::vector<std::string> commands;
  for (const std::string& line : lines) {
    if (std::optional<std::string> command = ShellRunCommand(line)) commands.push_back(*command);
  }
  if (commands.size() > 1) {
    std::string first = commands.front();
    commands.erase(commands.begin());
    commands.push_back(first);
  }
  return commands;
}

std::string KelvErrText(int exitCode) {
  // Three is the least width, not the most: a longer code is printed in full, and 16 bytes hold
  // any 32-bit number with its sign.
  char text[16];
  std::snprintf(text, sizeof text, "%3d", exitCode);
  return text;
}

std::string ShellHandoverPath() { return platform::EnvironmentValue("ZQD") + "QWH."; }

int RunShellHandover(const std::string& dosPath, std::vector<std::string>* log) {
  int last = 0;
  for (int round = 0; round < kMaxRounds; ++round) {
    const std::filesystem::path host = platform::HostPath(dosPath);
    std::error_code ec;
    if (!std::filesystem::exists(host, ec)) return last;
    const std::vector<std::string> lines = platform::ReadTextLines(host);
    // Deleting must come before running, or lines written by these commands would be lost or the
    // old ones run again.
    std::filesystem::remove(host, ec);
    if (ec) platform::ThrowErrno(ec.value(), "delete", host.string());
    const std::vector<std::string> commands = ShellRunOrder(lines);
    if (commands.empty()) return last;
    // The extractions stop at the first that fails: its code is the one
    // the waiting program is given.
    int extraction = 0;
    for (std::size_t i = 0; i + 1 < commands.size() && extraction == 0; ++i) {
      extraction = RunOne(commands[i], log);
    }
    // A single command has no extraction before it, so KELVERR then keeps the value it had.
    if (commands.size() > 1) platform::SetEnvironment("KELVERR", KelvErrText(extraction));
    // The waiting program runs even after a failed extraction and learns of it from KELVERR.
    last = RunOne(commands.back(), log);
  }
  std::cerr << "QW: the hand-over file keeps coming back; stopped\n";
  return last;
}

}  // namespace zq::standins
