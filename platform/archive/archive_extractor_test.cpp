/*
 * Checks the archive extractor against ZIP files written to a temporary directory, which is mapped
 * as drive C with C:\ZQ as the current directory. A test builds an archive, names the wanted
 * members in FLE.LST, runs the extraction, then compares the exit code and the files on disk. The
 * later tests make chosen file calls fail, to show that a target is left old or whole. The drive
 * map is reached through Drives(), outside the fixture, so SetUp sets it anew for each test.
 */
#include "platform/archive/archive_extractor.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>

#include "platform/archive/archive_writer.hpp"
#include "platform/dos_path.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A missing file reads as an empty text, so a comparison with expected contents fails instead of
// throwing.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An executable stub in front of the archive, as a self-extracting one has.
std::vector<std::uint8_t> Stub() {
  // After the four leading bytes each byte is 7 more than the one before, modulo 256. The letters
  // P and K that open a ZIP record therefore never stand side by side in the stub, and a search
  // for the archive cannot stop early on a false record.
  std::vector<std::uint8_t> stub = {0x7F, 'E', 'L', 'F'};
  for (int i = 0; i < 3000; ++i) stub.push_back(static_cast<std::uint8_t>(i * 7));
  return stub;
}

class ArchiveExtractorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(C() / "ZQ" / "WORKCOMP");
    Drives().MapDrive('C', C());
    Drives().SetCurrentDrive('C');
    Drives().ChangeDirectory("C:\\ZQ");
  }
  fs::path C() const { return dir_.path() / "c"; }
  fs::path Zq() const { return C() / "ZQ"; }
  void List(const std::vector<std::string>& names) { ReplaceTextFile(Zq() / "FLE.LST", names); }
  // -1 is no open descriptor, so these tests judge a run by its exit code and files alone.
  int Extract(const fs::path& archive, const std::vector<std::string>& args) {
    return ExtractRevisionArchive(archive, args, -1);
  }
  TempDir dir_;
};

TEST_F(ArchiveExtractorTest, ListedMembersBehindAStubGoToTheirDirectory) {
  WriteZipArchive(
      Zq() / "GL0194.NY",
      {{"RATES.DAT", Bytes("rates")}, {"cid", Bytes("records")}, {"OTHER.DAT", Bytes("not asked")}},
      Stub());
  // Blanks around a listed name and the case of its letters do not count: " cid " finds the member
  // cid, which is written as CID.
  List({"RATES.DAT", " cid "});
  EXPECT_EQ(Extract(Zq() / "GL0194.NY", {"-o", "@FLE.LST", "WORKCOMP\\"}), 0);
  EXPECT_EQ(Read(Zq() / "WORKCOMP" / "RATES.DAT"), "rates");
  EXPECT_EQ(Read(Zq() / "WORKCOMP" / "CID"), "records");
  EXPECT_FALSE(fs::exists(Zq() / "WORKCOMP" / "OTHER.DAT"));
  // No directory: the current one. One name: "-o DIR NAME".
  EXPECT_EQ(Extract(Zq() / "GL0194.NY", {"-O", "@FLE.LST"}), 0);
  EXPECT_EQ(Read(Zq() / "RATES.DAT"), "rates");
  fs::create_directories(Zq() / "ESD");
  EXPECT_EQ(Extract(Zq() / "GL0194.NY", {"-o", "C:.\\ESD\\", "CID"}), 0);
  EXPECT_EQ(Read(Zq() / "ESD" / "CID"), "records");
}

TEST_F(ArchiveExtractorTest, TheRunnerExtractsAnArchiveNamedAsACommand) {
  WriteZipArchive(Zq() / "GL0194.NY", {{"RATES.DAT", Bytes("rates")}}, Stub());
  fs::permissions(Zq() / "GL0194.NY", fs::perms::owner_exec, fs::perm_options::add);
  List({"RATES.DAT"});
  InstallArchiveExtractor();
  EXPECT_EQ(RunCommandLine("C:GL0194.NY -o @FLE.LST >GL.LOG"), 0);
  // The registration outlives the fixture, so it is taken back before later tests run.
  SetArchiveRunner(nullptr);
  EXPECT_EQ(Read(Zq() / "RATES.DAT"), "rates");
  EXPECT_NE(Read(Zq() / "GL.LOG").find("RATES.DAT"), std::string::npos);
}

