// The hand-over file QWH. of the menu shell: a DOS text file of lines
// "RUN " + a program and its arguments, each ended by CR LF. Programs append
// lines and end; the shell runs them. The system never reads it back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zq::formats {

// "RUN " + the command as written.
std::string ShellRunLine(std::string_view command);

// Appends the lines to the file, creating it when it is missing. DosError
// for a file that cannot be opened or written.
void AppendShellHandoverLines(const std::filesystem::path& hostPath,
                              const std::vector<std::string>& lines);

}  // namespace zq::formats
