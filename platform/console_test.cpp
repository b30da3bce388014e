/*
 * Tests the console from both ends: the backends that supply keys and show screens, and the
 * Console methods that expand function keys and read lines. Most input comes from key scripts,
 * given directly or through a redirected standard input. Two scope guards change process-wide
 * state, the standard descriptors and the environment, and put it back when they are destroyed, so
 * one test does not leak into the next.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environment.hpp"
#include "platform/screen.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

// A standard descriptor put on a file for the test's time.
class Redirected {
 public:
  Redirected(int fd, const std::filesystem::path& path, int flags) : fd_(fd), saved_(::dup(fd)) {
    // Text still buffered belongs to the old descriptor and must leave before the file takes its
    // place.
    std::fflush(stdout);
    const int opened = ::open(path.c_str(), flags, 0644);
    ::dup2(opened, fd_);
    ::close(opened);
  }
  ~Redirected() {
    // Pushes what the test printed into the file before the old descriptor returns.
    std::fflush(stdout);
    ::dup2(saved_, fd_);
    ::close(saved_);
  }

 private:
  int fd_;
  int saved_;
};

// Sets a variable, or removes it when the value is null, and restores the former state at the end
// of the scope. had_ is needed because old_ is empty both for a variable that was unset and for
// one set to an empty text.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    had_ = std::getenv(name) != nullptr;
    if (value != nullptr) {
      SetEnvironment(name, value);
    } else {
      UnsetEnvironment(name);
    }
  }
  ~ScopedVariable() {
    if (had_) {
      SetEnvironment(name_, old_);
    } else {
      UnsetEnvironment(name_);
    }
  }

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

TEST(ConsoleTest, TheTranscriptHoldsEachRowWithoutItsBlanksAtTheEnd) {
  const TempDir dir;
  const std::filesystem::path transcript = dir.path() / "screens";
  Console console(MakeScriptBackend({}, transcript.string()));
  console.screen().Print("AB  ");
  console.screen().Put(2, 3, 0xC9, 7);  // a frame corner, written as UTF-8
  console.screen().Put(3, 80, 'Z', 7);
  console.Finish();
  // Column 3 puts two blanks before the corner and column 80 puts 79 before the Z, so only blanks
  // at the end of a row are dropped.
  std::string expected = "--- screen 1 (exit)\nAB\n  \u2554\n" + std::string(79, ' ') + "Z\n";
  // Three rows were written to; the other 22 of the 25 appear as empty lines.
  expected += std::string(22, '\n');
  const std::vector<std::uint8_t> bytes = ReadWholeFile(transcript);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST(ConsoleTest, AnEmptyKeysSettingTakesTheKeysFromStandardInput) {
  const TempDir dir;
  ReplaceFile(dir.path() / "keys", std::vector<std::uint8_t>{'a', 'b', '{', 'F', '1', '}'}, false);
  const ScopedVariable keys("ZQ_KEYS", "");
  const ScopedVariable transcript("ZQ_TRANSCRIPT", nullptr);
  // Must be in place before the backend is made, since that reads standard input to its end.
  const Redirected input(STDIN_FILENO, dir.path() / "keys", O_RDONLY);
  Console console(MakeBackendFromEnvironment());
  EXPECT_EQ(console.ReadKey(), Key::Char('a'));
  EXPECT_EQ(console.ReadKey(), Key::Char('b'));
  // ReadKey gives the function key itself; expansion into its text belongs to ReadTypedKey.
  EXPECT_EQ(console.ReadKey(), Key::Function(1));
  EXPECT_THROW(console.ReadKey(), ScriptExhausted);
}

TEST(ConsoleTest, ThePlainTerminalPrintsAChangedScreenOnceAndReadsKeysByTheLine) {
  const TempDir dir;
  ReplaceFile(dir.path() / "typed", std::vector<std::uint8_t>{'x', '\n', 'y', 'z'}, false);
  std::unique_ptr<ConsoleBackend> backend = MakePlainTerminalBackend();
  Screen screen;
  screen.PrintLine("READY");
  std::vector<Key> keys;
  {
    // The inner scope ends the redirection, and with it flushes stdout, before the shown file is
    // read below.
    const Redirected input(STDIN_FILENO, dir.path() / "typed", O_RDONLY);
    const Redirected output(STDOUT_FILENO, dir.path() / "shown", O_WRONLY | O_CREAT | O_TRUNC);
    // The input "x", newline, "yz" yields five keys: the last line gets its Enter although the
    // file has no newline at the end. The sixth read then finds nothing.
    for (int i = 0; i < 5; ++i) keys.push_back(backend->ReadKey(screen));
    EXPECT_THROW(backend->ReadKey(screen), ScriptExhausted);
  }
  const std::vector<Key> expected = {Key::Char('x'), Key{KeyCode::kEnter, 0}, Key::Char('y'),
                                     Key::Char('z'), Key{KeyCode::kEnter, 0}};
  EXPECT_EQ(keys, expected);
  // The unchanged screen is not printed again, and its blank rows not at all.
  EXPECT_EQ(ReadTextLines(dir.path() / "shown"), std::vector<std::string>{"READY"});
}

TEST(ConsoleTest, ScriptRunsOutAndFunctionKeysTypeTheirText) {
  Console console(MakeScriptBackend(ParseKeyScript("{F1}"), ""));
  console.SetFunctionKeyText(1, "|1\r");
  // One scripted key gives a whole line, because the carriage return in its text arrives as Enter.
  EXPECT_EQ(console.ReadLine(), "|1");
  EXPECT_THROW(console.ReadLine(), ScriptExhausted);
}

TEST(ConsoleTest, TypedKeysExpandFunctionKeyTexts) {
  Console console(MakeScriptBackend(ParseKeyScript("{F2}{F4}a"), ""));
  console.SetFunctionKeyText(2, "|2\r");
  // F2 becomes three keys, while F4 has no text and arrives unchanged.
  const std::vector<Key> expected = {Key::Char('|'), Key::Char('2'), Key{KeyCode::kEnter, 0},
                                     Key::Function(4), Key::Char('a')};
  for (const Key& key : expected) {
    // Has to hold both while F2's text is being handed out and while the script still has keys.
    EXPECT_TRUE(console.KeyWaiting());
    EXPECT_EQ(console.ReadTypedKey(), key);
  }
  EXPECT_FALSE(console.KeyWaiting());
}

TEST(ConsoleTest, DosKeyStrings) {
  EXPECT_EQ(DosKeyString(Key::Char('x')), "x");
  EXPECT_EQ(DosKeyString(Key{KeyCode::kEnter, 0}), "\r");
  EXPECT_EQ(DosKeyString(Key{KeyCode::kEscape, 0}), "\x1B");
  // The length is given because the string starts with a zero byte, at which a plain literal would
  // end.
  EXPECT_EQ(DosKeyString(Key::Function(1)), std::string("\0\x3B", 2));
  EXPECT_EQ(DosKeyString(Key::Function(10)), std::string("\0\x44", 2));
  EXPECT_EQ(DosKeyString(Key{KeyCode::kUp, 0}), std::string("\0\x48", 2));
}

}  // namespace
}  // namespace zq::platform
