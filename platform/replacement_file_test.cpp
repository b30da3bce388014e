/*
 * Replaces real files in a temporary directory and checks what is left: the contents, the mode,
 * group and attributes, and the directory's full list of names, in which a forgotten hidden file
 * would show. The single-file tests go through ReplaceFile or drive a ReplacementFile step by
 * step; the TogetherTest cases replace a policy and a region file as a pair. Failures come from
 * faults injected into the file calls. Interrupted replacements are provoked by such faults or
 * built by hand, then given to SettleFilesReplacedTogether.
 */
#include "platform/replacement_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/dos_error_testing.hpp"
#include "platform/file_fault_testing.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Sorted, because a directory iterator gives no fixed order and the tests compare with literal
// lists. Names with a leading dot are included, so a leftover .ZQNEW or .ZQOLD file fails the
// comparison.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat Stat(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st;
}

// The list is a run of zero-terminated names: "user.a" and "user.b" take 14 bytes and are read at
// positions 0 and 7. A failed listing gives -1, so the loop does not run and the map is empty.
// Names outside "user." are skipped, since the system may set those itself.
std::map<std::string, std::string> UserAttributes(const fs::path& path) {
  std::map<std::string, std::string> found;
  char names[1024];
  const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
  for (ssize_t pos = 0; pos < size;) {
    const std::string name = names + pos;
    pos += static_cast<ssize_t>(name.size()) + 1;
    if (name.rfind("user.", 0) != 0) continue;
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
    if (n >= 0) found[name] = std::string(value, static_cast<std::size_t>(n));
  }
  return found;
}

// False where the file system refuses user attributes, which lets a test skip that part instead of
// failing.
bool SetAttribute(const fs::path& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

TEST(ReplacementFileTest, TheNewFileTakesModeGroupAndEveryAttributeOfTheOld) {
  TempDir dir;
  const fs::path path = dir.path() / "ZQ.BAT";
  ReplaceFile(path, Bytes{1, 2, 3});
  // A mode the umask would not give, set-group-id included.
  ASSERT_EQ(::chmod(path.c_str(), 02660), 0);
  // One of the user's other groups where there is one: the new file must
  // take it over rather than fall back to the user's own.
  gid_t groups[64];
  const int count = ::getgroups(64, groups);
  // With a single group, or when getgroups fails, the effective group is used and the group check
  // proves less.
  const gid_t group = count > 1 ? groups[count - 1] : ::getegid();
  ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
  // Set again because a change of group may clear the set-group-id bit.
  ASSERT_EQ(::chmod(path.c_str(), 02660), 0);
  // The second value holds a zero byte, so a copy that treated values as C strings would lose its
  // end.
  const bool attributes = SetAttribute(path, "user.DOSATTRIB", "0x22") &&
                          SetAttribute(path, "user.office.mark", std::string("a\0b", 3));
  const auto attributesBefore = UserAttributes(path);

  ReplaceFile(path, Bytes{4, 5});
  EXPECT_EQ(ReadWholeFile(path), (Bytes{4, 5}));
  const struct stat st = Stat(path);
  EXPECT_EQ(st.st_mode & 07777, 02660u);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(st.st_uid, ::geteuid());
  if (attributes) {
    EXPECT_EQ(UserAttributes(path), attributesBefore);
  }
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"ZQ.BAT"}));
}

TEST(ReplacementFileTest, ANewFileTakesTheUmaskAndAReadOnlyTargetIsRefusedWhenAsked) {
  TempDir dir;
  const fs::path path = dir.path() / "NEW";
  // Create opens a new file with 0666, and 0666 without the bits of 027 is the 0640 expected
  // below.
  const mode_t mask = ::umask(027);
  ReplacementFile file;
  ASSERT_EQ(file.Create(path), 0);
  EXPECT_FALSE(file.Replaces());
  EXPECT_EQ(file.TempPath(), dir.path() / ".NEW.ZQNEW");
  ASSERT_EQ(file.Write(Bytes{9}), 0);
  ASSERT_EQ(file.Commit(), 0);
  ::umask(mask);
  EXPECT_EQ(Stat(path).st_mode & 07777, 0640u);

  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The refusal rests on the owner's write bit in the mode, not on a failed open, so it holds for
  // root as well. It comes before the file beside is made, and the same object can be used again.
  EXPECT_EQ(file.Create(path), EACCES);
  ASSERT_EQ(file.Create(path, ReplacementFile::ReadOnly::kReplace), 0);
  ASSERT_EQ(file.Write(Bytes{8}), 0);
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadWholeFile(path), Bytes{8});
  // The read-only mode is already on the new file when the byte is written; the descriptor was
  // opened for writing before, so Write still works.
  EXPECT_EQ(Stat(path).st_mode & 07777, 0444u);

  fs::create_directory(dir.path() / "D");
  EXPECT_EQ(file.Create(dir.path() / "D"), EISDIR);
  // Abandoned, nothing is left beside the target.
  ASSERT_EQ(file.Create(path, ReplacementFile::ReadOnly::kReplace), 0);
  ASSERT_EQ(file.Write(Bytes{7}), 0);
  file.Abandon();
  EXPECT_EQ(ReadWholeFile(path), Bytes{8});
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"D", "NEW"}));
}

