/*
 * Exercises ReplaceFile on real files: a replaced file must keep its mode bits and extended
 * attribute, and a new one must take its mode from the umask. Each test works in a TempDir of its
 * own and reads the outcome back from the file system.
 */
#include "platform/text_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <iterator>
#include <string>

#include "platform/temp_dir.hpp"

namespace zq::platform {
namespace {

namespace fs = std::filesystem;

mode_t Mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  // Drops the file type bits, so a regular file compares as 0640 and not as 0100640.
  return st.st_mode & 07777;
}

TEST(ReplaceFileTest, ReplacedFileKeepsItsPermissionsAndDosAttributes) {
  TempDir dir;
  const fs::path path = dir.path() / "G01.001";
  const std::vector<std::uint8_t> before = {1, 2, 3};
  const std::vector<std::uint8_t> after = {4, 5, 6, 7};
  // Group-shared and read-only: modes that the process's umask would not give.
  for (const mode_t mode : {mode_t{0660}, mode_t{0444}, mode_t{0640}}) {
    SCOPED_TRACE(mode);
    // Without the file the next write is a creation, so only chmod decides the mode under test.
    fs::remove(path);
    ReplaceFile(path, before);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ReplaceFile(path, after);
    EXPECT_EQ(ReadWholeFile(path), after);
    EXPECT_EQ(Mode(path), mode);
    // One entry means the file written beside the target is gone after the rename.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }

  fs::remove(path);
  ReplaceFile(path, before);
  const char* archive = "0x20";
  if (::setxattr(path.c_str(), "user.DOSATTRIB", archive, std::strlen(archive), 0) != 0) {
    GTEST_SKIP() << "no extended attributes here";
  }
  ReplaceFile(path, after);
  char value[16] = {};
  // The four characters are stored without a terminator; the byte held back keeps value a C
  // string.
  ASSERT_EQ(::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1), 4);
  EXPECT_STREQ(value, archive);
}

TEST(ReplaceFileTest, NewFileIsMadeWithTheUsualPermissions) {
  TempDir dir;
  const fs::path path = dir.path() / "ZQP";
  const mode_t mask = ::umask(022);
  ReplaceFile(path, std::vector<std::uint8_t>{1});
  ::umask(mask);
  EXPECT_EQ(Mode(path), mode_t{0644});
}

}  // namespace
}  // namespace zq::platform
