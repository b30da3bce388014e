/*
 * Checks the order of the hand-over commands, the form of KELVERR and a whole run of the shell.
 * The run uses copies of small system programs on a drive mapped to a temporary directory, so it
 * needs a host that has them at the paths given.
 */
#include "standins/menu_shell.hpp"

#include <gtest/gtest.h>

#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::standins {
namespace {

using platform::Drives;
using platform::ReadTextLines;
using platform::ReplaceTextFile;
using platform::SetEnvironment;
using platform::TempDir;
using platform::UnsetEnvironment;

TEST(MenuShellTest, RestartLineRunsAfterTheExtractions) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {{}, {}},
      {{"RUN C:RETURN.EXE"}, {"C:RETURN.EXE"}},
      {{"RUN C:REVLOAD.EXE", "RUN A:GL.EXE -o @FLE1.LST WORKCOMP\\ >GL.NY",
        "run A:GL.EXE -o @FLE.LST >GL.NY"},
       {"A:GL.EXE -o @FLE1.LST WORKCOMP\\ >GL.NY", "A:GL.EXE -o @FLE.LST >GL.NY", "C:REVLOAD.EXE"}},
      {{"REM nothing", "RUN", "RUNNER X", "  RUN  C:X.EXE  "}, {"C:X.EXE"}},
  };
  // The last case drops a bare "RUN" and "RUNNER X", and trims the blanks on both sides of the
  // command that is left.
  for (const Case& c : cases) EXPECT_EQ(ShellRunOrder(c.lines), c.order);
  EXPECT_EQ(KelvErrText(0), "  0");
  EXPECT_EQ(KelvErrText(50), " 50");
}

TEST(MenuShellTest, RunsTheLinesSetsKelvErrAndPicksUpNewLines) {
  TempDir dir;
  Drives().MapDrive('C', dir.path());
  Drives().SetCurrentDrive('C');
  Drives().ChangeDirectory("C:\\");
  std::filesystem::create_directories(dir.path() / "BIN");
  for (auto [from, name] : {std::pair{"/bin/echo", "ECHO.EXE"},
                            {"/bin/false", "FALSE.EXE"},
                            {"/usr/bin/env", "ENV.EXE"}}) {
    std::filesystem::copy_file(from, dir.path() / "BIN" / name);
  }
  // The first line, ENV, is the restart and runs last. ECHO appends a new RUN line to the file,
  // which is already deleted by then, FALSE ends with 1, and that keeps NOSUCH from starting. The
  // new line makes a second round of one command.
  ReplaceTextFile(dir.path() / "QWH", {"RUN C:\\BIN\\ENV.EXE >ENV.TXT",
                                       "RUN C:\\BIN\\ECHO.EXE RUN C:\\BIN\\ECHO.EXE again >>QWH.",
                                       "RUN C:\\BIN\\FALSE.EXE", "RUN C:\\BIN\\NOSUCH.EXE"});
  // The value before the run differs from the "  1" expected later, so a match shows that the
  // shell set it.
  SetEnvironment("KELVERR", "  0");
  std::vector<std::string> log;
  EXPECT_EQ(RunShellHandover("C:QWH.", &log), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"C:\\BIN\\ECHO.EXE RUN C:\\BIN\\ECHO.EXE again >>QWH.",
                                           "C:\\BIN\\FALSE.EXE", "C:\\BIN\\ENV.EXE >ENV.TXT",
                                           "C:\\BIN\\ECHO.EXE again"}));  // NOSUCH never runs
  const std::vector<std::string> env = ReadTextLines(dir.path() / "ENV.TXT");
  EXPECT_NE(std::find(env.begin(), env.end(), "KELVERR=  1"), env.end());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "QWH"));
  // The environment belongs to the whole test process, so the value is taken out again for tests
  // that follow.
  UnsetEnvironment("KELVERR");
}

}  // namespace
}  // namespace zq::standins
