/*
 * Turns a DOS command line into a finished run and its exit status. ParseCommandLine splits the
 * line into program, arguments and output redirection; RunProgram finds the file on the mapped
 * drives, opens the redirection and runs it. The file's permission and contents, not its name,
 * decide how: a system program is spawned as a child process and waited for, while other files go
 * to the runner set with SetArchiveRunner. That runner has to be set before such a file is run, or
 * RunProgram reports that no program was found.
 */
#include "platform/program_runner.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/ascii_text.hpp"
#include "platform/chain_variables.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"

extern char** environ;

namespace zq::platform {
namespace {

ArchiveRunner gArchiveRunner = nullptr;

// DOS device names that a redirection may name instead of a file.
bool IsNullDevice(std::string_view name) { return AsciiUpper(name) == "NUL"; }

// The process environment without the hand-over of a chain.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The "=" is part of the comparison, so a variable whose name only begins like one of these
    // two is kept.
    if (entry.starts_with(std::string(kSharedBlockVariable) + "=") ||
        entry.starts_with(std::string(kOpenFilesVariable) + "=")) {
      continue;
    }
    out.emplace_back(entry);
  }
  return out;
}

// Returns -1 when the command has no redirection; otherwise the caller owns the descriptor and
// closes it.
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
  // The descriptor itself closes when the child starts its program; the copy that RunProgram's
  // dup2 action puts on standard output does not carry that flag and stays open.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (command.appendOutput ? O_APPEND : O_TRUNC);
  const int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) ThrowErrno(errno, "open", host.string());
  return fd;
}

// Gives the exit status, or 128 plus the signal's number for a child ended by a signal: signal 9
// gives 137.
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

// Splits at blanks and tabs; quotes have no special meaning. A redirection may stand anywhere
// after or between the words, and a later one replaces an earlier one. "PROG A >>OUT.TXT B" gives
// the program PROG, the arguments A and B, and appending to OUT.TXT.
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
      // When the line ends in ">", pos equals the line's size; substr then gives an empty string
      // instead of throwing, and the check below reports it.
      out.outputRedirect =
          std::string(line.substr(pos, end == std::string_view::npos ? end : end - pos));
      if (out.outputRedirect.empty()) {
        throw DosError(dos_error::kIllegalFunctionCall, "redirection without a file");
      }
      pos = end == std::string_view::npos ? line.size() : end;
      continue;
    }
    // A ">" also ends a word, so "PROG>OUT" needs no blank, while a "<" inside a word stays part
    // of it.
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

constexpr std::size_t kEndRecord = 22;
// The record holds the comment's length in 16 bits, so no comment can be longer.
constexpr std::size_t kLongestComment = 65535;
constexpr std::size_t kHeadBytes = 4096;

