/*
 * Checks the exact bytes that successive appends leave in the hand-over file, and that a failed
 * open is reported.
 */
#include "formats/shell_handover_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/dos_error_testing.hpp"
#include "platform/temp_dir.hpp"

namespace zq::formats {
namespace {

std::string Contents(const std::filesystem::path& path) {
  // Binary mode keeps CR LF untranslated for the comparison.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShellHandoverFileTest, LinesAreAppendedWithCrLf) {
  platform::TempDir dir;
  const auto path = dir.path() / "QWH";
  AppendShellHandoverLines(path, {ShellRunLine("C:REVLOAD.EXE")});
  // The trailing blank must survive, as the command is written unchanged.
  AppendShellHandoverLines(path, {ShellRunLine("INSTALL.EXE ")});
  EXPECT_EQ(Contents(path), "RUN C:REVLOAD.EXE\r\nRUN INSTALL.EXE \r\n");
}

TEST(ShellHandoverFileTest, AFileThatCannotBeOpenedIsAnError) {
  platform::TempDir dir;
  // Opening creates a missing file but not its missing directory.
  EXPECT_NE(platform::CodeOf(
                [&] { AppendShellHandoverLines(dir.path() / "missing" / "QWH", {"RUN X"}); }),
            0);
}

}  // namespace
}  // namespace zq::formats
