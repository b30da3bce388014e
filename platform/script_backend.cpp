// The backend of unattended runs: keys from a script, the screen written to
// a transcript at every wait for a key and at the end.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/ascii_text.hpp"
#include "platform/screen.hpp"

namespace zq::platform {
namespace {

class ScriptBackend : public ConsoleBackend {
 public:
  ScriptBackend(std::vector<Key> keys, std::string transcriptPath)
      : keys_(std::move(keys)), transcriptPath_(std::move(transcriptPath)) {}

  Key ReadKey(const Screen& screen) override {
    Snapshot(screen, "wait");
    if (next_ >= keys_.size()) throw ScriptExhausted();
    return keys_[next_++];
  }
  bool KeyWaiting() override { return next_ < keys_.size(); }
  void Present(const Screen&) override {}
  void Finish(const Screen& screen) override { Snapshot(screen, "exit"); }

 private:
  void Snapshot(const Screen& screen, const char* when) {
    if (transcriptPath_.empty()) return;
    std::string text = "--- screen " + std::to_string(++snapshots_) + " (" + when + ")\n";
    // Each row with its blanks at the end cut, built in one string (UTF-8 of
    // a character above 127 holds no blank byte).
    text.reserve(text.size() + kScreenRows * (3 * kScreenColumns + 1));
    for (int r = 1; r <= kScreenRows; ++r) {
      const std::size_t start = text.size();
      screen.AppendRowText(text, r);
      const std::size_t last = text.find_last_not_of(kBlanks);
      text.resize(last == std::string::npos || last < start ? start : last + 1);
      text += '\n';
    }
    // Appended in one write; a transcript that cannot be written is left
    // out, as the run does not depend on it.
    const int fd = ::open(transcriptPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::close(fd);
  }
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  std::string transcriptPath_;
  int snapshots_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleBackend> MakeScriptBackend(std::vector<Key> keys,
                                                  std::string transcriptPath) {
  return std::make_unique<ScriptBackend>(std::move(keys), std::move(transcriptPath));
}

}  // namespace zq::platform