TEST_F(ArchiveExtractorTest, AMemberThatIsNoPlainNameRefusesTheWholeArchive) {
  // In turn: eleven characters before the point, two paths, a wildcard, and four characters after
  // the point. The list asks for GOOD.DAT alone, so the refusal comes from the archive's own
  // names, not from the request.
  for (const std::string bad :
       {"LONGNAME123.DAT", "SUB/RATES.DAT", "../RATES.DAT", "A*.DAT", "RATES.DATA"}) {
    SCOPED_TRACE(bad);
    WriteZipArchive(Zq() / "BAD.NY", {{"GOOD.DAT", Bytes("good")}, {bad, Bytes("bad")}});
    List({"GOOD.DAT"});
    EXPECT_EQ(Extract(Zq() / "BAD.NY", {"-o", "@FLE.LST"}), extractor_exit::kBadMemberName);
    EXPECT_FALSE(fs::exists(Zq() / "GOOD.DAT"));
    EXPECT_FALSE(fs::exists(C() / "RATES.DAT"));
  }
  // A name in the list that is no plain name is refused too.
  WriteZipArchive(Zq() / "GOOD.NY", {{"GOOD.DAT", Bytes("good")}});
  List({"GOOD.DAT", "..\\GOOD.DAT"});
  EXPECT_EQ(Extract(Zq() / "GOOD.NY", {"-o", "@FLE.LST"}), extractor_exit::kBadMemberName);
  EXPECT_FALSE(fs::exists(Zq() / "GOOD.DAT"));
}

TEST_F(ArchiveExtractorTest, DamagedArchivesAndRequestsFailAboveZeroAndWriteNothing) {
  std::vector<std::uint8_t> big;
  // The pattern repeats every 2048 bytes, as 2048 * 131 / 8 is a multiple of 256, so deflate has
  // something to compress.
  for (int i = 0; i < 20000; ++i) big.push_back(static_cast<std::uint8_t>((i * 131) >> 3));
  WriteZipArchive(Zq() / "GOOD.NY", {{"A.DAT", Bytes("a")}, {"BIG.DAT", big}});
  const std::vector<std::uint8_t> whole = ReadWholeFile(Zq() / "GOOD.NY");
  List({"A.DAT", "BIG.DAT"});
  // The cuts leave an empty file, the fixed 30 bytes of the first local header without its name,
  // half the archive, and all but the last byte of the end record.
  for (const std::size_t cut :
       {std::size_t{0}, std::size_t{30}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    ReplaceFile(Zq() / "CUT.NY", std::span(whole).first(cut));
    EXPECT_GT(Extract(Zq() / "CUT.NY", {"-o", "@FLE.LST"}), 0);
    EXPECT_FALSE(fs::exists(Zq() / "A.DAT"));
    EXPECT_FALSE(fs::exists(Zq() / "BIG.DAT"));
  }
  // A flipped byte inside the compressed data fails the member's check.
  std::vector<std::uint8_t> flipped = whole;
  flipped[whole.size() / 3] ^= 0x55;
  ReplaceFile(Zq() / "FLIP.NY", flipped);
  EXPECT_EQ(Extract(Zq() / "FLIP.NY", {"-o", "@FLE.LST"}), extractor_exit::kBadArchive);
  EXPECT_FALSE(fs::exists(Zq() / "A.DAT"));

  // A.DAT is present, yet the one missing name must stop the run before anything is written.
  List({"A.DAT", "MISSING.DAT"});
  EXPECT_EQ(Extract(Zq() / "GOOD.NY", {"-o", "@FLE.LST"}), extractor_exit::kMemberMissing);
  EXPECT_FALSE(fs::exists(Zq() / "A.DAT"));
  EXPECT_EQ(Extract(Zq() / "GOOD.NY", {"-x", "@FLE.LST"}), extractor_exit::kBadArguments);
  EXPECT_EQ(Extract(Zq() / "GOOD.NY", {"-o", "@NOLIST.LST"}), extractor_exit::kBadArguments);
  EXPECT_EQ(Extract(Zq() / "GOOD.NY", {"-o"}), extractor_exit::kBadArguments);
}

TEST_F(ArchiveExtractorTest, AFullDiskIsFifty) {
  const fs::path small = dir_.path() / "small";
  fs::create_directories(small);
  // Mounting needs privileges the test run may not have; then the test is skipped. The 256 KB
  // member cannot fit in 64 KB.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no small file system can be mounted here";
  }
  std::vector<std::uint8_t> big(256 * 1024, 0);
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  WriteZipArchive(Zq() / "BIG.NY", {{"BIG.DAT", big}});
  List({"BIG.DAT"});
  Drives().MapDrive('S', small);
  const int code = Extract(Zq() / "BIG.NY", {"-o", "@FLE.LST", "S:\\"});
  // Looked up before the unmount: afterwards the path shows the bare directory beneath, where
  // BIG.DAT is absent in any case.
  const bool left = fs::exists(small / "BIG.DAT");
  ::umount(small.c_str());
  EXPECT_EQ(code, extractor_exit::kDiskFull);
  EXPECT_FALSE(left);
}

}  // namespace
}  // namespace zq::platform

#include "platform/file_fault_testing.hpp"