TEST(ReplacementFileTest, EveryFailedCallLeavesTheOldFileAndNothingBeside) {
  TempDir dir;
  const fs::path path = dir.path() / "ZQP";
  // Old and new differ in length and in content, so a cut or mixed file cannot pass for the old
  // one.
  const Bytes before(70000, 'o');
  Bytes after(150000);
  for (std::size_t i = 0; i < after.size(); ++i) after[i] = static_cast<std::uint8_t>(i * 7);
  const int swept =
      SweepFileFaults([&] { ReplaceFile(path, before); },
                      [&](bool faulted) {
                        std::string message;
                        const int code = CodeOf([&] { ReplaceFile(path, after); }, &message);
                        // Without a fault the replacement may succeed, so there is no error to
                        // check.
                        if (!faulted) return;
                        // The fault's own code reaches the caller, the file named.
                        EXPECT_NE(code, 0);
                        EXPECT_NE(message.find("ZQP"), std::string::npos) << message;
                      },
                      [&](const FileFault&) {
                        EXPECT_EQ(ReadWholeFile(path), before);
                        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"ZQP"}));
                      });
  EXPECT_GE(swept, 4);  // a write, the sync, the close and the rename at least
}

TEST(ReplacementFileTest, FaultsCarryTheirDosCodes) {
  TempDir dir;
  const fs::path path = dir.path() / "ZQP";
  ReplaceFile(path, Bytes{1});
  struct Case {
    FileCall kind;
    int error;
    int code;
  };
  // Each fault hits the first call of its kind. An error at close counts too: Finish returns it
  // when the sync before it reported none.
  for (const Case c : {Case{FileCall::kWrite, ENOSPC, dos_error::kDiskFull},
                       Case{FileCall::kSync, EIO, dos_error::kDiskMediaError},
                       Case{FileCall::kRename, EROFS, dos_error::kPermissionDenied},
                       Case{FileCall::kClose, ENOSPC, dos_error::kDiskFull}}) {
    FileFaultInjection fault(c.kind, 1, c.error);
    EXPECT_EQ(CodeOf([&] { ReplaceFile(path, Bytes{2}); }), c.code) << FileCallName(c.kind);
  }
  EXPECT_EQ(ReadWholeFile(path), Bytes{1});
}

// The order of the two paths matters: ReplaceFilesTogether gives a second name to each existing
// file but the last, so here only the policy gets one.
class TogetherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paths_[0] = dir_.path() / "G01.001";
    paths_[1] = dir_.path() / "RGN.001";
  }
  void WriteOld() {
    ReplaceFile(paths_[0], oldPolicy_);
    ReplaceFile(paths_[1], oldRegion_);
  }
  void ReplaceBoth() {
    // FileContents holds a view of the bytes, not a copy; the members it points to outlive the
    // call.
    const FileContents files[] = {{paths_[0], newPolicy_}, {paths_[1], newRegion_}};
    ReplaceFilesTogether(files);
  }
  bool Old() const {
    return ReadWholeFile(paths_[0]) == oldPolicy_ && ReadWholeFile(paths_[1]) == oldRegion_;
  }
  bool New() const {
    return ReadWholeFile(paths_[0]) == newPolicy_ && ReadWholeFile(paths_[1]) == newRegion_;
  }
  std::vector<std::string> Left() const { return Entries(dir_.path()); }

  TempDir dir_;
  fs::path paths_[2];
  const Bytes oldPolicy_ = Bytes(640 * 3, 'p');
  const Bytes newPolicy_ = Bytes(640 * 4, 'P');
  // The region keeps its length of 640 bytes and changes only its letter, so only a comparison of
  // contents tells old from new; the policy grows from 1920 to 2560 bytes.
  const Bytes oldRegion_ = Bytes(128 * 5, 'r');
  const Bytes newRegion_ = Bytes(128 * 5, 'R');
  const std::vector<std::string> names_ = {"G01.001", "RGN.001"};
};

