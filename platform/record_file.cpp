/*
 * Reads and writes fixed-length records by number, turning a number into a byte offset and using
 * positioned calls, so no file position is kept between calls. Each object owns one descriptor, -1
 * when it has none, and moving, Close and Release pass on or give up that ownership. Reads go
 * through ReadRecords, which takes its bytes from the file or, after HoldContents, from a copy in
 * memory. Failures are thrown as errors, except in the destructor and in move assignment.
 */
#include "platform/record_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/dos_error.hpp"
#include "platform/file_calls.hpp"

namespace zq::platform {

// The source is left with descriptor -1 and not held: its destructor closes nothing, and it cannot
// go on reading from contents that have moved away.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      recordLength_(other.recordLength_),
      writable_(other.writable_),
      path_(std::move(other.path_)),
      held_(std::exchange(other.held_, false)),
      contents_(std::move(other.contents_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed first or it would leak. Its result is dropped, as a
    // noexcept function cannot report it; call Close beforehand where that matters.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    recordLength_ = other.recordLength_;
    writable_ = other.writable_;
    path_ = std::move(other.path_);
    held_ = std::exchange(other.held_, false);
    contents_ = std::move(other.contents_);
  }
  return *this;
}

// A close error is lost here. A writer that needs to know of it calls Close itself.
RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

RecordFile RecordFile::Open(const std::filesystem::path& hostPath, std::size_t recordLength,
                            OpenMode mode) {
  // RecordCount divides by the record length, so zero is refused before anything is opened.
  if (recordLength == 0) throw DosError(dos_error::kBadRecordNumber, "record length 0");
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kReadOnly:
      flags |= O_RDONLY;
      break;
    case OpenMode::kUpdate:
      // O_CREAT without O_TRUNC: a missing file is made, an existing one keeps its records.
      flags |= O_RDWR | O_CREAT;
      break;
    case OpenMode::kUpdateExisting:
      flags |= O_RDWR;
      break;
  }
  const int fd = ::open(hostPath.c_str(), flags, 0666);
  if (fd < 0) ThrowErrno(errno, "open", hostPath.string());
  struct stat st {};
  // The host lets a directory be opened for reading, so success of open does not yet mean a file.
  // The descriptor has no owner at this point and must be closed by hand before the throw.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw DosError(dos_error::kPathFileAccessError, "is a directory " + hostPath.string());
  }
  RecordFile file;
  file.fd_ = fd;
  file.recordLength_ = recordLength;
  file.writable_ = mode != OpenMode::kReadOnly;
  file.path_ = hostPath;
  return file;
}

// Ownership passes only on success: with a record length of 0 this throws and the caller still has
// the descriptor. Whether it can be written is taken from the caller, not checked.
RecordFile RecordFile::FromDescriptor(int fd, std::size_t recordLength, bool writable) {
  if (recordLength == 0) throw DosError(dos_error::kBadRecordNumber, "record length 0");
  RecordFile file;
  file.fd_ = fd;
  file.recordLength_ = recordLength;
  file.writable_ = writable;
  file.path_ = "/proc/self/fd/" + std::to_string(fd);
  return file;
}

void RecordFile::CheckOpen() const {
  if (fd_ < 0) throw DosError(dos_error::kBadFileNumber, "file not open");
}

std::uint64_t RecordFile::Lof() const {
  CheckOpen();
  if (held_) return contents_.size();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno(errno, "stat", path_.string());
  return static_cast<std::uint64_t>(st.st_size);
}

// Reads at most one record, however long the span. With record length 2 a span of 5 gets 2 bytes
// from the file and 3 zeros; a span shorter than the record gets just its beginning.
void RecordFile::Get(std::int64_t recordNumber, std::span<std::uint8_t> record) const {
  GetRecords(recordNumber, record.first(std::min(record.size(), recordLength_)));
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(std::min(record.size(), recordLength_)),
            record.end(), 0);
}

void RecordFile::GetRecords(std::int64_t recordNumber, std::span<std::uint8_t> records) const {
  ReadRecords(recordNumber, records);
}

