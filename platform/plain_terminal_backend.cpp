// The backend for a terminal without the full-screen library: the screen's
// rows printed when they change, keys read line by line.
#include <iostream>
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
      std::string line;
      if (!std::getline(std::cin, line)) throw ScriptExhausted();
      pending_ = ParseKeyScript(line + "\n");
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
    for (int r = 0; r < last; ++r) {
      std::cout << TrimRight(rows[r]) << '\n';
    }
    std::cout.flush();
    shown_ = rows;
  }
  void Finish(const Screen& screen) override { Present(screen); }

 private:
  std::vector<Key> pending_;
  std::vector<std::string> shown_;
};

}  // namespace

std::unique_ptr<ConsoleBackend> MakePlainTerminalBackend() {
  return std::make_unique<PlainTerminalBackend>();
}

}  // namespace zq::platform
