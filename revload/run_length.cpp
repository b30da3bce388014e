#include "revload/run_length.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/files/dos_codes.hpp"
#include "platform/file_calls.hpp"
#include "platform/replacement_file.hpp"

namespace zq::revload {
namespace {

constexpr std::size_t kMaxName = 63;
constexpr std::size_t kBufferBytes = 64 * 1024;

std::string Name(std::string_view text) {
  std::string name(text.substr(0, text.find('\0')));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

class Input {
 public:
  static constexpr int kEnd = -1;
  static constexpr int kError = -2;
  explicit Input(int fd) : fd_(fd), buffer_(kBufferBytes) {}

  // The next byte, kEnd or kError.
  int Get() {
    if (position_ == length_ && !Fill()) return error_ ? kError : kEnd;
    return buffer_[position_++];
  }
  // Bytes ready in the buffer, reading more when none are; 0 at the end.
  std::size_t Ready() {
    if (position_ == length_) Fill();
    return length_ - position_;
  }
  const std::uint8_t* Data() const { return buffer_.data() + position_; }
  void Skip(std::size_t n) { position_ += n; }
  bool Failed() const { return error_; }

 private:
  bool Fill() {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error_ = true;
      position_ = 0;
      length_ = n > 0 ? static_cast<std::size_t>(n) : 0;
      return n > 0;
    }
  }
  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool error_ = false;
};

class Output {
 public:
  explicit Output(int fd) : fd_(fd), buffer_(kBufferBytes) {}

  bool Write(const std::uint8_t* data, std::size_t n) {
    if (filled_ + n > buffer_.size() && !Flush()) return false;
    std::memcpy(buffer_.data() + filled_, data, n);
    filled_ += n;
    return true;
  }
  bool Repeat(std::uint8_t byte, std::size_t n) {
    if (filled_ + n > buffer_.size() && !Flush()) return false;
    std::memset(buffer_.data() + filled_, byte, n);
    filled_ += n;
    return true;
  }
  bool Flush() {
    for (std::size_t done = 0; done < filled_;) {
      const ssize_t put = platform::file_calls::Write(fd_, buffer_.data() + done, filled_ - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<std::size_t>(put);
    }
    filled_ = 0;
    return true;
  }

 private:
  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::size_t filled_ = 0;
};

// Expands the whole stream: 0 or the status of the failure.
int Expand(Input& in, Output& out) {
  for (;;) {
    const int control = in.Get();
    if (control == Input::kEnd) break;
    if (control == Input::kError) return expand_status::kReadFailed;
    // A count of 0 (00h, or 80h with its byte) is an empty packet.
    std::size_t count = static_cast<std::size_t>(control & 0x7F);
    if (control & 0x80) {
      const int byte = in.Get();
      if (byte < 0)
        return byte == Input::kError ? expand_status::kReadFailed : expand_status::kDamaged;
      if (!out.Repeat(static_cast<std::uint8_t>(byte), count)) return expand_status::kWriteFailed;
      continue;
    }
    while (count > 0) {
      const std::size_t ready = in.Ready();
      if (ready == 0) return in.Failed() ? expand_status::kReadFailed : expand_status::kDamaged;
      const std::size_t take = ready < count ? ready : count;
      if (!out.Write(in.Data(), take)) return expand_status::kWriteFailed;
      in.Skip(take);
      count -= take;
    }
  }
  return out.Flush() ? 0 : expand_status::kWriteFailed;
}

}  // namespace

int ExpandRunLengthFile(std::string_view source, std::string_view target) {
  const std::string sourceName = Name(source);
  const std::string targetName = Name(target);
  if (sourceName.empty() || sourceName.size() > kMaxName) return expand_status::kSourceNotOpened;
  const common::HostPathResult from = common::ResolveDosPath(sourceName);
  if (from.status != 0) return expand_status::kSourceNotOpened;
  const int fd = ::open(from.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return expand_status::kSourceNotOpened;
  auto fail = [&](int status) {
    ::close(fd);
    return status;
  };
  if (targetName.empty() || targetName.size() > kMaxName) {
    return fail(expand_status::kTargetNotCreated);
  }
  const common::HostPathResult to = common::ResolveDosPath(targetName);
  if (to.status != 0) return fail(expand_status::kTargetNotCreated);
  platform::ReplacementFile file;
  if (file.Create(to.path) != 0) return fail(expand_status::kTargetNotCreated);
  Input in(fd);
  Output out(file.Descriptor());
  if (const int status = Expand(in, out); status != 0) return fail(status);
  if (file.Finish() != 0) return fail(expand_status::kCloseFailed);
  if (::close(fd) != 0) return expand_status::kCloseFailed;
  if (file.Publish() != 0) return expand_status::kTargetNotCreated;
  return expand_status::kExpanded;
}

}  // namespace zq::revload