namespace zq::platform {
namespace {

TEST_F(ArchiveExtractorTest, AWriteThatFindsTheDiskFullIsFifty) {
  WriteZipArchive(Zq() / "GL.NY", {{"A.DAT", Bytes("new a")}});
  List({"A.DAT"});
  // Armed only after the archive and the list are written, so that the first write counted is the
  // extractor's own.
  FileFaultInjection fault(FileCall::kWrite, 1, ENOSPC);
  EXPECT_EQ(Extract(Zq() / "GL.NY", {"-o", "@FLE.LST"}), extractor_exit::kDiskFull);
  EXPECT_TRUE(fault.Fired());
  EXPECT_FALSE(fs::exists(Zq() / "A.DAT"));
}

TEST_F(ArchiveExtractorTest, AFailureBeforeTheRenamesLeavesEveryTargetOld) {
  WriteZipArchive(Zq() / "GL.NY", {{"A.DAT", Bytes("new a")}, {"B.DAT", Bytes("new b")}});
  List({"A.DAT", "B.DAT"});
  // The second member's write or either sync: every member is written and
  // synced before the first one takes its name.
  for (const auto& [kind, n] : {std::pair{FileCall::kWrite, 2}, std::pair{FileCall::kSync, 1},
                                std::pair{FileCall::kSync, 2}}) {
    SCOPED_TRACE(std::string(kind == FileCall::kWrite ? "write " : "sync ") + std::to_string(n));
    ReplaceFile(Zq() / "A.DAT", Bytes("old a"));
    ReplaceFile(Zq() / "B.DAT", Bytes("old b"));
    {
      // The inner scope ends the fault before the files are read back and restored for the next
      // round.
      FileFaultInjection fault(kind, n, EIO);
      EXPECT_EQ(Extract(Zq() / "GL.NY", {"-o", "@FLE.LST"}), extractor_exit::kWriteFailed);
      EXPECT_TRUE(fault.Fired());
      EXPECT_EQ(fault.Calls(FileCall::kRename), 0);
    }
    EXPECT_EQ(Read(Zq() / "A.DAT"), "old a");
    EXPECT_EQ(Read(Zq() / "B.DAT"), "old b");
    // A failed run must also clear away its staging files, whose names end in .ZQNEW.
    for (const auto& entry : fs::directory_iterator(Zq())) {
      EXPECT_FALSE(entry.path().filename().string().ends_with(".ZQNEW")) << entry.path();
    }
  }
}

TEST_F(ArchiveExtractorTest, ALongListIsExtractedWhole) {
  std::vector<ArchiveMember> members;
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) {
    // Names run from M1000.DAT to M1149.DAT, and each member holds its own name, so a mix-up
    // between members would show.
    const std::string name = "M" + std::to_string(1000 + i) + ".DAT";
    members.push_back({name, Bytes("member " + name)});
    names.push_back(name);
  }
  WriteZipArchive(Zq() / "GL.NY", members);
  List(names);
  EXPECT_EQ(Extract(Zq() / "GL.NY", {"-o", "@FLE.LST"}), 0);
  for (const std::string& name : names) EXPECT_EQ(Read(Zq() / name), "member " + name);
}

TEST_F(ArchiveExtractorTest, EveryFailedCallLeavesEachTargetOldOrWholeAndFailsTheExit) {
  WriteZipArchive(Zq() / "GL.NY", {{"A.DAT", Bytes("new a")}, {"B.DAT", Bytes("new b")}});
  List({"A.DAT", "B.DAT"});
  SweepFileFaults(
      [&] {
        ReplaceFile(Zq() / "A.DAT", Bytes("old a"));
        ReplaceFile(Zq() / "B.DAT", Bytes("old b"));
      },
      [&](bool faulted) {
        const int code = Extract(Zq() / "GL.NY", {"-o", "@FLE.LST"});
        if (faulted) {
          EXPECT_GT(code, 0);
        } else {
          EXPECT_EQ(code, 0);
        }
      },
      [&](const FileFault& fault) {
        // Each target is judged by itself: a fault between the two renames may leave A.DAT as "new
        // a" beside B.DAT as "old b", but no mixed or shortened text.
        for (const char* n : {"A.DAT", "B.DAT"}) {
          const std::string now = Read(Zq() / n);
          EXPECT_TRUE(now == std::string("old ") + static_cast<char>(std::tolower(n[0])) ||
                      now == std::string("new ") + static_cast<char>(std::tolower(n[0])))
              << n << ": " << now;
        }
        if (fault.error == ENOSPC && fault.kind == FileCall::kWrite) {
          EXPECT_EQ(Extract(Zq() / "GL.NY", {"-o", "@FLE.LST"}), 0);  // and it recovers
        }
      });
}

}  // namespace
}  // namespace zq::platform
