// The backend for a terminal without the full-screen library: the screen's
// rows printed when they change, keys read line by line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ascii_text.hpp"
#include "platform/screen.hpp"

namespace zq::platform {
namespace {

class PlainTerminalBackend : public ConsoleBackend {
 public:
  Key ReadKey(const Screen& screen) override {
    Present(screen);
    if (pending_.empty()) {
      pending_ = ParseKeyScript(ReadLine() + "\n");
    }
    const Key key = pending_.front();
    pending_.erase(pending_.begin());
    return key;
  }
  bool KeyWaiting() override { return !pending_.empty(); }
  void Present(const Screen& screen) override {
    const std::vector<std::string> rows = screen.Text();
    if (rows == shown_) return;
    int last = kScreenRows;
    while (last > 0 && rows[last - 1].find_first_not_of(' ') == std::string::npos) --last;
    std::string text;
    for (int r = 0; r < last; ++r) {
      text += TrimRight(rows[r]);
      text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    shown_ = rows;
  }
  void Finish(const Screen& screen) override { Present(screen); }

 private:
  // A line typed, without its end; ScriptExhausted at the end of input.
  static std::string ReadLine() {
    char* buffer = nullptr;
    std::size_t room = 0;
    const ssize_t got = ::getline(&buffer, &room, stdin);
    std::string line;
    if (got > 0) line.assign(buffer, static_cast<std::size_t>(got));
    std::free(buffer);
    if (got < 0) throw ScriptExhausted();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  std::vector<Key> pending_;
  std::vector<std::string> shown_;
};

}  // namespace

std::unique_ptr<ConsoleBackend> MakePlainTerminalBackend() {
  return std::make_unique<PlainTerminalBackend>();
}

}  // namespace zq::platform
