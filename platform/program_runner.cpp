#include "platform/program_runner.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/chain.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"

extern char** environ;

namespace zq::platform {
namespace {

ArchiveRunner gArchiveRunner = nullptr;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// DOS device names that a redirection may name instead of a file.
bool IsNullDevice(std::string_view name) { return Upper(name) == "NUL"; }

// The process environment without the hand-over of a chain.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with(std::string(kSharedBlockVariable) + "=") ||
        entry.starts_with(std::string(kOpenFilesVariable) + "=")) {
      continue;
    }
    out.emplace_back(entry);
  }
  return out;
}

int OpenRedirect(const CommandLine& command) {
  if (command.outputRedirect.empty()) return -1;
  std::filesystem::path host;
  if (IsNullDevice(command.outputRedirect)) {
    host = "/dev/null";
  } else {
    // The target's own name is a plain DOS name; its directories are the
    // program's own constants or the current directory.
    const DosPath abs = Drives().Absolute(command.outputRedirect);
    if (abs.components.empty()) throw DosError(dos_error::kBadFileName, "Bad file name");
    for (const std::string& part : abs.components) CheckedDosName(part);
    host = Drives().HostPath(abs);
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (command.appendOutput ? O_APPEND : O_TRUNC);
  const int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) ThrowErrno(errno, "open", host.string());
  return fd;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) ThrowErrno(errno, "wait", "child");
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128;
}

}  // namespace

CommandLine ParseCommandLine(std::string_view line) {
  CommandLine out;
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size()) break;
    if (line[pos] == '<') throw DosError(dos_error::kIllegalFunctionCall, "input redirection");
    if (line[pos] == '>') {
      ++pos;
      out.appendOutput = pos < line.size() && line[pos] == '>';
      if (out.appendOutput) ++pos;
      while (pos < line.size() && line[pos] == ' ') ++pos;
      const std::size_t end = line.find_first_of(" \t", pos);
      out.outputRedirect =
          std::string(line.substr(pos, end == std::string_view::npos ? end : end - pos));
      if (out.outputRedirect.empty()) {
        throw DosError(dos_error::kIllegalFunctionCall, "redirection without a file");
      }
      pos = end == std::string_view::npos ? line.size() : end;
      continue;
    }
    std::size_t end = line.find_first_of(" \t>", pos);
    if (end == std::string_view::npos) end = line.size();
    words.emplace_back(line.substr(pos, end - pos));
    pos = end;
  }
  if (words.empty()) throw DosError(dos_error::kIllegalFunctionCall, "empty command line");
  out.program = words.front();
  out.arguments.assign(words.begin() + 1, words.end());
  return out;
}

namespace {

// True when the file ends in a ZIP archive's end record: a revision archive,
// whatever program stands in front of it as its stub.
bool EndsInZipArchive(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  constexpr off_t kEndRecord = 22;
  constexpr off_t kLongestComment = 65535;
  const off_t size = st.st_size;
  if (size < kEndRecord) return false;
  const off_t start = size > kEndRecord + kLongestComment ? size - kEndRecord - kLongestComment : 0;
  std::vector<unsigned char> tail(static_cast<std::size_t>(size - start));
  std::size_t done = 0;
  while (done < tail.size()) {
    const ssize_t got =
        ::pread(fd, tail.data() + done, tail.size() - done, start + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  for (std::size_t p = tail.size() - static_cast<std::size_t>(kEndRecord);; --p) {
    if (tail[p] == 'P' && tail[p + 1] == 'K' && tail[p + 2] == 5 && tail[p + 3] == 6) {
      const std::size_t comment = tail[p + 20] | (tail[p + 21] << 8);
      if (p + static_cast<std::size_t>(kEndRecord) + comment == tail.size()) return true;
    }
    if (p == 0) return false;
  }
}

}  // namespace

bool IsSystemProgram(const std::filesystem::path& hostPath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(hostPath, ec)) return false;
  if (::access(hostPath.c_str(), X_OK) != 0) return false;
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char magic[4] = {};
  const ssize_t got = ::read(fd, magic, sizeof magic);
  const bool elf =
      got == 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
  // An archive is never run, even behind a stub that is a program itself.
  const bool archive = elf && EndsInZipArchive(fd);
  ::close(fd);
  return elf && !archive;
}

std::filesystem::path ResolveProgramFile(std::string_view dosProgramPath) {
  DosPath abs = Drives().Absolute(dosProgramPath);
  if (abs.components.empty()) throw DosError(dos_error::kBadFileName, "Bad file name");
  for (const std::string& part : abs.components) CheckedDosName(part);
  if (abs.components.back().find('.') == std::string::npos) abs.components.back() += ".EXE";
  const std::filesystem::path host = Drives().HostPath(abs);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) {
    throw DosError(dos_error::kFileNotFound, "File not found " + abs.ToString());
  }
  return host;
}

std::filesystem::path ResolveSystemProgram(std::string_view dosProgramPath) {
  const std::filesystem::path host = ResolveProgramFile(dosProgramPath);
  if (!IsSystemProgram(host)) {
    throw DosError(dos_error::kFileNotFound,
                   "No program of the system: " + std::string(dosProgramPath));
  }
  return host;
}

void SetArchiveRunner(ArchiveRunner runner) { gArchiveRunner = runner; }

int RunProgram(const CommandLine& command) {
  const std::filesystem::path host = ResolveProgramFile(command.program);
  const bool isProgram = IsSystemProgram(host);
  if (!isProgram && gArchiveRunner == nullptr) {
    throw DosError(dos_error::kFileNotFound, "No program of the system: " + command.program);
  }
  const int outFd = OpenRedirect(command);
  if (!isProgram) {
    std::cout.flush();
    const int status = gArchiveRunner(host, command.arguments, outFd >= 0 ? outFd : STDOUT_FILENO);
    if (outFd >= 0) ::close(outFd);
    return status;
  }

  Drives().ExportToEnvironment();
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args;
  args.push_back(command.program);
  args.insert(args.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  std::cout.flush();
  std::fflush(stdout);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (outFd >= 0) ::close(outFd);
  if (rc != 0) ThrowErrno(rc, "start", host.string());
  return WaitFor(pid);
}

}  // namespace zq::platform
