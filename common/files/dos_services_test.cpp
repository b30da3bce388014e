/*
 * Checks the DOS services on scratch drives C and L, with Q left unmapped. All tests but the
 * wildcard one set up ScratchDrives, prepare files through host paths and then call the services
 * with DOS paths, which resolve through the drive map. Besides the status they check what a call
 * leaves behind: the caller's text, the current drive or directory, or the files on disk.
 */
#include "common/files/dos_services.hpp"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "common/files/dos_codes.hpp"
#include "common/files/locks.hpp"
#include "common/files/test_drives.hpp"

namespace zq::common {
namespace {

using testing::ScratchDrives;
namespace fs = std::filesystem;

TEST(DosServicesTest, ChangeDirectoryEndsThePathAtItsBlank) {
  ScratchDrives drives;
  fs::create_directory(drives.C() / "LOSSCOST");
  std::string path = "LOSSCOST ";
  EXPECT_EQ(ChangeDirectory(path), directory_status::kDone);
  // The blank becomes a zero byte and the length stays 9, so the expected string needs its
  // explicit length; a plain literal would end at the zero.
  EXPECT_EQ(path, std::string("LOSSCOST\0", 9));
  EXPECT_EQ(platform::Drives().CurrentDirectory('C'), "\\LOSSCOST");

  // ".." would be a valid move here, so the unchanged directory shows that the missing blank alone
  // stopped the call.
  std::string noBlank = "..";
  EXPECT_EQ(ChangeDirectory(noBlank), directory_status::kNoBlank);
  EXPECT_EQ(platform::Drives().CurrentDirectory('C'), "\\LOSSCOST");

  std::string up = ".. ";
  EXPECT_EQ(ChangeDirectory(up), directory_status::kDone);
  EXPECT_EQ(platform::Drives().CurrentDirectory('C'), "\\");
  std::string missing = "NOWHERE ";
  EXPECT_EQ(ChangeDirectory(missing), directory_status::kRefused);
  // The drive map throws for the unmapped drive, and the service must turn that into a status.
  std::string unmapped = "Q:\\ ";
  EXPECT_EQ(ChangeDirectory(unmapped), directory_status::kRefused);
}

TEST(DosServicesTest, MakeDirectoryStatuses) {
  ScratchDrives drives;
  std::string made = "BEMO ";
  EXPECT_EQ(MakeDirectory(made), directory_status::kDone);
  EXPECT_TRUE(fs::is_directory(drives.C() / "BEMO"));
  // The lower-case name resolves to the existing BEMO, so mkdir meets it and the status is
  // kOtherError, not a second directory.
  std::string again = "bemo ";
  EXPECT_EQ(MakeDirectory(again), directory_status::kOtherError);
  std::string noParent = "\\NONE\\SUB ";
  EXPECT_EQ(MakeDirectory(noParent), directory_status::kRefused);
  std::string noBlank = "OTHER";
  EXPECT_EQ(MakeDirectory(noBlank), directory_status::kNoBlank);
  EXPECT_FALSE(fs::exists(drives.C() / "OTHER"));
}

TEST(DosServicesTest, SelectDriveAndFreeSpace) {
  ScratchDrives drives;
  std::string lower = "l:";
  EXPECT_EQ(SelectDrive(lower), select_drive::kSelected);
  EXPECT_EQ(platform::Drives().CurrentDrive(), 'L');
  // "Q:" is a letter without a drive and "1" is no letter at all; both must take the failing path
  // and have their first character replaced by L, the drive selected above.
  for (std::string bad : {"Q:", "1"}) {
    EXPECT_EQ(SelectDrive(bad), select_drive::kFailed) << bad;
    EXPECT_EQ(bad[0], 'L');
  }
  std::string empty;
  EXPECT_EQ(SelectDrive(empty), select_drive::kEmpty);

  const DiskFreeSpace none = GetDiskFreeSpace("Q");
  EXPECT_EQ(none.availableClusters, -1);
  EXPECT_EQ(none.bytesPerSector, -1);
  EXPECT_EQ(none.sectorsPerCluster, -1);
  // Lower case works because "c" & 0x1F is 3, the same as for "C".
  const DiskFreeSpace space = GetDiskFreeSpace("c");
  EXPECT_EQ(space.bytesPerSector, 512);
  EXPECT_GE(space.sectorsPerCluster, 1);
  EXPECT_GT(space.availableClusters, 0);
  // 0 (here "@") is the current drive.
  EXPECT_EQ(GetDiskFreeSpace("@").bytesPerSector, 512);
}

TEST(DosServicesTest, WildcardsMatchAsDosMatchesThem) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // The cases without a dot in the pattern show that its extension is then three blanks, which
  // match only a name without one. "*.*" matches "RATES" because its question marks accept those
  // blanks.
  const Case cases[] = {
      {"*.DAT", "RATES.DAT", true},
      {"*.DAT", "RATES.DA", false},
      {"R?TES.*", "RATES.DAT", true},
      {"RATES", "RATES.DAT", false},
      {"*", "RATES", true},
      {"*", "RATES.DAT", false},
      {"*.*", "RATES", true},
      {"????????.???", "A.B", true},
      {"A?", "A", true},
      {"ZQ*.UTL", "zqkelv.utl", true},
      {"ZQ*.UTL", "XZQ.UTL", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(DosServicesTest, FindFileGivesNormalFilesInNameOrder) {
  ScratchDrives drives;
  // Only the first two names qualify: ZC.TXT has another extension, one name begins with a dot,
  // and the last is no DOS 8.3 name. The lower-case "za.dat" must come back in upper case and sort
  // first.
  for (const char* name : {"ZB.DAT", "za.dat", "ZC.TXT", ".hidden.dat", "long-file-name.dat"}) {
    ScratchDrives::Write(drives.C() / name, "x");
  }
  // The name matches the pattern, so only the test for regular files keeps this directory out.
  fs::create_directory(drives.C() / "ZD.DAT");
  fs::create_directory(drives.C() / "SUB");
  ScratchDrives::Write(drives.C() / "SUB" / "IN.DAT", "x");

  FindBuffer buffer;
  std::string pattern = "*.DAT ";
  std::string name;
  int mode = 1;
  std::vector<std::string> found;
  for (FindFile(mode, pattern, name, buffer); mode == find_status::kFound;
       FindFile(mode, pattern, name, buffer)) {
    found.push_back(name);
    // A low byte other than 1 continues the search; the pattern, already cut at its blank, is not
    // read again.
    mode = 0;
  }
  EXPECT_EQ(mode, find_status::kNoMoreFiles);
  EXPECT_EQ(found, (std::vector<std::string>{"ZA.DAT", "ZB.DAT"}));

  // Starting again on a used buffer must replace the old list and its position. The found name
  // comes without its directory part.
  std::string sub = "SUB\\*.* ";
  mode = 1;
  FindFile(mode, sub, name, buffer);
  EXPECT_EQ(mode, find_status::kFound);
  EXPECT_EQ(name, "IN.DAT");

  std::string noBlank = "*.DAT";
  mode = 1;
  FindFile(mode, noBlank, name, buffer);
  EXPECT_EQ(mode, find_status::kNoBlank);
  // Continuing with a buffer that never held a search answers kNoMoreFiles instead of reading an
  // empty list.
  FindBuffer fresh;
  mode = 0;
  FindFile(mode, pattern, name, fresh);
  EXPECT_EQ(mode, find_status::kNoMoreFiles);
}

TEST(DosServicesTest, FindFilePassesOverHiddenAndSystemFiles) {
  ScratchDrives drives;
  for (const char* name : {"ZA.DAT", "ZH.DAT", "ZR.DAT", "ZS.DAT", "ZX.DAT"}) {
    ScratchDrives::Write(drives.C() / name, "x");
  }
  // Hidden and system bits live only in the extended attribute, so the test means nothing on a
  // file system that refuses one.
  if (::setxattr((drives.C() / "ZA.DAT").c_str(), "user.probe", "1", 1, 0) != 0) {
    GTEST_SKIP() << "the scratch file system keeps no extended attributes";
  }
  ::removexattr((drives.C() / "ZA.DAT").c_str(), "user.probe");
  // This stores 0x22, and 0x22 & 0x06 is 0x02, so the search passes over the file. The read-only
  // file below holds 0x21, which has neither bit, and is found.
  ASSERT_EQ(SetFileAttributes("ZH.DAT", dos_attribute::kHidden | dos_attribute::kArchive), 0);
  ASSERT_EQ(SetFileAttributes("ZR.DAT", dos_attribute::kReadOnly | dos_attribute::kArchive), 0);
  ASSERT_EQ(SetFileAttributes("ZS.DAT", dos_attribute::kSystem), 0);
  ASSERT_EQ(SetFileAttributes("ZX.DAT", 0x80), 0);  // shareable

  FindBuffer buffer;
  std::string pattern = "Z*.DAT ";
  std::string name;
  int mode = 1;
  std::vector<std::string> found;
  for (FindFile(mode, pattern, name, buffer); mode == find_status::kFound;
       FindFile(mode, pattern, name, buffer)) {
    found.push_back(name);
    mode = 0;
  }
  EXPECT_EQ(found, (std::vector<std::string>{"ZA.DAT", "ZR.DAT", "ZX.DAT"}));
  // The lock routines' search of normal files is the same search.
  EXPECT_EQ(MatchingFileNames("Z?.DAT"), found);
}

TEST(DosServicesTest, RenameFollowsDosRules) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "LOSREV.TMP", "new");
  ScratchDrives::Write(drives.C() / "LOSREV", "old");
  // The name carries a zero byte inside its 11 characters; it must end there and still find the
  // file.
  EXPECT_EQ(RenameFile(std::string("LOSREV.TMP\0", 11), "LOSREV"), dos_code::kAccessDenied);
  // A refused rename has to leave both files as they were.
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "LOSREV"), "old");
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "LOSREV.TMP"), "new");

  fs::remove(drives.C() / "LOSREV");
  // The lower-case source finds the upper-case host file, and the new name is free now.
  EXPECT_EQ(RenameFile("losrev.tmp", "LOSREV"), 0);
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "LOSREV"), "new");
  EXPECT_FALSE(fs::exists(drives.C() / "LOSREV.TMP"));

  // The directory exists and the file does not, which gives 2; below, the missing NODIR gives 3.
  EXPECT_EQ(RenameFile("MISSING", "OTHER"), dos_code::kFileNotFound);
  EXPECT_EQ(RenameFile("LOSREV", "NODIR\\LOSREV"), dos_code::kPathNotFound);
  // L is mapped, so the differing drives are the reason for refusal. Q is not, and the invalid
  // drive is reported ahead of the difference.
  EXPECT_EQ(RenameFile("LOSREV", "L:\\LOSREV"), dos_code::kNotSameDevice);
  EXPECT_EQ(RenameFile("LOSREV", "Q:\\LOSREV"), dos_code::kInvalidDrive);
  EXPECT_TRUE(fs::exists(drives.C() / "LOSREV"));
}

}  // namespace
}  // namespace zq::common
