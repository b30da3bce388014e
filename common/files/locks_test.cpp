/*
 * Runs the lock, directory, attribute, remote-drive and file-search routines against scratch
 * drives kept in host directories, and checks the returned codes together with what is left on
 * disk. The caller's identity comes from the environment variable ZQU, so one process can play
 * several stations by switching it; ScopedUser puts the former value back when a test ends. Tests
 * that touch a drive create their ScratchDrives first. Within a test the calls build on the state
 * left by the calls before them, so their order matters. The contention test forks two real
 * processes, because a race cannot be shown by switching names.
 */
#include "common/files/locks.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/files/dos_codes.hpp"
#include "common/files/test_drives.hpp"

namespace zq::common {
namespace {

using testing::ScratchDrives;
namespace fs = std::filesystem;

// Sets ZQU for the scope of a test and restores the former value.
class ScopedUser {
 public:
  // The old value is copied into a string before Set runs, because the pointer from getenv may no
  // longer be valid once the variable is changed.
  explicit ScopedUser(const char* user) {
    if (const char* old = std::getenv("ZQU")) saved_ = old, hadOld_ = true;
    Set(user);
  }
  // A variable that was unset before is unset again, not left as an empty string; hadOld_ keeps
  // the two cases apart.
  ~ScopedUser() { hadOld_ ? Set(saved_.c_str()) : Set(nullptr); }
  // Changes ZQU without saving anything, so a test can switch users many times under one enclosing
  // ScopedUser, which alone restores the value. A null user unsets the variable.
  static void Set(const char* user) {
    if (user == nullptr) {
      ::unsetenv("ZQU");
    } else {
      ::setenv("ZQU", user, 1);
    }
  }

