/*
 * Replaces the running process with another program and passes it a block of bytes and open record
 * files through inherited descriptors. ChainTo lets the files' descriptors survive exec, puts the
 * descriptor numbers into environment variables and calls execv. In the new process
 * ReceiveHandOver takes and clears those variables, then reads the block and rebuilds the files.
 * The numbers stay valid because exec keeps open descriptors in their places.
 */
#include "platform/chain.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"

namespace zq::platform {
namespace {

// exec closes descriptors that carry FD_CLOEXEC. ReceiveHandOver sets that flag on each file it
// takes over, so a file reaches a further program only if it is handed over again.
void ClearCloseOnExec(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0 || ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) < 0) {
    ThrowErrno(errno, "hand over", "descriptor " + std::to_string(fd));
  }
}

// The whole text must be the number: from_chars stops at the first foreign character, so "5x" is
// caught by the pointer check. A minus sign is accepted, so callers check the range.
bool ParseNumber(std::string_view text, long& value) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

[[noreturn]] void BadHandOver(const std::string& what) {
  throw DosError(dos_error::kBadFileNumber, "Bad hand-over: " + what);
}

}  // namespace

std::string OpenFilesText(std::span<const HandedOverFile> files) {
  std::string text;
  for (const HandedOverFile& f : files) {
    // ChainTo skips the same entries when it clears the close-on-exec flags. The two tests must
    // agree, or the list would name a descriptor that exec has closed.
    if (f.file == nullptr || !f.file->IsOpen()) continue;
    if (!text.empty()) text += ',';
    text += std::to_string(f.fileNumber) + ':' + std::to_string(f.file->Descriptor()) + ':' +
            std::to_string(f.file->RecordLength());
  }
  return text;
}

HandOverBlock::HandOverBlock(std::size_t size) : size_(size) {
  // Without MFD_CLOEXEC the descriptor survives exec as it is, which is why ChainTo does not clear
  // a flag for it.
  fd_ = ::memfd_create("ZQSHARED", 0);
  if (fd_ < 0) ThrowErrno(errno, "create", "shared block");
  // mmap refuses a length of 0, so an empty block is just an empty file with a null data_.
  if (size_ == 0) return;
  // Mapped rather than written: the room is zero already, and the block is
  // encoded straight into the pages the next program reads.
  void* map = MAP_FAILED;
  if (::ftruncate(fd_, static_cast<off_t>(size_)) == 0) {
    map = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  }
  if (map == MAP_FAILED) {
    // close may change errno, so it is saved first. The destructor does not run when a constructor
    // throws, so the descriptor has to be closed here.
    const int err = errno;
    ::close(fd_);
    ThrowErrno(err, "create", "shared block");
  }
  data_ = static_cast<std::uint8_t*>(map);
}

// Runs only when no chain succeeded: exec leaves no destructors to run, and the descriptor stays
// open for the next program.
HandOverBlock::~HandOverBlock() {
  if (data_ != nullptr) ::munmap(data_, size_);
  if (fd_ >= 0) ::close(fd_);
}

void ChainTo(std::string_view dosProgramPath, const HandOverBlock& block,
             std::span<const HandedOverFile> files) {
  ChainTo(dosProgramPath, ResolveSystemProgram(dosProgramPath), block, files);
}

void ChainTo(std::string_view dosProgramPath, const std::filesystem::path& host,
             const HandOverBlock& block, std::span<const HandedOverFile> files) {
  // The block's anonymous file is inherited by the next program.
  const int blockFd = block.Descriptor();
  for (const HandedOverFile& f : files) {
    if (f.file != nullptr && f.file->IsOpen()) ClearCloseOnExec(f.file->Descriptor());
  }
  SetEnvironment(kSharedBlockVariable, std::to_string(blockFd));
  SetEnvironment(kOpenFilesVariable, OpenFilesText(files));
  Drives().ExportToEnvironment();

  // exec discards the stdio buffers with the rest of the memory, so unwritten output would be
  // lost.
  std::fflush(nullptr);
  std::string name(dosProgramPath);
  char* argv[] = {name.data(), nullptr};
  ::execv(host.c_str(), argv);
  // Reached only when execv fails. The error is saved before the clean-up can change it, and the
  // variables go so that a program started later does not take them for its own.
  const int err = errno;
  UnsetEnvironment(kSharedBlockVariable);
  UnsetEnvironment(kOpenFilesVariable);
  ThrowErrno(err, "chain to", host.string());
}