// The last byte is the highest: the two bytes 34 12 (hex) give 0x1234.
std::uint64_t Little(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// Where the image of a 64-bit little-endian program ends, from its header
// and program headers in the file's first bytes: whatever follows (a
// release stamp, an archive behind a stub) was appended. 0 when the header
// is not of that kind.
std::uint64_t ProgramImageEnd(const unsigned char* head, std::size_t got) {
  // The header takes 64 bytes, so with fewer the fields read below would lie outside what was
  // read. Bytes 4 and 5 give the word size and the byte order.
  if (got < 64 || head[4] != 2 || head[5] != 1) return 0;
  const std::uint64_t programHeaders = Little(head + 32, 8);
  const std::uint64_t sectionHeaders = Little(head + 40, 8);
  const std::uint64_t programHeaderSize = Little(head + 54, 2);
  const std::uint64_t programHeaderCount = Little(head + 56, 2);
  const std::uint64_t sectionHeaderSize = Little(head + 58, 2);
  const std::uint64_t sectionHeaderCount = Little(head + 60, 2);
  // The end is the furthest of the two header tables and the segments' bytes. Ten section headers
  // of 64 bytes at 1000, for example, put it at 1640 or later.
  std::uint64_t end =
      std::max<std::uint64_t>(64, sectionHeaders + sectionHeaderSize * sectionHeaderCount);
  end = std::max(end, programHeaders + programHeaderSize * programHeaderCount);
  if (programHeaderSize >= 40) {
    for (std::uint64_t i = 0; i < programHeaderCount; ++i) {
      const std::uint64_t at = programHeaders + i * programHeaderSize;
      // Only the first bytes of the file are in memory, so program headers beyond them are left
      // out of the result.
      if (at + 40 > got) break;
      // A segment's place in the file plus its size there; its size in memory can be larger and
      // does not count.
      end = std::max(end, Little(head + at + 8, 8) + Little(head + at + 32, 8));
    }
  }
  return end;
}

// True when the file ends in a ZIP archive's end record: a revision archive,
// whatever program stands in front of it as its stub. The record stands in
// the last 22 bytes plus the longest comment, and behind the program's own
// image: only those bytes are read.
bool EndsInZipArchive(int fd, std::uint64_t size, std::uint64_t imageEnd) {
  if (size < kEndRecord) return false;
  // For a file of 100000 bytes the search starts at 34443, so at most 65557 bytes are read however
  // large the file is.
  std::uint64_t start =
      size > kEndRecord + kLongestComment ? size - kEndRecord - kLongestComment : 0;
  // Keeps a chance match inside the program's own image from being taken for an archive.
  start = std::max(start, imageEnd);
  if (start + kEndRecord > size) return false;
  const auto length = static_cast<std::size_t>(size - start);
  const std::unique_ptr<unsigned char[]> tail(new unsigned char[length]);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::pread(fd, tail.get() + done, length - done, static_cast<off_t>(start + done));
    if (got < 0 && errno == EINTR) continue;
    // The file ended before the expected size or could not be read, so it does not count as an
    // archive.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  // The check above makes length at least 22, so the start does not wrap. p is unsigned and could
  // never go below zero, which is why the loop ends by the test at its bottom.
  for (std::size_t p = length - kEndRecord;; --p) {
    if (tail[p] == 'P' && tail[p + 1] == 'K' && tail[p + 2] == 5 && tail[p + 3] == 6) {
      const std::size_t comment = tail[p + 20] | (tail[p + 21] << 8);
      // The signature alone may occur by chance, so the comment must also reach exactly to the
      // file's end: with length 30, a record at 3 needs a comment of 5 bytes.
      if (p + kEndRecord + comment == length) return true;
    }
    if (p == 0) return false;
  }
}

}  // namespace

// Every failure to look at the file answers false instead of throwing. RunProgram then treats the
// file as one for the archive runner, as it does a program without execute permission.
bool IsSystemProgram(const std::filesystem::path& hostPath) {
  if (::access(hostPath.c_str(), X_OK) != 0) return false;
  // Not blocking: a pipe by the name must not hold the open up.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    ::close(fd);
    return false;
  }
  unsigned char head[kHeadBytes];
  ssize_t got = 0;
  do {
    got = ::read(fd, head, sizeof head);
  } while (got < 0 && errno == EINTR);
  const bool elf =
      got >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
  // An archive is never run, even behind a stub that is a program itself.
  const bool archive =
      elf && EndsInZipArchive(fd, static_cast<std::uint64_t>(status.st_size),
                              ProgramImageEnd(head, static_cast<std::size_t>(got)));
  ::close(fd);
  return elf && !archive;
}

std::filesystem::path ResolveProgramFile(std::string_view dosProgramPath) {
  DosPath abs = Drives().Absolute(dosProgramPath);
  if (abs.components.empty()) throw DosError(dos_error::kBadFileName, "Bad file name");
  for (const std::string& part : abs.components) CheckedDosName(part);
  // The extension is added only to a last name without a dot: RUN becomes RUN.EXE, RUN.COM stays.
  // The names were checked before this, as the caller wrote them.
  if (abs.components.back().find('.') == std::string::npos) abs.components.back() += ".EXE";
  const std::filesystem::path host = Drives().HostPath(abs);
  std::error_code ec;
  // With the error code passed in, a file system error does not throw here but ends as "File not
  // found" too.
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
  // Opened only once there is a way to run the file, because opening without append empties the
  // target; a command naming a missing program leaves it untouched.
  const int outFd = OpenRedirect(command);
  if (!isProgram) {
    // Output written through the standard streams sits in stdout's buffer.
    std::fflush(stdout);
    const int status = gArchiveRunner(host, command.arguments, outFd >= 0 ? outFd : STDOUT_FILENO);
    if (outFd >= 0) ::close(outFd);
    return status;
  }

  Drives().ExportToEnvironment();
  // Copied after the drives are exported, since the copy takes the environment as it stands at
  // this moment.
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp;
  // The pointers lead into the strings of env, so env must not change or go away before the spawn;
  // the same holds for args and argv below.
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
  // Runs in the child only, so this process keeps its own standard output.
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  // Text still in the buffer would otherwise appear after the child's output.
  std::fflush(stdout);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (outFd >= 0) ::close(outFd);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) ThrowErrno(rc, "start", host.string());
  return WaitFor(pid);
}

}  // namespace zq::platform
