/*
 * Checks the CONFIG.SYS rewrite in three steps: byte-for-byte cases on the function that works in
 * memory, the statuses for a missing and an unreadable file on scratch drives, and a sweep of
 * failing file calls that looks at what is left on the disk.
 */
#include "revload/config_sys.hpp"

#include <gtest/gtest.h>

#include "common/files/test_drives.hpp"

namespace zq::revload {
namespace {

std::vector<std::uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ConfigSysTest, TheFilesLineAllowsTwentyFiles) {
  struct Case {
    std::string in;
    std::string out;
  };
  // "FILES 30" is taken for a FILES line but dropped for want of "=", while "  FILES = 25" stays
  // with its blanks and bare LF.
  const std::vector<Case> cases = {
      {"", "FILES=20\r\n"},
      {"files=30\r\n", "files=30\r\n"},
      {"FILES=15\r\nBUFFERS=20\r\n", "BUFFERS=20\r\nFILES=20\r\n"},
      {"FILES 30\r\n", "FILES=20\r\n"},
      {"FILES=15\r\nFILES=40\r\n", "FILES=40\r\n"},
      {"  FILES = 25\n", "  FILES = 25\n"},
      // Lines that only hold the word stay byte for byte.
      {"DEVICE=C:\\FILES.SYS\nREM FILES=5\nFILESX=3\n",
       "DEVICE=C:\\FILES.SYS\nREM FILES=5\nFILESX=3\nFILES=20\r\n"},
      {"BUFFERS=20", "BUFFERS=20\r\nFILES=20\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedConfigSys(B(c.in)), B(c.out)) << c.in;
}

TEST(ConfigSysTest, MissingIsEmptyAndUnreadableIsLeft) {
  common::testing::ScratchDrives drives;
  EXPECT_EQ(FixConfigSys("C:\\CONFIG.SYS"), config_status::kWritten);
  EXPECT_EQ(common::testing::ScratchDrives::Read(drives.C() / "CONFIG.SYS"), "FILES=20\r\n");
  std::filesystem::create_directory(drives.C() / "DIR.SYS");  // cannot be read as a file
  // A directory passes the existence check and fails only when read, which leads to the return
  // ahead of any replacement.
  EXPECT_EQ(FixConfigSys("C:\\DIR.SYS"), config_status::kUnreadable);
  EXPECT_TRUE(std::filesystem::is_directory(drives.C() / "DIR.SYS"));
}

}  // namespace
}  // namespace zq::revload

#include "platform/file_fault_testing.hpp"

namespace zq::revload {
namespace {

TEST(ConfigSysTest, EveryFailedCallKeepsTheOldFileOrWritesTheNewOneWhole) {
  common::testing::ScratchDrives drives;
  const auto path = drives.C() / "CONFIG.SYS";
  const std::string old = "FILES=15\r\nBUFFERS=20\r\n";
  // Differs from the old text in both content and order, so a mixture of the two matches neither.
  const std::string fixed = "BUFFERS=20\r\nFILES=20\r\n";
  platform::SweepFileFaults(
      [&] { common::testing::ScratchDrives::Write(path, old); },
      [&](bool) { FixConfigSys("C:\\CONFIG.SYS"); },
      [&](const platform::FileFault&) {
        const std::string now = common::testing::ScratchDrives::Read(path);
        // Either text is right, since a call may fail before or after the rename; the status is
        // not looked at.
        EXPECT_TRUE(now == old || now == fixed) << now;
        for (const auto& entry : std::filesystem::directory_iterator(drives.C())) {
          EXPECT_EQ(entry.path().filename(), "CONFIG.SYS");  // nothing left beside it
        }
      });
}

}  // namespace
}  // namespace zq::revload
