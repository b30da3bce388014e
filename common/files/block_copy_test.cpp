/*
 * Runs CopyFile on real files in scratch drives and checks three things after each kind of
 * outcome: the status, the bytes of the files and the list of names in the directory. The list
 * matters because the copy is built beside its target, so a leftover would show there. Failures
 * are brought about by bad names, a file size limit in a child process and injected faults in
 * single file calls, which also show what is synced and when.
 */
#include "common/files/block_copy.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>

#include "common/files/locks.hpp"
#include "common/files/test_drives.hpp"
#include "platform/file_fault_testing.hpp"

namespace zq::common {
namespace {

using testing::ScratchDrives;
namespace fs = std::filesystem;

std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The quotient shifts the pattern by one in each 4096-byte block: byte 0 is 0 and byte 4096 is
  // 1, so neighbouring blocks that are swapped or repeated show up.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  return bytes;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  // Directory order is unspecified, so the names are sorted before they are compared with a fixed
  // list.
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CopyFileTest, CopiesEveryLengthWithTheTimeOfTheCopy) {
  ScratchDrives drives;
  // Far enough back that a copy which took over the source's time would fail the check against
  // `before`.
  const fs::file_time_type stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  // The last replaces its target in several stretches written out as they
  // are copied, the last one short.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{100}, std::size_t{4096}, std::size_t{8192},
        std::size_t{3 << 20}, std::size_t{(17 << 20) + 3}}) {
    ScratchDrives::Write(drives.C() / "SOURCE.DAT", Bytes(size));
    fs::last_write_time(drives.C() / "SOURCE.DAT", stamp);
    // Two seconds of slack, as file times can be coarser than the clock and lag a little behind
    // it.
    const fs::file_time_type before = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    // The first size creates the target and each later one replaces it, so both ways through
    // CopyFile are taken.
    ASSERT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kCopied) << size;
    EXPECT_EQ(ScratchDrives::Read(drives.C() / "TARGET.DAT"), Bytes(size)) << size;
    EXPECT_GE(fs::last_write_time(drives.C() / "TARGET.DAT"), before) << size;
    EXPECT_EQ(fs::last_write_time(drives.C() / "SOURCE.DAT"), stamp) << size;
    EXPECT_EQ(GetFileAttributes("TARGET.DAT"), dos_attribute::kShareable | dos_attribute::kArchive);
  }
  EXPECT_EQ(Entries(drives.C()), (std::vector<std::string>{"SOURCE.DAT", "TARGET.DAT"}));
}

TEST(CopyFileTest, NamesEndAtTheirFirstBlank) {
  ScratchDrives drives;
  fs::create_directory(drives.L() / "LOSSCOST");
  ScratchDrives::Write(drives.C() / "RATES.DAT", "rates");
  // The view made from the second literal already ends at its zero byte, so it is the blank before
  // it that CopyFile has to cut.
  EXPECT_EQ(CopyFile("RATES.DAT   XX", "L:\\LOSSCOST\\RATES.DAT \0"), copy_status::kCopied);
  EXPECT_EQ(ScratchDrives::Read(drives.L() / "LOSSCOST" / "RATES.DAT"), "rates");
}

TEST(CopyFileTest, FailuresLeaveTheTargetAsItWas) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "SOURCE.DAT", "new");
  ScratchDrives::Write(drives.C() / "TARGET.DAT", "old");

  EXPECT_EQ(CopyFile("MISSING", "NEWTARGET"), copy_status::kSourceNotOpened);
  EXPECT_FALSE(fs::exists(drives.C() / "NEWTARGET"));
  // One character more than the 127 a name may hold.
  EXPECT_EQ(CopyFile(std::string(128, 'A'), "NEWTARGET"), copy_status::kSourceNotOpened);
  EXPECT_EQ(CopyFile("SOURCE.DAT", "NODIR\\TARGET.DAT"), copy_status::kTargetNotCreated);
  EXPECT_EQ(CopyFile("SOURCE.DAT", "Q:\\TARGET.DAT"), copy_status::kTargetNotCreated);

  // Onto itself, under its own name or another spelling of it: refused, untouched.
  EXPECT_EQ(CopyFile("SOURCE.DAT", "SOURCE.DAT"), copy_status::kSameFile);
  // The files are compared by device and inode after the names are resolved, so another spelling
  // does not hide that they are one.
  EXPECT_EQ(CopyFile("SOURCE.DAT", "c:\\source.dat"), copy_status::kSameFile);
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "SOURCE.DAT"), "new");

  // The same copy is refused with the attribute and succeeds once it is cleared, which shows that
  // the attribute was the reason.
  ASSERT_EQ(SetFileAttributes("TARGET.DAT", dos_attribute::kReadOnly), 0);
  EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kTargetNotCreated);
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "TARGET.DAT"), "old");
  ASSERT_EQ(SetFileAttributes("TARGET.DAT", 0), 0);
  EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kCopied);
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "TARGET.DAT"), "new");
  EXPECT_EQ(Entries(drives.C()), (std::vector<std::string>{"SOURCE.DAT", "TARGET.DAT"}));
}

