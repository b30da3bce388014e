// Starting the system's programs without a shell. A command line as the
// programs write it ("C:\ZQ\REVLOAD.EXE ESD", "GLRA1.EXE >LOG") is split
// here, its program resolved through the drive map and started directly;
// output redirection is done by the runner itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zq::platform {

struct CommandLine {
  std::string program;  // DOS path of the program
  std::vector<std::string> arguments;
  std::string outputRedirect;  // DOS path after ">", empty for none
  bool appendOutput = false;   // ">>"
  bool operator==(const CommandLine&) const = default;
};

// Splits at blanks; "<" is refused (no input redirection is ever written).
// DosError 5 for an empty line or a redirection without a target.
CommandLine ParseCommandLine(std::string_view line);

// True when the host file is an executable built for this machine: the
// system's own programs are, a revision archive or a script is not.
bool IsSystemProgram(const std::filesystem::path& hostPath);

// The host file of a program named by a DOS path: every component of the
// path a plain DOS name (DosError 64), ".EXE" added to a name without an
// extension, the file present (DosError 53). Says nothing of its kind.
std::filesystem::path ResolveProgramFile(std::string_view dosProgramPath);

// As ResolveProgramFile, and the file must be a system program (else
// DosError 53: no program of the system has that name).
std::filesystem::path ResolveSystemProgram(std::string_view dosProgramPath);

// Revision archives are never executed: a command line whose program is an
// archive goes to the trusted extractor registered here, which returns the
// exit status the archive's run would have had. Without one such a line
// fails with DosError 53.
using ArchiveRunner = int (*)(const std::filesystem::path& archive,
                              const std::vector<std::string>& arguments, int outputDescriptor);
void SetArchiveRunner(ArchiveRunner runner);

// Runs the program, waits for it and returns its exit status (128 + the
// signal number when a signal ended it). The child sees the process's drive
// map and no hand-over of a chain. DosError for a program that cannot be
// resolved or started, or a redirection target that cannot be opened.
int RunProgram(const CommandLine& command);
inline int RunCommandLine(std::string_view line) { return RunProgram(ParseCommandLine(line)); }

}  // namespace zq::platform
