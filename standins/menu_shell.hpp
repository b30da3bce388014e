// The menu shell stand-in (QW.EXE, QW_MIN): it runs the lines that the
// programs leave in the hand-over file QWH. and sets KELVERR to the exit
// code of the extraction before the program that waits for it runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq::standins {

// The command of a "RUN " line, or nothing for any other line.
std::optional<std::string> ShellRunCommand(std::string_view line);

// The commands of QWH. in the order the shell runs them: the line that
// stands first (the restart of the program that wrote the file) runs last,
// the lines behind it (the extractions) in file order before it.
std::vector<std::string> ShellRunOrder(const std::vector<std::string>& lines);

// KELVERR as the shell sets it: the code right-aligned in three places
// ("  0", " 50").
std::string KelvErrText(int exitCode);

// The DOS path of QWH.: on the work drive (ZQD) when ZQD is set, else in
// the current directory.
std::string ShellHandoverPath();

// Takes the lines of QWH. (the file is removed once read, so that the
// programs it runs can write it anew), runs them in ShellRunOrder with
// KELVERR set to the extraction's exit code (the first that failed, else
// 0) before the first line runs, and repeats while the programs leave new
// lines. A line that cannot be started counts as exit code 1. Returns the
// exit status of the last program run (0 when none ran).
int RunShellHandover(const std::string& dosPath, std::vector<std::string>* log = nullptr);

}  // namespace zq::standins
