#include "revload/run_length.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/files/dos_codes.hpp"
#include "platform/ascii_text.hpp"
#include "platform/file_calls.hpp"
#include "platform/replacement_file.hpp"

namespace zq::revload {
namespace {

constexpr std::size_t kMaxName = 63;
// Large enough that the calls to read and write cost little beside the
// copying.
constexpr std::size_t kBufferBytes = 512 * 1024;

std::string Name(std::string_view text) {
  return platform::TrimRight(text.substr(0, text.find('\0')));
}

// The packed stream, read a large block at a time. A packet is at most 128
// bytes, so a packet that the block does not hold whole is moved to the
// front and the block filled again behind it.
class Input {
 public:
  static constexpr std::size_t kLongestPacket = 128;
  explicit Input(int fd)
      : fd_(fd), buffer_(new std::uint8_t[kBufferBytes]), next_(buffer_.get()), end_(next_) {}

  const std::uint8_t* begin() const { return next_; }
  const std::uint8_t* end() const { return end_; }
  void Consume(const std::uint8_t* to) { next_ += to - next_; }
  bool AtEnd() const { return atEnd_; }

  // Keeps what is left and reads on until at least one longest packet is
  // ready or the stream has ended: false on a read error.
  bool Refill() {
    const std::size_t left = static_cast<std::size_t>(end_ - next_);
    std::memmove(buffer_.get(), next_, left);
    next_ = buffer_.get();
    end_ = next_ + left;
    while (!atEnd_ && static_cast<std::size_t>(end_ - next_) < kLongestPacket) {
      const std::size_t room = kBufferBytes - static_cast<std::size_t>(end_ - buffer_.get());
      const ssize_t n = ::read(fd_, end_, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) atEnd_ = true;
      end_ += n;
    }
    return true;
  }

 private:
  int fd_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint8_t* next_;
  std::uint8_t* end_;
  bool atEnd_ = false;
};

// The expanded bytes, written a large block at a time. The block has a
// longest packet to spare behind its end, so that a packet's bytes may be
// moved as a whole block wherever it starts.
class Output {
 public:
  explicit Output(int fd)
      : fd_(fd), buffer_(new std::uint8_t[kBufferBytes + Input::kLongestPacket]) {}

  // Room for one packet's n bytes at the returned position, with a longest
  // packet's bytes writable there (writing out the block when it is full):
  // nullptr on a write error.
  std::uint8_t* Room(std::size_t n) {
    if (filled_ + n > kBufferBytes && !Flush()) return nullptr;
    std::uint8_t* at = buffer_.get() + filled_;
    filled_ += n;
    return at;
  }
  bool Flush() {
    for (std::size_t done = 0; done < filled_;) {
      const ssize_t put = platform::file_calls::Write(fd_, buffer_.get() + done, filled_ - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<std::size_t>(put);
    }
    filled_ = 0;
    return true;
  }

 private:
  int fd_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t filled_ = 0;
};

// Expands the whole stream: 0 or the status of the failure.
int Expand(Input& in, Output& out) {
  constexpr std::size_t kLongest = Input::kLongestPacket;
  for (;;) {
    if (!in.Refill()) return expand_status::kReadFailed;
    const std::uint8_t* p = in.begin();
    const std::uint8_t* const end = in.end();
    if (p == end) break;
    // Where a longest packet's bytes and a block more stand behind the
    // control byte, a packet is copied as a whole block, and only its count
    // kept: one fixed-size move instead of one of every length.
    if (static_cast<std::size_t>(end - p) > 2 * kLongest) {
      const std::uint8_t* const fastEnd = end - static_cast<std::ptrdiff_t>(2 * kLongest);
      while (p < fastEnd) {
        const std::uint8_t control = *p;
        // A count of 0 (00h, or 80h with its byte) is an empty packet.
        const std::size_t count = control & 0x7F;
        std::uint8_t* const to = out.Room(count);
        if (to == nullptr) return expand_status::kWriteFailed;
        if (control & 0x80) {
          std::memset(to, p[1], kLongest);
          p += 2;
        } else {
          std::memcpy(to, p + 1, kLongest);
          p += 1 + count;
        }
      }
    }
    // The rest packet by packet: whole ones before the last longest packet
    // until the stream has ended, then each checked against the end.
    const std::uint8_t* const safe =
        in.AtEnd() ? end : end - static_cast<std::ptrdiff_t>(kLongest - 1);
    while (p < safe) {
      const std::uint8_t control = *p;
      const std::size_t count = control & 0x7F;
      const std::size_t length = control & 0x80 ? 2 : 1 + count;
      if (static_cast<std::size_t>(end - p) < length) return expand_status::kDamaged;
      std::uint8_t* const to = out.Room(count);
      if (to == nullptr) return expand_status::kWriteFailed;
      if (control & 0x80) {
        std::memset(to, p[1], count);
      } else {
        std::memcpy(to, p + 1, count);
      }
      p += length;
    }
    in.Consume(p);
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