 private:
  std::string saved_;
  bool hadOld_ = false;
};

TEST(LockUserNameTest, FromZquAndFromTheMachineName) {
  struct Case {
    const char* zqu;
    const char* expected;
  };
  // For the first case, characters 1 to 8 give ABCDEFGH, characters 9 to 11 give IJK after the
  // period, and the L is dropped. Exactly 8 characters need no period.
  const Case cases[] = {
      {"ABCDEFGHIJKL", "ABCDEFGH.IJK"},
      {"BOB    ", "BOB"},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGH.IJK"},  // only the first 15 count
      {"ABCDEFGH", "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    ScopedUser user(c.zqu);
    EXPECT_EQ(LockUserName(3), c.expected) << c.zqu;
  }

  // With ZQU unset the name must come from the host name, so the expected value is computed from
  // this machine's own name.
  ScopedUser none(nullptr);
  // The buffer starts zeroed and gethostname is offered one byte less, so the text stays
  // terminated even if the name is cut.
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  auto dosForm = [](std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.size() > 8 ? name.substr(0, 8) + "." + name.substr(8, 3) : name;
  };
  std::string machine(host);
  // Cuts a long host name and pads a short one to 15 characters, so that taking 11 characters from
  // index 1 below is valid even for a one-letter host.
  machine.resize(15, ' ');
  EXPECT_EQ(LockUserName(3), dosForm(machine));
  EXPECT_EQ(LockUserName(1), dosForm(machine.substr(1, 11)));  // loses its first character
}

// One step of a lock table: who does what, and the result.
struct LockStep {
  const char* user;
  char op;  // A acquire, C create, R remove
  int expected;
};

// Leaves ZQU set to the step's user, so the caller must hold a ScopedUser. The drive is spelled "L
// ", "L" and "L:" in turn, which also proves that the three forms reach the same lock.
int RunStep(const LockStep& step) {
  ScopedUser::Set(step.user);
  switch (step.op) {
    case 'A':
      return AcquireLockEntry("L ", "ZQ.LOK", 3);
    case 'C':
      return CreateLock("L", "ZQ.LOK", 3);
    default:
      return RemoveLock("L:", "ZQ.LOK", 3);
  }
}

TEST(LockTest, TakeTestReleaseWithTwoHoldersAndStaleEntries) {
  ScratchDrives drives;
  ScopedUser restore("ANN");
  // The steps share one lock directory and cannot be reordered. CreateLock joins an existing lock
  // as a further holder, while AcquireLockEntry makes the lock directory itself and is refused
  // when only someone else is inside.
  const LockStep steps[] = {
      {"ANN", 'C', lock_status::kNoLockDirectory},   // no lock directory yet
      {"ANN", 'R', lock_status::kDirectoryRemains},  // nothing to remove
      {"ANN", 'A', lock_status::kTaken},
      {"ANN", 'A', lock_status::kOwnEntry},         // a stale entry is found again as one's own
      {"BOB", 'A', lock_status::kNoLockDirectory},  // another user holds it
      {"BOB", 'C', lock_status::kTaken},            // second holder inside the lock
      {"BOB", 'C', lock_status::kOwnEntry},
      {"ANN", 'R', lock_status::kDirectoryRemains},  // BOB still holds it
      {"ANN", 'R', lock_status::kDirectoryRemains},
      {"BOB", 'R', lock_status::kTaken},  // the last holder removes the lock directory
      {"BOB", 'R', lock_status::kDirectoryRemains},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(RunStep(steps[i]), steps[i].expected) << "step " << i;
    // Step 3 answered that the entry was already ANN's own; this confirms that the answer left the
    // entry in place.
    if (i == 3) {
      EXPECT_TRUE(fs::is_directory(drives.L() / "ZQ.LOK" / "ANN"));
    }
    // After step 7 ANN's entry is gone although the call returned a nonzero code: that code tells
    // of the remaining holder, not of a failed removal.
    if (i == 7) {
      EXPECT_FALSE(fs::exists(drives.L() / "ZQ.LOK" / "ANN"));
      EXPECT_TRUE(fs::is_directory(drives.L() / "ZQ.LOK" / "BOB"));
    }
  }
  EXPECT_FALSE(fs::exists(drives.L() / "ZQ.LOK"));
}

TEST(LockTest, RemovingALockWithoutOnesEntryRemovesTheDirectoryAndSaysSo) {
  ScratchDrives drives;
  ScopedUser restore("ANN");
  // An empty lock directory, as if a holder's entry had vanished. The code 1 reports the missing
  // entry even though the directory itself does get removed.
  fs::create_directory(drives.L() / "ZQ.LOK");
  EXPECT_EQ(RemoveLock("L:", "ZQ.LOK", 3), lock_status::kEntryNotRemoved);
  EXPECT_FALSE(fs::exists(drives.L() / "ZQ.LOK"));
}

TEST(LockTest, UnusableUserNameTakesMatchesAndRemovesNothing) {
  ScratchDrives drives;
  ScopedUser restore("ANN");
  // Three ways to be unusable: blanks that trim to nothing, a path that would lead out of the lock
  // directory, and a wildcard that could match other holders' entries.
  for (const char* bad : {"   ", "..\\..\\X", "A*B"}) {
    ScopedUser::Set(bad);
    // No entry can be made: no empty lock directory is left behind.
    EXPECT_EQ(AcquireLockEntry("L", "ZQ.LOK", 3), lock_status::kFailed) << bad;
    EXPECT_FALSE(fs::exists(drives.L() / "ZQ.LOK")) << bad;
    // An unusable name outranks the missing directory: ANN would get kNoLockDirectory here, as in
    // the first step of the table test above.
    EXPECT_EQ(CreateLock("L", "ZQ.LOK", 3), lock_status::kFailed) << bad;
  }
  ScopedUser::Set("ANN");
  ASSERT_EQ(AcquireLockEntry("L", "ZQ.LOK", 3), lock_status::kTaken);
  for (const char* bad : {"   ", "A*B"}) {
    ScopedUser::Set(bad);
    // An empty name never counts as everyone's own entry.
    EXPECT_EQ(AcquireLockEntry("L", "ZQ.LOK", 3), lock_status::kNoLockDirectory) << bad;
    EXPECT_EQ(CreateLock("L", "ZQ.LOK", 3), lock_status::kFailed) << bad;
    EXPECT_EQ(RemoveLock("L", "ZQ.LOK", 3), lock_status::kDirectoryRemains) << bad;
  }
  EXPECT_TRUE(fs::is_directory(drives.L() / "ZQ.LOK" / "ANN"));
}

TEST(LockTest, MissingLockDriveIsAFailure) {
  ScratchDrives drives;
  ScopedUser user("ANN");
  // M is mapped to a host directory that does not exist, which must behave like the other unusable
  // drives in the list: an empty name and a digit among them.
  platform::Drives().MapDrive('M', drives.L() / "no-such-dir");
  for (const char* drive : {"Q", "M", "", "1"}) {
    EXPECT_EQ(AcquireLockEntry(drive, "ZQ.LOK", 3), lock_status::kFailed) << drive;
    // The same missing drive gives different codes: only AcquireLockEntry reports kFailed, while
    // CreateLock sees just that there is no lock directory to enter.
    EXPECT_EQ(CreateLock(drive, "ZQ.LOK", 3), lock_status::kNoLockDirectory) << drive;
    EXPECT_EQ(RemoveLock(drive, "ZQ.LOK", 3), lock_status::kDirectoryRemains) << drive;
  }
}

TEST(LockTest, TwoStationsContendAndTheLoserIsRefused) {
  ScratchDrives drives;
  // One round could pass by lucky timing, so the race is repeated with a fresh pipe and no lock
  // directory at the start.
  for (int round = 0; round < 20; ++round) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    const char* users[2] = {"STATIONA", "STATIONB"};
    for (int i = 0; i < 2; ++i) {
      children[i] = ::fork();
      ASSERT_GE(children[i], 0);
      // The child closes its own copy of the write end first; otherwise its read would never see
      // end of file. It leaves through _exit so that the destructors and exit handlers inherited
      // from the test process do not run twice.
      if (children[i] == 0) {
        ::close(go[1]);
        ::setenv("ZQU", users[i], 1);
        char byte;
        // The value 99 is no lock result, so a failed read makes the check on the two results fail
        // instead of passing for a refusal.
        if (::read(go[0], &byte, 1) < 0) ::_exit(99);  // end of file is the start
        ::_exit(AcquireLockEntry("L", "ZQ.LOK", 3));
      }
    }
    ::close(go[0]);
    // Both wait on the pipe; closing it starts them together.
    ::close(go[1]);
    int results[2];
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
      // An exit status carries only 8 bits, which is enough for the lock codes 0, 1, 8 and 16.
      ASSERT_TRUE(WIFEXITED(status));
      results[i] = WEXITSTATUS(status);
    }
    ASSERT_TRUE(
        (results[0] == lock_status::kTaken && results[1] == lock_status::kNoLockDirectory) ||
        (results[1] == lock_status::kTaken && results[0] == lock_status::kNoLockDirectory))
        << results[0] << " " << results[1];
    const int winner = results[0] == lock_status::kTaken ? 0 : 1;
    EXPECT_TRUE(fs::is_directory(drives.L() / "ZQ.LOK" / users[winner]));
    EXPECT_FALSE(fs::exists(drives.L() / "ZQ.LOK" / users[1 - winner]));
    // The winner exited without releasing, and its entry outlives the process. Left in place, it
    // would make the next round start with the lock already held.
    fs::remove_all(drives.L() / "ZQ.LOK");
  }
}

TEST(LockTest, WorkDirectoryLockMovesTheLockBetweenDrives) {
  ScratchDrives drives;
  ScopedUser user("ANN");
  ASSERT_EQ(AcquireLockEntry("C", "ZQ.LOK", 3), lock_status::kTaken);
  // Taken on L: the lock of the second drive C is given back.
  EXPECT_EQ(LockWorkDirectory("C", "L", "ZQ.LOK", 3), lock_status::kTaken);
  EXPECT_FALSE(fs::exists(drives.C() / "ZQ.LOK"));
  EXPECT_TRUE(fs::is_directory(drives.L() / "ZQ.LOK" / "ANN"));
  // Sets up the second case: ANN now holds the lock on both drives, so the call finds her own
  // entry on L instead of taking a new one.
  ASSERT_EQ(AcquireLockEntry("C", "ZQ.LOK", 3), lock_status::kTaken);
  // Own entry on L, no PELMOT entry on C: C's lock is given back, PELMOT left clean.
  EXPECT_EQ(LockWorkDirectory("C", "L", "ZQ.LOK", 3), lock_status::kOwnEntry);
  EXPECT_FALSE(fs::exists(drives.C() / "ZQ.LOK"));
  EXPECT_FALSE(fs::exists(drives.L() / "PELMOT.LOK"));
}

TEST(LockDirectoryRoutinesTest, DosErrorCodes) {
  ScratchDrives drives;
  EXPECT_EQ(LocksMakeDirectory("INSTALL.LOK"), 0);
  // An existing directory is refused rather than accepted, which is what lets making a directory
  // serve as the test for a lock.
  EXPECT_EQ(LocksMakeDirectory("INSTALL.LOK"), dos_code::kAccessDenied);
  EXPECT_EQ(LocksMakeDirectory("NONE\\SUB"), dos_code::kPathNotFound);
  EXPECT_EQ(LocksMakeDirectory("INSTALL.LOK\\ANN"), 0);
  EXPECT_EQ(LocksRemoveDirectory("INSTALL.LOK"), dos_code::kAccessDenied);  // not empty
  EXPECT_EQ(LocksChangeDirectory("INSTALL.LOK\\ANN"), 0);
  EXPECT_EQ(LocksRemoveDirectory("C:\\INSTALL.LOK\\ANN"), dos_code::kCurrentDirectory);
  // Moves the current directory off ANN; until then the removal is refused, as the line above
  // shows, and the next one could not succeed.
  EXPECT_EQ(LocksChangeDirectory("\\"), 0);
  EXPECT_EQ(LocksRemoveDirectory("INSTALL.LOK\\ANN"), 0);
  EXPECT_EQ(LocksRemoveDirectory("INSTALL.LOK\\ANN"), dos_code::kPathNotFound);
  EXPECT_EQ(LocksChangeDirectory("NOWHERE"), dos_code::kPathNotFound);
  EXPECT_EQ(LocksChangeDirectory("Q:\\"), dos_code::kInvalidDrive);
}

TEST(AttributeTest, DataFileAttributesAndTheNeverReadOnlyNames) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "LOSREV", "x");
  ScratchDrives::Write(drives.C() / "ZQFREE.DAT", "x");
  // A trial attribute finds out whether the file system can hold the attribute byte at all. Only
  // an answer of "not supported" skips the test; another error lets it go on and fail visibly.
  if (::setxattr((drives.C() / "ZQFREE.DAT").c_str(), "user.probe", "1", 1, 0) != 0 &&
      (errno == ENOTSUP || errno == EOPNOTSUPP)) {
    GTEST_SKIP() << "the scratch file system keeps no extended attributes";
  }
  ::removexattr((drives.C() / "ZQFREE.DAT").c_str(), "user.probe");
  EXPECT_EQ(GetFileAttributes("LOSREV"), dos_attribute::kArchive);

  // 0x81 is shareable plus read-only. The file's own archive bit 0x20 is joined to it, giving
  // 0xA1, and the variable receives that result.
  int attributes = 0x81;
  EXPECT_EQ(SetDataFileAttributes("LOSREV", attributes), 0);
  EXPECT_EQ(attributes, 0xA1);
  EXPECT_EQ(GetFileAttributes("losrev"), 0xA1);
  EXPECT_EQ(fs::status(drives.C() / "LOSREV").permissions() & fs::perms::all &
                (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  // Reading at most 15 bytes into 16 zeroed ones keeps the text terminated. The stored value is
  // four characters, without a closing zero byte.
  char stored[16] = {};
  EXPECT_EQ(::getxattr((drives.C() / "LOSREV").c_str(), "user.DOSATTRIB", stored, 15), 4);
  EXPECT_STREQ(stored, "0xA1");

  // The argument goes in as the bits to clear and comes back as the attributes that remain: 0xA1
  // without 0x01 is 0xA0.
  int mask = dos_attribute::kReadOnly;
  EXPECT_EQ(ClearFileAttributes("LOSREV", mask), 0);
  EXPECT_EQ(mask, 0xA0);
  EXPECT_EQ(GetFileAttributes("LOSREV"), 0xA0);
  EXPECT_NE(fs::status(drives.C() / "LOSREV").permissions() & fs::perms::owner_write,
            fs::perms::none);

  // The same request as for LOSREV, but the name drops the read-only bit: 0x80 with archive 0x20
  // gives 0xA0.
  int never = 0x81;
  EXPECT_EQ(SetDataFileAttributes("ZQFREE.DAT", never), 0);
  EXPECT_EQ(never, 0xA0);
  EXPECT_EQ(GetFileAttributes("ZQFREE.DAT"), 0xA0);
  // The match ignores case and may lie anywhere in the name, but must be unbroken: the period in
  // ZQD.F prevents it.
  EXPECT_TRUE(IsNeverReadOnlyName("c:\\zq\\Tulwex1.DAT"));
  EXPECT_TRUE(IsNeverReadOnlyName("ZQDF"));
  EXPECT_FALSE(IsNeverReadOnlyName("ZQD.F"));

  EXPECT_EQ(GetFileAttributes("MISSING"), -1);
  int missing = 0x80;
  EXPECT_EQ(SetDataFileAttributes("MISSING", missing), dos_code::kFileNotFound);
  int missingMask = 1;
  EXPECT_EQ(ClearFileAttributes("NODIR\\MISSING", missingMask), dos_code::kPathNotFound);
  EXPECT_EQ(SetFileAttributes("LOSREV", dos_attribute::kDirectory), dos_code::kAccessDenied);
}

TEST(AttributeTest, ClearingReadOnlyGivesWriteToTheOwnerAndAReadingGroupOnly) {
  ScratchDrives drives;
  struct Case {
    fs::perms before;
    fs::perms after;
  };
  // The owner gains write, the group gains it only where it can read, and others never do. A file
  // its owner can already write, such as 0644, keeps its mode, so its group gains nothing.
  const Case cases[] = {
      {fs::perms(0444), fs::perms(0664)}, {fs::perms(0404), fs::perms(0604)},
      {fs::perms(0440), fs::perms(0660)}, {fs::perms(0400), fs::perms(0600)},
      {fs::perms(0644), fs::perms(0644)}, {fs::perms(0600), fs::perms(0600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    ScratchDrives::Write(drives.C() / "ZQREV", "x");
    fs::permissions(drives.C() / "ZQREV", c.before);
    int mask = dos_attribute::kReadOnly;
    EXPECT_EQ(ClearFileAttributes("ZQREV", mask), 0);
    EXPECT_EQ(fs::status(drives.C() / "ZQREV").permissions() & fs::perms::all, c.after);
    fs::remove(drives.C() / "ZQREV");
  }
}

TEST(AttributeTest, DeleteClearsReadOnlyFirst) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "ZQREV", "x");
  ASSERT_EQ(SetFileAttributes("ZQREV", 0x81), 0);
  EXPECT_EQ(DeleteFile("ZQREV"), 0);
  EXPECT_FALSE(fs::exists(drives.C() / "ZQREV"));
  EXPECT_EQ(DeleteFile("ZQREV"), dos_code::kFileNotFound);
  EXPECT_EQ(DeleteFile("NODIR\\ZQREV"), dos_code::kPathNotFound);
  fs::create_directory(drives.C() / "DIR");
  EXPECT_EQ(DeleteFile("DIR"), dos_code::kAccessDenied);
}

TEST(RemoteDriveTest, AlloySkipsTheTestAndLocalDrivesAreLocal) {
  ScratchDrives drives;
  {
    ScopedUser alloy("ALLOY7");
    EXPECT_EQ(IsRemoteDrive("C"), 1);
    // Q answers 1 as well, though it counts as local further down: the ALLOY prefix decides before
    // the drive is looked at.
    EXPECT_EQ(IsRemoteDrive("Q"), 1);
  }
  ScopedUser user("ANN");
  EXPECT_EQ(IsRemoteDrive("C:"), 0);
  EXPECT_EQ(IsRemoteDrive("Q"), 0);
}

TEST(FindFirstFileNameTest, SearchesAndContinues) {
  ScratchDrives drives;
  // B is created before A, so getting A.UTL first shows that the order is by name and not by
  // creation.
  ScratchDrives::Write(drives.C() / "B.UTL", "x");
  ScratchDrives::Write(drives.C() / "A.UTL", "x");
  FindBuffer buffer;
  std::string pattern = "*.UTL";
  FindFirstFileName(1, pattern, buffer);
  EXPECT_EQ(pattern, "A.UTL");
  // The pattern now holds the found name A.UTL, so the search can continue only from what the
  // buffer remembers.
  FindFirstFileName(2, pattern, buffer);
  EXPECT_EQ(pattern, "B.UTL");
  FindFirstFileName(2, pattern, buffer);
  EXPECT_EQ(pattern, "");
}

}  // namespace
}  // namespace zq::common