TEST_F(TogetherTest, NoFailedCallLeavesOneFileNewAndTheOtherOld) {
  SweepFileFaults([&] { WriteOld(); },
                  [&](bool faulted) { EXPECT_EQ(CodeOf([&] { ReplaceBoth(); }) != 0, faulted); },
                  [&](const FileFault&) {
                    EXPECT_TRUE(Old());
                    EXPECT_EQ(Left(), names_);
                  });
  WriteOld();
  ReplaceBoth();
  EXPECT_TRUE(New());
  EXPECT_EQ(Left(), names_);
}

TEST_F(TogetherTest, ASecondNameLeftByAnEarlierRunIsTakenOverAndGoes) {
  WriteOld();
  // The stale file makes the first link fail with EEXIST; it is removed and the link made again.
  // Were it kept, a rollback would put back the byte 9 instead of the old policy.
  ReplaceFile(KeptPathFor(paths_[0]), Bytes{9});
  ReplaceBoth();
  EXPECT_TRUE(New());
  EXPECT_EQ(Left(), names_);
}

TEST_F(TogetherTest, AFailedRenameThatCannotBePutBackIsSettledAtTheNextStart) {
  WriteOld();
  {
    // The second rename fails, and so does the one that would put the
    // policy back: the disk has gone read-only.
    FileFaultInjection readOnly(FileCall::kRename, 2, EROFS, true);
    std::string message;
    // Rename 1 puts the new policy in place, rename 2 fails for the region, and rename 3, which
    // should restore the policy, fails too. Keep then leaves the region's new file beside, the
    // sign that the replacement was not completed.
    EXPECT_EQ(CodeOf([&] { ReplaceBoth(); }, &message), dos_error::kPermissionDenied);
    EXPECT_NE(message.find("next start"), std::string::npos) << message;
  }
  // The window: the policy is new, the region file old.
  EXPECT_EQ(ReadWholeFile(paths_[0]), newPolicy_);
  EXPECT_EQ(ReadWholeFile(paths_[1]), oldRegion_);
  // Runs after the injected fault has gone out of scope, so its rename of the second name over the
  // policy can succeed.
  SettleFilesReplacedTogether(paths_);
  EXPECT_TRUE(Old());
  EXPECT_EQ(Left(), names_);
  // Settling twice, or with nothing to settle, changes nothing.
  SettleFilesReplacedTogether(paths_);
  EXPECT_TRUE(Old());
}

TEST_F(TogetherTest, SettleTellsAStoppedReplacementFromACompleteOne) {
  struct Case {
    const char* what;
    bool policyNew;   // renamed already
    bool keptPolicy;  // the second name of the earlier policy still there
    bool regionBeside;
    bool settlesOld;  // else both stay new
  };
  const Case cases[] = {
      // Stopped after the second name was made, before the first rename.
      {"before the renames", false, true, true, true},
      {"between the renames", true, true, true, true},
      {"after the renames, before the second name went", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one directory, so each starts by emptying it.
    for (const std::string& name : Left()) fs::remove(dir_.path() / name);
    WriteOld();
    if (c.keptPolicy) {
      // Linked before the policy is replaced: the later rename gives the first name a new file,
      // while the second name still leads to the old contents.
      ASSERT_EQ(::link(paths_[0].c_str(), KeptPathFor(paths_[0]).c_str()), 0);
    }
    if (c.policyNew) ReplaceFile(paths_[0], newPolicy_);
    if (c.regionBeside) {
      ReplaceFile(ReplacementFile::TempPathFor(paths_[1]), newRegion_);
    } else {
      ReplaceFile(paths_[1], newRegion_);
    }
    // In the first case both policy names are links to one file, and a rename between such names
    // succeeds without doing anything; the unlink that follows is what removes the second name. In
    // the last case no new file is beside, so the second name goes and the new contents stay.
    SettleFilesReplacedTogether(paths_);
    EXPECT_TRUE(c.settlesOld ? Old() : New());
    EXPECT_EQ(Left(), names_);
  }
}

}  // namespace
}  // namespace zq::platform
