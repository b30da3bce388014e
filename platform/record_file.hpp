// Random-access record files as the DOS runtime had them: an explicit record
// length, records numbered from 1, GET and PUT by number, LOF. A record read
// past the end reads as zero bytes; a record number below 1 is error 63.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace zq::platform {

enum class OpenMode {
  kReadOnly,        // a missing file is error 53; nothing is created
  kUpdate,          // read and write; a missing file is created, as DOS did
  kUpdateExisting,  // read and write; a missing file is error 53
};

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  ~RecordFile();

  static RecordFile Open(const std::filesystem::path& hostPath, std::size_t recordLength,
                         OpenMode mode);
  // A file handed over open (a chain): the descriptor is taken over.
  static RecordFile FromDescriptor(int fd, std::size_t recordLength, bool writable);

  bool IsOpen() const { return fd_ >= 0; }
  std::size_t RecordLength() const { return recordLength_; }
  const std::filesystem::path& Path() const { return path_; }
  int Descriptor() const { return fd_; }
  bool Writable() const { return writable_; }

  // Length of the file in bytes.
  std::uint64_t Lof() const;
  // Whole records in the file.
  std::int64_t RecordCount() const { return static_cast<std::int64_t>(Lof() / recordLength_); }

  void Get(std::int64_t recordNumber, std::span<std::uint8_t> record) const;
  std::vector<std::uint8_t> Get(std::int64_t recordNumber) const;
  // Consecutive records from recordNumber on, as many as fill `records`
  // (whole records), in one read; past the end of the file they read as
  // zeros, as Get's do.
  void GetRecords(std::int64_t recordNumber, std::span<std::uint8_t> records) const;
  // GetRecords, telling how many of the bytes the file held.
  std::size_t ReadRecords(std::int64_t recordNumber, std::span<std::uint8_t> records) const;
  void Put(std::int64_t recordNumber, std::span<const std::uint8_t> record);

  // Cuts the file to the given number of records.
  void Truncate(std::int64_t records);
  void Sync();
  void Close();
  // Gives up the descriptor without closing it (handed over to a chain).
  int Release();
  // A file read only and small (up to kHeldBytes) is read whole, once: its
  // records and its length then come from memory, not a call each. For a
  // file nothing changes while it is open, as a revision's tables.
  static constexpr std::uint64_t kHeldBytes = 1 << 20;
  void HoldContents();

 private:
  void CheckOpen() const;
  int fd_ = -1;
  std::size_t recordLength_ = 0;
  bool writable_ = false;
  std::filesystem::path path_;
  bool held_ = false;
  std::vector<std::uint8_t> contents_;
};

}  // namespace zq::platform