void ChainTo(std::string_view dosProgramPath, std::span<const std::uint8_t> block,
             std::span<const HandedOverFile> files) {
  HandOverBlock handed(block.size());
  std::copy(block.begin(), block.end(), handed.Bytes().begin());
  ChainTo(dosProgramPath, handed, files);
}

// The pointer leads into the files vector and is good only while that vector is not changed.
RecordFile* HandOver::File(int fileNumber) {
  for (ReceivedFile& f : files) {
    if (f.fileNumber == fileNumber) return &f.file;
  }
  return nullptr;
}

HandOver ReceiveHandOver() {
  HandOver out;
  const std::optional<std::string> blockVar = FindEnvironment(kSharedBlockVariable);
  const std::optional<std::string> filesVar = FindEnvironment(kOpenFilesVariable);
  // Cleared before the values are checked, so a damaged hand-over that throws leaves nothing
  // behind either.
  UnsetEnvironment(kSharedBlockVariable);
  UnsetEnvironment(kOpenFilesVariable);

  if (blockVar && !blockVar->empty()) {
    long fd = -1;
    if (!ParseNumber(*blockVar, fd) || fd < 0 || fd > 65535 ||
        ::fcntl(static_cast<int>(fd), F_GETFD) < 0) {
      BadHandOver("shared block descriptor " + *blockVar);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    off_t offset = 0;
    for (;;) {
      // pread counts from its own offset, so the file position that came with the descriptor does
      // not matter.
      const ssize_t got = ::pread(static_cast<int>(fd), buffer, sizeof buffer, offset);
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, "read", "shared block");
      }
      if (got == 0) break;
      bytes.insert(bytes.end(), buffer, buffer + got);
      offset += got;
    }
    ::close(static_cast<int>(fd));
    // Set even when no bytes came, so an empty block differs from a start without a chain.
    out.block = std::move(bytes);
  }

  if (filesVar && !filesVar->empty()) {
    std::string_view rest = *filesVar;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view entry = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      const std::size_t c1 = entry.find(':');
      // Without a first colon c2 is npos as well, and the test below fails before it cuts the
      // entry up. A third colon ends up in the length, which then is not a number.
      const std::size_t c2 = c1 == std::string_view::npos ? c1 : entry.find(':', c1 + 1);
      long number = 0, fd = 0, length = 0;
      if (c2 == std::string_view::npos || !ParseNumber(entry.substr(0, c1), number) ||
          !ParseNumber(entry.substr(c1 + 1, c2 - c1 - 1), fd) ||
          !ParseNumber(entry.substr(c2 + 1), length) || number < 1 || number > 255 || fd < 0 ||
          fd > 65535 || length < 1 || length > 32767) {
        BadHandOver("open file entry \"" + std::string(entry) + "\"");
      }
      for (const ReceivedFile& f : out.files) {
        if (f.fileNumber == number) BadHandOver("file number " + std::to_string(number) + " twice");
      }
      const int descriptor = static_cast<int>(fd);
      // One call tells both whether the descriptor is open and how it was opened, so the list need
      // not say which files are read-only.
      const int flags = ::fcntl(descriptor, F_GETFL);
      if (flags < 0) BadHandOver("descriptor " + std::to_string(fd) + " is not open");
      ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
      const bool writable = (flags & O_ACCMODE) != O_RDONLY;
      out.files.push_back(ReceivedFile{
          static_cast<int>(number),
          RecordFile::FromDescriptor(descriptor, static_cast<std::size_t>(length), writable)});
    }
  }
  return out;
}

std::string DescriptorTarget(int descriptor) {
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  char buffer[4096];
  // readlink does not end the text with a zero byte, so the string is built from the returned
  // length.
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n < 0) return link;
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace zq::platform