TEST(CopyFileTest, FullDiskIsAShortWriteAndKeepsTheOldTarget) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "SOURCE.DAT", Bytes(1 << 20));
  ScratchDrives::Write(drives.C() / "TARGET.DAT", "old");
  // The size limit cannot be raised again by an ordinary process, so it is set in a child, which
  // hands the copy status back as its exit status.
  const pid_t child = ::fork();
  if (child == 0) {
    // By default this signal would kill the child at the limit; ignored, it lets the call fail
    // with EFBIG, which CopyFile counts as a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Less than a tenth of the 1048576-byte source, so the copy must run into the limit.
    struct rlimit rl {
      100000, 100000
    };
    ::setrlimit(RLIMIT_FSIZE, &rl);
    ::_exit(CopyFile("SOURCE.DAT", "TARGET.DAT"));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), copy_status::kShortWrite);
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "TARGET.DAT"), "old");
  EXPECT_EQ(Entries(drives.C()), (std::vector<std::string>{"SOURCE.DAT", "TARGET.DAT"}));
}

TEST(CopyFileTest, AReplacedTargetKeepsItsModeAndAttributes) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "SOURCE.DAT", "new");
  ScratchDrives::Write(drives.C() / "TARGET.DAT", "old");
  ASSERT_EQ(::chmod((drives.C() / "TARGET.DAT").c_str(), 0660), 0);
  // The file system may not keep user attributes; then only the mode and the contents are checked.
  const bool marked =
      ::setxattr((drives.C() / "TARGET.DAT").c_str(), "user.office.mark", "7", 1, 0) == 0;
  // Under this mask a newly created file gets no group permissions, so 0660 afterwards must have
  // been carried over from the old target.
  const mode_t mask = ::umask(077);
  EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kCopied);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat((drives.C() / "TARGET.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  if (marked) {
    char value[4] = {};
    // One byte is the stored length without a terminator; the zeroed fourth byte of the array ends
    // the string.
    EXPECT_EQ(::getxattr((drives.C() / "TARGET.DAT").c_str(), "user.office.mark", value, 3), 1);
    EXPECT_STREQ(value, "7");
  }
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "TARGET.DAT"), "new");
}

TEST(CopyFileTest, AReplacingCopySyncsItsDirectoryAfterTheRename) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "SOURCE.DAT", "new");
  {
    // Onto a new file nothing is synced, as a plain copy syncs nothing.
    platform::FileFaultInjection count;
    EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kCopied);
    EXPECT_EQ(count.Calls(platform::FileCall::kSync), 0);
  }
  ScratchDrives::Write(drives.C() / "TARGET.DAT", "old");
  {
    // The first sync is the file's own, before the rename, and the second its directory's. One
    // rename counted shows that the failure came after the new file had its name.
    platform::FileFaultInjection fault(platform::FileCall::kSync, 2, EIO);
    EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kCloseFailed);
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(fault.Calls(platform::FileCall::kRename), 1);
  }
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "TARGET.DAT"), "new");
  EXPECT_EQ(Entries(drives.C()), (std::vector<std::string>{"SOURCE.DAT", "TARGET.DAT"}));
  // A file system that cannot sync a directory says so: the copy stands.
  ScratchDrives::Write(drives.C() / "TARGET.DAT", "old");
  {
    platform::FileFaultInjection unsupported(platform::FileCall::kSync, 2, EINVAL);
    EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kCopied);
    EXPECT_TRUE(unsupported.Fired());
  }
  EXPECT_EQ(ScratchDrives::Read(drives.C() / "TARGET.DAT"), "new");
}

TEST(CopyFileTest, EveryFailedCallBeforeTheRenameKeepsTheOldTarget) {
  ScratchDrives drives;
  // Past one buffer, so the copy takes more than one write where the
  // kernel cannot copy.
  const std::string source = Bytes((1 << 20) + 5000);
  // The first function restores both files for a run, the second makes the copy and the third
  // looks at what a fault left behind. The restoring is needed because a fault after the rename
  // leaves the new contents in the target.
  platform::SweepFileFaults(
      [&] {
        ScratchDrives::Write(drives.C() / "SOURCE.DAT", source);
        ScratchDrives::Write(drives.C() / "TARGET.DAT", "old");
      },
      [&](bool faulted) {
        // Works both ways: a run with a fault must report a failure, and one without must succeed.
        EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT") != copy_status::kCopied, faulted);
      },
      [&](const platform::FileFault& fault) {
        // The second sync is the directory's, after the rename: the copy
        // stands, but is not known to be on the disk, and says so.
        const bool afterRename = fault.kind == platform::FileCall::kSync && fault.n == 2;
        EXPECT_EQ(ScratchDrives::Read(drives.C() / "TARGET.DAT"), afterRename ? source : "old");
        EXPECT_EQ(ScratchDrives::Read(drives.C() / "SOURCE.DAT"), source);
        EXPECT_EQ(Entries(drives.C()), (std::vector<std::string>{"SOURCE.DAT", "TARGET.DAT"}));
        if (fault.kind == platform::FileCall::kWrite && fault.error == ENOSPC) {
          // Once there is room again the same copy goes through, so the failed one left nothing in
          // its way.
          EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kCopied);
        }
      });
  // A full disk on the copy's write is the short write of the copy.
  ScratchDrives::Write(drives.C() / "TARGET.DAT", "old");
  // ENOSPC gives the same status from the kernel's copy and from the buffered write, so the result
  // does not depend on which one the file system allows.
  platform::FileFaultInjection full(platform::FileCall::kWrite, 1, ENOSPC);
  EXPECT_EQ(CopyFile("SOURCE.DAT", "TARGET.DAT"), copy_status::kShortWrite);
}

}  // namespace
}  // namespace zq::common
