/*
 * Tests the DOS name check and the drive map. The name tests need no files; the map tests run
 * against a temporary host tree with mixed-case names, so that matching without case can be told
 * from upper-casing. They cover host lookup, the current directory of each drive, and the error
 * codes for an unmapped drive and a missing directory.
 */
#include "platform/dos_path.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dos_error.hpp"
#include "platform/temp_dir.hpp"

namespace zq::platform {
namespace {

TEST(DosNameTest, PlainNamesOnly) {
  struct Case {
    const char* name;
    bool plain;
  };
  const Case cases[] = {
      {"ZQWORK", true},       {"ZQ.BAT", true},     {"GLRA1.EXE", true}, {"A", true},
      {"12345678.123", true}, {"123456789", false}, {"ZQ.BATS", false},  {"", false},
      {".BAT", false},        {"ZQ.", false},       {"A\\B", false},     {"A/B", false},
      {"C:ZQ", false},        {"*.EXE", false},     {"ZQ?", false},      {"..", false},
      {"A B", false},         {"A\tB", false},      {"A.B.C", false},    {"RGN~1", true},
      {"SY0295.++", true},    {"SY0295.+", false},  {"A+B.CW", false},   {"A.+++", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainDosName(c.name), c.plain) << c.name;
}

TEST(DosNameTest, CheckedNameDropsPaddingAndRejectsTheRest) {
  EXPECT_EQ(CheckedDosName("ZQREV       "), "ZQREV");
  try {
    // The name starts with a dot, so its base is empty and it is refused before the backslash is
    // reached.
    CheckedDosName("..\\ETC     ");
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos_error::kBadFileName);
  }
}

// Gives each test a fresh tree with C holding Zq/data and Zq/zqwork, F empty, and C as the current
// drive at its root.
class DriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "c" / "Zq" / "data");
    std::filesystem::create_directories(dir_.path() / "f");
    std::ofstream(dir_.path() / "c" / "Zq" / "zqwork") << "x";
    map_.MapDrive('C', dir_.path() / "c");
    map_.MapDrive('F', dir_.path() / "f");
    map_.SetCurrentDrive('C');
  }
  TempDir dir_;
  DriveMap map_;
};

TEST_F(DriveMapTest, MatchesExistingNamesWithoutCaseAndUppercasesNewOnes) {
  EXPECT_EQ(map_.HostPath("C:\\ZQ\\ZQWORK"), dir_.path() / "c" / "Zq" / "zqwork");
  // The existing directories keep their host spelling; only the missing last name is turned to
  // upper case.
  EXPECT_EQ(map_.HostPath("c:\\zq\\DATA\\new.dat"), dir_.path() / "c" / "Zq" / "data" / "NEW.DAT");
  // No backslash follows the drive, so the path starts at F's current directory, here still the
  // root.
  EXPECT_EQ(map_.HostPath("F:LOSSCOST\\losrev"), dir_.path() / "f" / "LOSSCOST" / "LOSREV");
}

TEST_F(DriveMapTest, CurrentDirectoryPerDriveAndDotDotStopsAtRoot) {
  // No drive is named, so this moves C; F stays at its root.
  map_.ChangeDirectory("\\ZQ");
  EXPECT_EQ(map_.CurrentDirectory('C'), "\\ZQ");
  EXPECT_EQ(map_.CurrentDirectory('F'), "\\");
  EXPECT_EQ(map_.Absolute("ZQWORK").ToString(), "C:\\ZQ\\ZQWORK");
  EXPECT_EQ(map_.Absolute("C:ZQP").ToString(), "C:\\ZQ\\ZQP");
  // From \ZQ the first ".." removes ZQ and the other two find nothing to remove.
  EXPECT_EQ(map_.Absolute("..\\..\\..\\X").ToString(), "C:\\X");
  // The path stays below the drive's host root, where no etc exists, hence the upper-case name.
  EXPECT_EQ(map_.HostPath("..\\..\\..\\..\\etc"), dir_.path() / "c" / "ETC");
  EXPECT_EQ(map_.Absolute("F:A.B").ToString(), "F:\\A.B");
}

TEST_F(DriveMapTest, UnmappedDriveAndMissingDirectory) {
  try {
    // The lower-case letter also checks that the message names the variable in upper case.
    map_.HostPath("q:\\X");
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos_error::kDiskNotReady);
    // The message tells a newcomer which variable maps the drive.
    EXPECT_NE(std::string(e.what()).find("ZQ_DRIVE_Q"), std::string::npos) << e.what();
  }
  try {
    map_.ChangeDirectory("\\NOWHERE");
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos_error::kPathNotFound);
  }
}

}  // namespace
}  // namespace zq::platform