std::size_t RecordFile::ReadRecords(std::int64_t recordNumber,
                                    std::span<std::uint8_t> records) const {
  CheckOpen();
  if (recordNumber < 1) {
    throw DosError(dos_error::kBadRecordNumber, "record " + std::to_string(recordNumber));
  }
  const std::size_t length = records.size();
  // Records count from 1: with length 4, record 3 begins at (3 - 1) * 4 = 8.
  const off_t offset = static_cast<off_t>(recordNumber - 1) * static_cast<off_t>(recordLength_);
  std::size_t done = 0;
  if (held_) {
    const auto at = static_cast<std::uint64_t>(offset);
    // A start at or past the end copies nothing; done stays 0 and the fill below zeroes the whole
    // span.
    if (at < contents_.size()) {
      done = static_cast<std::size_t>(std::min<std::uint64_t>(length, contents_.size() - at));
      std::copy_n(contents_.begin() + static_cast<std::ptrdiff_t>(at), done, records.begin());
    }
  }
  // pread may deliver less than asked, so it is repeated from where it stopped until the span is
  // full or the file ends.
  while (!held_ && done < length) {
    const ssize_t got =
        ::pread(fd_, records.data() + done, length - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "read", path_.string());
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // In a file of 14 bytes with record length 4, record 4 starts at 12: 2 bytes are read, the other
  // 2 zeroed, and 2 is returned.
  std::fill(records.begin() + static_cast<std::ptrdiff_t>(done), records.end(), 0);
  return done;
}

std::vector<std::uint8_t> RecordFile::Get(std::int64_t recordNumber) const {
  std::vector<std::uint8_t> record(recordLength_);
  Get(recordNumber, record);
  return record;
}

void RecordFile::Put(std::int64_t recordNumber, std::span<const std::uint8_t> record) {
  CheckOpen();
  if (recordNumber < 1) {
    throw DosError(dos_error::kBadRecordNumber, "record " + std::to_string(recordNumber));
  }
  if (!writable_) throw DosError(dos_error::kPermissionDenied, "read-only " + path_.string());
  // A shorter buffer is padded with zeros to the record length.
  std::vector<std::uint8_t> padded;
  // A longer buffer is cut to the record length, so a write cannot run into the next record.
  std::span<const std::uint8_t> data = record.first(std::min(record.size(), recordLength_));
  if (data.size() < recordLength_) {
    padded.assign(data.begin(), data.end());
    padded.resize(recordLength_, 0);
    data = padded;
  }
  // The record may lie beyond the end; the host then fills the gap with zeros, and the skipped
  // records read as such.
  const off_t offset = static_cast<off_t>(recordNumber - 1) * static_cast<off_t>(recordLength_);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = file_calls::WriteAt(fd_, data.data() + done, data.size() - done,
                                            offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "write", path_.string());
    }
    done += static_cast<std::size_t>(put);
  }
}

// A count above the present one lengthens the file with zero bytes.
void RecordFile::Truncate(std::int64_t records) {
  CheckOpen();
  if (::ftruncate(fd_, static_cast<off_t>(records) * static_cast<off_t>(recordLength_)) != 0) {
    ThrowErrno(errno, "truncate", path_.string());
  }
}

void RecordFile::Sync() {
  CheckOpen();
  if (file_calls::Sync(fd_) != 0) ThrowErrno(errno, "sync", path_.string());
}

void RecordFile::HoldContents() {
  CheckOpen();
  // Put writes to the file and not to the copy, so a writable file must not be held or it would
  // read back old records.
  if (writable_ || held_) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno(errno, "stat", path_.string());
  // What cannot be held is no error: the file simply goes on being read call by call.
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kHeldBytes) return;
  // The file as large as it was a moment ago, read as any records are.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  // held_ is still false, so this reads from the descriptor. If the file shrank since fstat, the
  // copy is cut to what was really read; if reading throws, the object stays as it was.
  bytes.resize(ReadRecords(1, bytes));
  contents_ = std::move(bytes);
  held_ = true;
}

void RecordFile::Close() {
  held_ = false;
  contents_ = {};
  if (fd_ >= 0) {
    // fd_ is cleared before the call, so after a failed close the destructor does not close the
    // same number again, which might by then belong to another file. An interrupted close counts
    // as done.
    const int fd = std::exchange(fd_, -1);
    if (file_calls::Close(fd) != 0 && errno != EINTR) ThrowErrno(errno, "close", path_.string());
  }
}

// The caller becomes the owner and must close the descriptor; -1 comes back when no file was open.
int RecordFile::Release() {
  held_ = false;
  contents_ = {};
  return std::exchange(fd_, -1);
}

}  // namespace zq::platform
