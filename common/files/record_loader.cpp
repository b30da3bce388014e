/*
 * Scans a file of fixed-length records block by block and copies those that pass a number check
 * and text criteria into the caller's array. LoadMatchingRecords checks the control block, turns
 * the layout into zero-based fields, opens the file if needed, then alternates between filling the
 * block and testing its records. The position lives in the control block's nextRecord, and the
 * descriptor and block in its LoaderFile, so a later call resumes where this one stopped.
 * loaderStatus is both result and request: left at 1, it makes the next call close the file.
 */
#include "common/files/record_loader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/files/dos_codes.hpp"
#include "formats/coding.hpp"

namespace zq::common {
namespace {

// Folds only a to z, independent of the locale; bytes above 127 pass through unchanged.
char UpperAscii(std::uint8_t c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// True when the upper-case needle occurs in the field, ignoring case.
bool OccursIn(std::string_view needle, const std::uint8_t* field, std::size_t length) {
  if (needle.size() > length) return false;
  // The last start is length minus needle size: a 3-character needle in a 5-byte field is tried at
  // 0, 1 and 2.
  for (std::size_t start = 0; start + needle.size() <= length; ++start) {
    std::size_t i = 0;
    while (i < needle.size() && UpperAscii(field[start + i]) == needle[i]) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

struct Criterion {
  std::size_t offset;
  std::size_t length;
  std::string text;  // upper case; empty accepts every record
};

}  // namespace

// The position must fit 16 bits and the length 8, since higher bits are cut off. Position 10 with
// length 5 becomes the bytes 0A 00 05.
void AppendLoaderField(std::string& fieldLayout, int position, int length) {
  std::uint8_t bytes[3];
  formats::EncodeFixed16(bytes, static_cast<std::uint16_t>(position));
  bytes[2] = static_cast<std::uint8_t>(length);
  fieldLayout.append(reinterpret_cast<const char*>(bytes), 3);
}

// The member initializers have already set fd_ to -1, so the Close inside the assignment finds
// nothing to close.
LoaderFile::LoaderFile(LoaderFile&& other) noexcept { *this = std::move(other); }

LoaderFile& LoaderFile::operator=(LoaderFile&& other) noexcept {
  if (this != &other) {
    Close();
    // The source is left with -1, so exactly one object owns the descriptor and closes it.
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    block_ = std::move(other.block_);
    firstRecord_ = other.firstRecord_;
    recordsInBlock_ = other.recordsInBlock_;
    recordLength_ = other.recordLength_;
    atEnd_ = other.atEnd_;
  }
  return *this;
}

LoaderFile::~LoaderFile() { Close(); }

void LoaderFile::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  recordsInBlock_ = 0;
  atEnd_ = false;
}

int CloseLoaderFile(LoaderControl& control) {
  control.file.Close();
  control.matchedCount = 0;
  control.loaderStatus = loader_status::kEndOfFile;
  return control.loaderStatus;
}

int LoadMatchingRecords(const LoaderFileTexts& fileTexts, LoaderControl& control,
                        std::vector<std::string>& results,
                        const std::vector<std::string>& criteria) {
  // End of file is also status 1, so a caller who wants to load again after it must first reset
  // loaderStatus.
  if (control.loaderStatus == 1) return CloseLoaderFile(control);
  control.matchedCount = 0;
  auto finish = [&](int status) { return control.loaderStatus = status; };

  const std::int32_t length = control.recordLength;
  // The sign tests come first, so that the conversions to an unsigned type after them never see a
  // negative value.
  if (length < 1 || static_cast<std::size_t>(length) > kLoaderBlockBytes ||
      control.nextRecord < 1 || control.capacity < 0 || control.criteriaCount < 0 ||
      fileTexts.fieldLayout.size() < 3 * static_cast<std::size_t>(control.criteriaCount)) {
    return finish(loader_status::kBadControl);
  }
  std::vector<Criterion> tests;
  for (std::int32_t k = 0; k < control.criteriaCount; ++k) {
    const auto* field = reinterpret_cast<const std::uint8_t*>(fileTexts.fieldLayout.data() + 3 * k);
    std::string text = static_cast<std::size_t>(k) < criteria.size() ? criteria[k] : "";
    // An empty criterion accepts every record whatever its field says.
    if (text.empty()) continue;
    const std::size_t position = formats::DecodeFixed16(field);
    if (position < 1) return finish(loader_status::kBadControl);
    for (char& c : text) c = UpperAscii(static_cast<std::uint8_t>(c));
    // A field reaching past the record ends with the record.
    const std::size_t offset = std::min<std::size_t>(position - 1, length);
    // With 100-byte records, position 96 and length 10 give offset 95 and length 5. A position
    // past the record gives length 0, where no text can match.
    tests.push_back({offset, std::min<std::size_t>(field[2], length - offset), std::move(text)});
  }

  LoaderFile& file = control.file;
  const std::string name(fileTexts.fileName.substr(0, fileTexts.fileName.find('\0')));
  // A block cut for another record length or file is useless, so it goes. nextRecord is kept as
  // the caller set it.
  if (file.IsOpen() && (file.name_ != name || file.recordLength_ != length)) file.Close();
  if (!file.IsOpen()) {
    const HostPathResult host = ResolveDosPath(name);
    // Adding 1 keeps DOS errors clear of the statuses 0 and 1.
    if (host.status != 0) return finish(host.status + 1);
    const int fd = ::open(host.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return finish(DosFunctionCodeFromErrno(errno, host.path) + 1);
    file.fd_ = fd;
    file.name_ = name;
    file.recordLength_ = length;
    file.block_.resize(kLoaderBlockBytes);
    file.recordsInBlock_ = 0;
    file.atEnd_ = false;
  }

  const std::size_t recordBytes = static_cast<std::size_t>(length);
  // Only whole records are read: length 100 gives 81 records, or 8,100 bytes.
  const std::size_t blockRecords = kLoaderBlockBytes / recordBytes;
  auto holds = [&](std::int64_t record) {
    return record >= file.firstRecord_ && record < file.firstRecord_ + file.recordsInBlock_;
  };
  for (;;) {
    if (!holds(control.nextRecord)) {
      // One read of a whole block; a short read marks the end of the file.
      const std::size_t want = blockRecords * recordBytes;
      const off_t offset = static_cast<off_t>(control.nextRecord - 1) * static_cast<off_t>(length);
      std::size_t got = 0;
      while (got < want) {
        const ssize_t n = ::pread(file.fd_, file.block_.data() + got, want - got,
                                  offset + static_cast<off_t>(got));
        if (n < 0) {
          if (errno == EINTR) continue;
          // The block may be partly overwritten, so it is marked empty and the next call reads it
          // again.
          file.recordsInBlock_ = 0;
          return finish(DosFunctionCodeFromErrno(errno) + 1);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
      }
      file.firstRecord_ = control.nextRecord;
      // An incomplete record at the end is dropped: 250 bytes of 100-byte records count as 2.
      file.recordsInBlock_ = static_cast<std::int64_t>(got / recordBytes);
      file.atEnd_ = got < want;
    }
    while (holds(control.nextRecord)) {
      const std::uint8_t* record =
          file.block_.data() +
          static_cast<std::size_t>(control.nextRecord - file.firstRecord_) * recordBytes;
      // Only the low 16 bits are compared, so record 65537 must carry the number 1.
      bool accepted =
          control.skipNumberCheck != 0 ||
          formats::DecodeFixed16(record) == static_cast<std::uint16_t>(control.nextRecord);
      for (std::size_t k = 0; accepted && k < tests.size(); ++k) {
        accepted = OccursIn(tests[k].text, record + tests[k].offset, tests[k].length);
      }
      if (accepted) {
        // Returns before nextRecord advances, so the match that found no room is the first one
        // examined next time. A full array alone does not stop the scan; it runs on to the next
        // match or the end.
        if (control.matchedCount >= control.capacity) return finish(loader_status::kArrayFull);
        const std::size_t slot = static_cast<std::size_t>(control.matchedCount++);
        if (results.size() <= slot) results.resize(slot + 1);
        std::string& element = results[slot];
        if (element.size() < recordBytes) element.resize(recordBytes);
        std::memcpy(element.data(), record, recordBytes);
      }
      ++control.nextRecord;
    }
    // A file that ends exactly on a block boundary is noticed one pass later, when the read
    // returns nothing.
    if (file.atEnd_) return finish(loader_status::kEndOfFile);
  }
}

}  // namespace zq::common
