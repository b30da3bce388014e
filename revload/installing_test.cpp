#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "common/files/dos_attributes.hpp"
#include "common/files/locks.hpp"
#include "fixtures/installation_files.hpp"
#include "fixtures/sample_revision_disks.hpp"
#include "platform/ascii_text.hpp"
#include "platform/exit_status.hpp"
#include "revload/loader_test_support.hpp"

namespace zq::revload {
namespace {

namespace fs = std::filesystem;
using fixtures::DiskRevision;
using fixtures::FileBytes;
using testing::LoaderTest;
using testing::ReadText;

std::string Version(std::string_view name, std::string_view v) {
  const auto b = FileBytes(name, v);
  return std::string(b.begin(), b.end());
}

class InstallingTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    if (platform::EnvironmentValue("ZQ_BUILD_DIR").empty()) GTEST_SKIP() << "no built programs";
  }
  // An installed New York revision GL0295 with three files, one of which
  // (SHARED.DAT) another live entry names too, and AUTOEXEC.BAT.
  void InstallOld() {
    std::vector<formats::RevisionRecord> entries = {
        fixtures::SampleSystemRevision(),
        DiskRevision("NY", 7, "GL0295", "as installed",
                     {"OLDONLY.DAT", "SHARED.DAT", "AUTOEXEC.BAT", "NYGL.DAT"}),
        DiskRevision("NJ", 7, "GL0195", "New Jersey", {"SHARED.DAT"})};
    fixtures::WriteRevisionList(Zq() / "ZQREV", fixtures::SortedRevisionListHeader(entries),
                                entries);
    for (const char* n : {"OLDONLY.DAT", "SHARED.DAT", "AUTOEXEC.BAT", "NYGL.DAT"}) {
      platform::ReplaceFile(Zq() / n, FileBytes(n, "old"));
    }
  }
};

TEST_F(InstallingTest, APlainDiskReplacesARevisionAndDeletesOnlyWhatNothingElseNeeds) {
  InstallOld();
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0295", "from the disk", {"NYGL.DAT", "NEW.DAT"})};
  disk.files = {{"NYGL.DAT", FileBytes("NYGL.DAT", "new")},
                {"NEW.DAT", FileBytes("NEW.DAT", "new")}};
  fixtures::WritePlainDisk(Disk(), disk);
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  EXPECT_EQ(ReadText(Zq() / "NYGL.DAT"), Version("NYGL.DAT", "new"));
  EXPECT_EQ(ReadText(Zq() / "NEW.DAT"), Version("NEW.DAT", "new"));
  EXPECT_FALSE(fs::exists(Zq() / "OLDONLY.DAT"));
  EXPECT_TRUE(fs::exists(Zq() / "SHARED.DAT"));    // New Jersey names it
  EXPECT_TRUE(fs::exists(Zq() / "AUTOEXEC.BAT"));  // never deleted
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"CWZQ", "NJGL0195", "NYGL0295"}));
  // The replacement keeps the stored description.
  const auto bytes = platform::ReadWholeFile(Zq() / "ZQREV");
  bool kept = false;
  for (std::size_t at = 256; at < bytes.size(); at += 256) {
    kept = kept ||
           std::string(reinterpret_cast<const char*>(bytes.data() + at + 10), 12) == "as installed";
  }
  EXPECT_TRUE(kept);
}

TEST_F(InstallingTest, AFileMissingFromTheDiskLeavesTheInstalledRevision) {
  InstallOld();
  const std::vector<std::uint8_t> listBefore = platform::ReadWholeFile(Zq() / "ZQREV");
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0295", "from the disk", {"NYGL.DAT", "LOST.DAT"})};
  disk.files = {{"NYGL.DAT", FileBytes("NYGL.DAT", "new")}};
  fixtures::WritePlainDisk(Disk(), disk);
  EXPECT_EQ(Run("C:", ""), platform::kExitErrorHandler);
  EXPECT_NE(Screens().find("Error code JX 53 /"), std::string::npos);
  EXPECT_EQ(platform::ReadWholeFile(Zq() / "ZQREV"), listBefore);
  for (const char* n : {"OLDONLY.DAT", "SHARED.DAT", "AUTOEXEC.BAT"}) {
    EXPECT_EQ(ReadText(Zq() / n), Version(n, "old")) << n;
  }
}

TEST_F(InstallingTest, ACompressedDiskIsExtractedThroughTheExtractor) {
  fixtures::CompressedDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0395", "packed", {"NYGL.DAT", "TKELVCAB.DAT"}),
                    DiskRevision("  ", 0, "SY0395", "system files", {"ZQTOOL.EXE"})};
  disk.archives = {{"GL0395.NY",
                    {{"NYGL.DAT", FileBytes("NYGL.DAT", "packed")},
                     {"TKELVCAB.DAT", FileBytes("TKELVCAB.DAT")}}},
                   {"SY0395.++", {{"ZQTOOL.EXE", FileBytes("ZQTOOL.EXE", "packed")}}}};
  fixtures::WriteCompressedDisk(Disk(), disk);
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  EXPECT_EQ(ReadText(Zq() / "NYGL.DAT"), Version("NYGL.DAT", "packed"));
  EXPECT_EQ(ReadText(Zq() / "ZQTOOL.EXE"), Version("ZQTOOL.EXE", "packed"));
  EXPECT_TRUE(Listed("NYGL0395"));
  EXPECT_TRUE(Listed("CWSY0395"));
  EXPECT_FALSE(fs::exists(Zq() / "FLE.LST"));
  EXPECT_FALSE(fs::exists(Zq() / "ZQUNPACK.LOG"));
  EXPECT_TRUE(fs::exists(Disk() / "GL0395.NY"));  // the source is never renamed

  // An archive that fails: reported, nothing recorded.
  fs::remove(Zq() / "ZQREV");
  platform::ReplaceFile(Disk() / "GL0395.NY", FileBytes("damaged"));
  EXPECT_EQ(Run("C:", "{ENTER}"), platform::kExitNormal);
  EXPECT_NE(Screens().find("Decompression Error: 2"), std::string::npos);
  EXPECT_FALSE(Listed("NYGL0395"));
  EXPECT_TRUE(Listed("CWSY0395"));
}

struct HandOverCase {
  std::string kelverr;  // empty: the shell is not running
  bool revloadPresent;
  std::int16_t installState;
  std::string handOver;  // the QWH. line expected, or empty
  std::string ran;       // what the stand-ins recorded
};

TEST_F(InstallingTest, TheEndOfARunHandsOverAsTheShellAndInstallStateSay) {
  const std::vector<HandOverCase> cases = {
      {"", true, 1, "", "INSTALL.EXE ran"},
      {"  0", true, 1, "RUN C:INSTALL.EXE", ""},
      {"  0", false, 1, "", "INSTALL.EXE ran"},  // no REVLOAD.EXE: no shell
      {"  0", true, 4, "RUN C:RETURN.EXE", ""},
      {"", true, 4, "", "RETURN.EXE ran"},
      {"  0", true, 0, "", ""},  // a first installation goes back to DOS
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(c.kelverr + "/" + std::to_string(c.installState));
    fs::remove(Zq() / "QWH");
    fs::remove(Zq() / "STANDINS.LOG");
    if (c.revloadPresent) {
      platform::ReplaceFile(Zq() / "REVLOAD.EXE", FileBytes("REVLOAD.EXE"));
    } else {
      fs::remove(Zq() / "REVLOAD.EXE");
    }
    if (c.kelverr.empty()) {
      platform::UnsetEnvironment("KELVERR");
    } else {
      platform::SetEnvironment("KELVERR", c.kelverr);
    }
    formats::ParameterFile zqp = fixtures::SampleParameterFile();
    zqp.SetString(5, "RETURN.EXE");
    zqp.SetInteger(formats::ParameterFile::kInstallState, c.installState);
    fixtures::WriteParameterFile(Zq() / "ZQP", zqp);
    EXPECT_EQ(Run("", "{F1}2{ENTER}"), platform::kExitNormal);
    EXPECT_EQ(
        fs::exists(Zq() / "QWH") ? platform::ReadTextLines(Zq() / "QWH")
                                 : std::vector<std::string>{},
        c.handOver.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.handOver});
    EXPECT_EQ(fs::exists(Zq() / "STANDINS.LOG") ? StandIns() : "",
              c.ran.empty() ? "" : c.ran + "\r\n");
    if (c.installState == 0) {
      EXPECT_NE(Screens().find("You are now back in DOS."), std::string::npos);
    }
  }
  // A return program that is no plain name is never written or started.
  platform::UnsetEnvironment("KELVERR");
  formats::ParameterFile zqp = fixtures::SampleParameterFile();
  zqp.SetString(5, "..\\EVIL.EXE");
  zqp.SetInteger(formats::ParameterFile::kInstallState, 4);
  fixtures::WriteParameterFile(Zq() / "ZQP", zqp);
  fs::remove(Zq() / "STANDINS.LOG");
  EXPECT_EQ(Run("", "{F1}2"), platform::kExitErrorHandler);
  EXPECT_FALSE(fs::exists(Zq() / "STANDINS.LOG"));
}

}  // namespace
}  // namespace zq::revload

namespace zq::revload {
namespace {

TEST_F(InstallingTest, TheSampleDiskInstallsTheSampleRevisionsByteForByte) {
  platform::TempDir referenceDir;
  const fixtures::SampleInstallation reference =
      fixtures::BuildSampleInstallation(referenceDir.path());
  fixtures::UnloadSampleRevisions(sample_, dir_.path() / "sampledisk");
  platform::Drives().MapDrive('A', dir_.path() / "sampledisk");
  EXPECT_FALSE(fs::exists(Zq() / "ZQRATE.DAT"));
  EXPECT_EQ(Run("C: A:", ""), platform::kExitNormal);
  // The list and every rating table the pass reads are the sample's own.
  for (const char* name : {"ZQREV", "ZQRATE.DAT", "ZQCLSGRP.DAT", "GLCODES1.TBL", "GLINDEX1.TBL",
                           "GLREDUCE.TXT", "GLLIMIT2.TBL", "GLLIMIT5.TBL", "GLNY0194.TER",
                           "GLFACTOR.TBL", "GLROWS01.TXT", "NYGL194P.OC1", "GLCLASS1.TBL"}) {
    EXPECT_EQ(platform::ReadWholeFile(Zq() / name),
              platform::ReadWholeFile(reference.root / "C" / "ZQ" / name))
        << name;
  }
  // So are the tables of every other stored quote's revision, each state's
  // from its own archive, the countrywide ones from the system's.
  for (const formats::RevisionRecord& r : fixtures::SampleRevisionList()) {
    for (int k = 4; k <= 16; ++k) {
      const std::string name = platform::TrimRight(r.FileName(k), platform::kBlanksAndZeros);
      if (name.empty()) continue;
      ASSERT_TRUE(fs::exists(Zq() / name)) << r.stateCode << " " << r.revisionId << " " << name;
      EXPECT_EQ(platform::ReadWholeFile(Zq() / name),
                platform::ReadWholeFile(reference.root / "C" / "ZQ" / name))
          << name;
    }
  }
  // The system revision rewrote ZQP (return program from its slot 1) and ZQ.BAT.
  EXPECT_EQ(formats::ParameterFile::Read(Zq() / "ZQP").returnProgram(), "ZQ.BAT");
  EXPECT_EQ(platform::ReadTextLines(Zq() / "ZQ.BAT").front(), "C:");
  EXPECT_EQ(platform::ReadTextLines(sample_.root / "C" / "ZQ.BAT").back(), "CD \\");
  EXPECT_TRUE(fs::exists(Zq() / "QUOTE.EXE"));  // protected, kept
}

}  // namespace
}  // namespace zq::revload

namespace zq::revload {
namespace {

class DeferredTest : public InstallingTest {
 protected:
  void SetUp() override {
    InstallingTest::SetUp();
    if (IsSkipped()) return;
    fixtures::CompressedDisk disk;
    disk.revisions = {DiskRevision("NY", 7, "GL0395", "packed", {"NYGL.DAT"}),
                      DiskRevision("NJ", 7, "GL0395", "packed", {"NJGL.DAT"})};
    disk.archives = {{"GL0395.NY", {{"NYGL.DAT", FileBytes("NYGL.DAT", "packed")}}},
                     {"GL0395.NJ", {{"NJGL.DAT", FileBytes("NJGL.DAT", "packed")}}}};
    fixtures::WriteCompressedDisk(Disk(), disk);
    platform::SetEnvironment("KELVERR", "  0");
  }
  void TearDown() override {
    platform::UnsetEnvironment("KELVERR");
    InstallingTest::TearDown();
  }
  std::vector<std::string> HandOver() const {
    return fs::exists(Zq() / "QWH") ? platform::ReadTextLines(Zq() / "QWH")
                                    : std::vector<std::string>{};
  }
  // What the shell does: the extraction lines, then KELVERR for the restart.
  void RunShellLines() {
    std::vector<std::string> lines = HandOver();
    fs::remove(Zq() / "QWH");
    int code = 0;
    for (std::size_t i = 1; i < lines.size() && code == 0; ++i) {
      code = platform::RunCommandLine(lines[i].substr(4));
    }
    platform::SetEnvironment("KELVERR",
                             code < 10 ? "  " + std::to_string(code) : " " + std::to_string(code));
  }
};

TEST_F(DeferredTest, TheShellRunsTheArchiveAndTheRestartGoesOnWithTheNextRecord) {
  EXPECT_EQ(Run("", ""), platform::kExitNormal);
  EXPECT_EQ(HandOver(), (std::vector<std::string>{"RUN C:REVLOAD.EXE",
                                                  "RUN A:GL0395.NY -o @FLE.LST >C:ZQUNPACK.LOG"}));
  formats::ParameterFile zqp = formats::ParameterFile::Read(Zq() / "ZQP");
  EXPECT_TRUE(zqp.Flag(formats::ParameterFile::kLoadInProgressFlag));
  EXPECT_EQ(zqp.String(0), "GL0395.NY   GL0395NY");
  EXPECT_FALSE(Listed("NYGL0395"));  // not before its files are there

  RunShellLines();
  EXPECT_EQ(Run("", ""), platform::kExitNormal);  // completes NY, defers NJ
  EXPECT_TRUE(Listed("NYGL0395"));
  EXPECT_EQ(ReadText(Zq() / "NYGL.DAT"), Version("NYGL.DAT", "packed"));
  EXPECT_EQ(HandOver().at(1), "RUN A:GL0395.NJ -o @FLE.LST >C:ZQUNPACK.LOG");

  RunShellLines();
  EXPECT_EQ(Run("", "2"), platform::kExitNormal);  // completes NJ; no further disk
  EXPECT_TRUE(Listed("NJGL0395"));
  EXPECT_EQ(HandOver(), (std::vector<std::string>{"RUN C:INSTALL.EXE"}));
  zqp = formats::ParameterFile::Read(Zq() / "ZQP");
  EXPECT_FALSE(zqp.Flag(formats::ParameterFile::kLoadInProgressFlag));
  EXPECT_EQ(zqp.String(0), "");
  EXPECT_FALSE(fs::exists(Zq() / "FLE.LST"));
}

TEST_F(DeferredTest, AFailedExtractionIsReportedAndNothingIsRecorded) {
  InstallOld();
  fixtures::CompressedDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0295", "packed", {"NYGL.DAT"})};
  disk.archives = {{"GL0295.NY", {{"NYGL.DAT", FileBytes("NYGL.DAT", "packed")}}}};
  fixtures::WriteCompressedDisk(Disk(), disk);
  const auto listBefore = platform::ReadWholeFile(Zq() / "ZQREV");
  EXPECT_EQ(Run("", ""), platform::kExitNormal);
  fs::remove(Zq() / "QWH");
  platform::SetEnvironment("KELVERR", " 50");  // the shell's extraction found the disk full
  EXPECT_EQ(Run("", "{ENTER}2"), platform::kExitNormal);
  EXPECT_NE(Screens().find("Decompression Error: 50"), std::string::npos);
  EXPECT_NE(Screens().find("\n Disk Full\n"), std::string::npos);
  EXPECT_EQ(platform::ReadWholeFile(Zq() / "ZQREV"), listBefore);
  EXPECT_EQ(ReadText(Zq() / "OLDONLY.DAT"), Version("OLDONLY.DAT", "old"));
  EXPECT_EQ(ReadText(Zq() / "NYGL.DAT"), Version("NYGL.DAT", "old"));
}

TEST_F(DeferredTest, TheMenuShellStandInCarriesTheWholeRoad) {
  // The loader defers, QW.EXE runs the archive and the loader again until
  // the loader hands over to the installer.
  EXPECT_EQ(Run("", ""), platform::kExitNormal);
  platform::ReplaceTextFile(dir_.path() / "keys", {"2"});
  platform::SetEnvironment("ZQ_KEYS", (dir_.path() / "keys").string());
  platform::SetEnvironment("ZQ_TRANSCRIPT", (dir_.path() / "shell-transcript").string());
  const int status = platform::RunCommandLine("C:QW.EXE");
  platform::UnsetEnvironment("ZQ_KEYS");
  platform::UnsetEnvironment("ZQ_TRANSCRIPT");
  EXPECT_EQ(status, platform::kExitNormal);
  EXPECT_TRUE(Listed("NYGL0395"));
  EXPECT_TRUE(Listed("NJGL0395"));
  EXPECT_EQ(ReadText(Zq() / "NJGL.DAT"), Version("NJGL.DAT", "packed"));
  EXPECT_EQ(StandIns(), "INSTALL.EXE ran\r\n");
}

}  // namespace
}  // namespace zq::revload

namespace zq::revload {
namespace {

TEST_F(InstallingTest, InstallerUtilityAndNonRevisionRevisions) {
  // INIT on a single machine fixes CONFIG.SYS at the root of the program
  // drive; its PXD file becomes INSTALL.EXE and its list entry says so.
  platform::ReplaceTextFile(sample_.root / "C" / "CONFIG.SYS", {"FILES=15", "BUFFERS=20"});
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("  ", 0, "INIT", "installer", {"PXDSETUP.EXE"}),
                    DiskRevision("  ", 0, "UTIL01", "utilities", {"ZQTOOLS.UTL"})};
  disk.files = {{"PXDSETUP.EXE", FileBytes("PXDSETUP.EXE")},
                {"ZQTOOLS.UTL", FileBytes("ZQTOOLS.UTL")}};
  fixtures::WritePlainDisk(Disk(), disk);
  platform::ReplaceTextFile(Zq() / "ZQUSER.UTL", {"user line"});
  platform::ReplaceTextFile(Zq() / "OTHER.UTL", {"other line"});
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  EXPECT_EQ(platform::ReadTextLines(sample_.root / "C" / "CONFIG.SYS"),
            (std::vector<std::string>{"BUFFERS=20", "FILES=20"}));
  EXPECT_EQ(ReadText(Zq() / "INSTALL.EXE"), Version("PXDSETUP.EXE", "1"));
  EXPECT_TRUE(Listed("CWINIT"));
  EXPECT_EQ(platform::ReadTextLines(Zq() / "ZQKELV.UTL"),
            (std::vector<std::string>{"other line", "ZQTOOLS.UTL version 1"}));

  // On a network nothing touches CONFIG.SYS.
  formats::SystemWorkRecord work = fixtures::SampleWorkRecord();
  work.settings[formats::SystemWorkRecord::kInstallationTypeSetting] = 3;
  fixtures::WriteWorkFile(Zq() / "ZQWORK", work);
  platform::ReplaceTextFile(sample_.root / "C" / "CONFIG.SYS", {"FILES=15"});
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  EXPECT_EQ(platform::ReadTextLines(sample_.root / "C" / "CONFIG.SYS"),
            (std::vector<std::string>{"FILES=15"}));

  // NONREV: the files, nothing recorded, and the run ends by handing over
  // to the installer (the stand-in again: the INIT revision replaced it).
  fs::copy_file(fs::path(platform::EnvironmentValue("ZQ_BUILD_DIR")) / "programs" / "INSTALL.EXE",
                Zq() / "INSTALL.EXE", fs::copy_options::overwrite_existing);
  const auto listBefore = platform::ReadWholeFile(Zq() / "ZQREV");
  disk.revisions = {DiskRevision("NY", 7, "NONREV", "files only", {"PATCH.DAT"}),
                    DiskRevision("NY", 7, "GL0995", "never reached", {"PATCH.DAT"})};
  disk.files = {{"PATCH.DAT", FileBytes("PATCH.DAT")}};
  fixtures::WritePlainDisk(Disk(), disk);
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  EXPECT_TRUE(fs::exists(Zq() / "PATCH.DAT"));
  EXPECT_EQ(platform::ReadWholeFile(Zq() / "ZQREV"), listBefore);
  EXPECT_EQ(StandIns(), "INSTALL.EXE ran\r\n");
}

}  // namespace
}  // namespace zq::revload

namespace zq::revload {
namespace {

TEST_F(InstallingTest, AUmvFileIsCarriedForwardFromTheLatestEarlierVersion) {
  std::vector<formats::RevisionRecord> entries = {
      DiskRevision("NY", 7, "GL0195", "", {"NYGL.DAT", "A0001.UMV"}),
      DiskRevision("NY", 7, "GL0395", "", {"NYGL.DAT", "A0003.UMV"}),
      DiskRevision("NY", 1, "PR0195", "", {"NYPR.DAT", "A0000.UMV"})};
  fixtures::WriteRevisionList(Zq() / "ZQREV", fixtures::SortedRevisionListHeader(entries), entries);
  platform::ReplaceFile(Zq() / "A0001.UMV", FileBytes("A0001.UMV", "installed"));
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0295", "", {"NYGL.DAT", "A0002.UMV"})};
  disk.files = {{"NYGL.DAT", FileBytes("NYGL.DAT")}, {"A0002.UMV", FileBytes("A0002.UMV", "disk")}};
  fixtures::WritePlainDisk(Disk(), disk);
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  EXPECT_EQ(ReadText(Zq() / "A0002.UMV"), Version("A0001.UMV", "installed"));
  EXPECT_TRUE(Listed("NYGL0295"));
}

// The profile a revision brings is in force for the rest of the run: its
// settings 10 to 16 go into the work record that the end of the disk saves.
TEST_F(InstallingTest, ACompanyProfileFromTheDiskIsReadAgainAfterTheDisk) {
  const formats::SystemWorkRecord before = fixtures::SampleWorkRecord();
  formats::CompanyProfileRecord profile = fixtures::SampleCompanyProfile();
  profile.SetSetting(11, 77);
  profile.SetSetting(13, 4);
  profile.SetSetting(17, static_cast<std::int16_t>(before.settings[17] + 5));  // not taken
  std::vector<std::uint8_t> bytes;
  for (const auto& r : {profile.EncodeRecord1(), profile.EncodeRecord2()}) {
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0495", "", {"NYGL.DAT", "NEWCO.ENV"})};
  disk.files = {{"NYGL.DAT", FileBytes("NYGL.DAT")}, {"NEWCO.ENV", bytes}};
  fixtures::WritePlainDisk(Disk(), disk);
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);

  const auto saved = platform::ReadWholeFile(Zq() / "ZQWORK");
  ASSERT_GE(saved.size(), formats::SystemWorkRecord::kRecordSize);
  const formats::SystemWorkRecord work = formats::SystemWorkRecord::Decode(
      std::vector<std::uint8_t>(saved.begin(), saved.begin() + 512));
  EXPECT_EQ(work.companyProfileFileName(), "NEWCO.ENV   ");
  EXPECT_EQ(work.settings[11], 77);
  EXPECT_EQ(work.numberOfCompanies(), 4);
  EXPECT_EQ(work.settings[17], before.settings[17]);
  const auto zqp = formats::ParameterFile::Read(Zq() / "ZQP");
  EXPECT_EQ(zqp.Integer(formats::ParameterFile::kProfileInstalled), 0);
}

// A sibling product's revision (program code 8, file list beginning with
// neither "O" nor "J") unpacks into \BEMO\<state><id>: BASRUN.EXE joins it
// there and VELOX01.EXE moves to the program directory. Its replacement
// keeps the directory it fills; the system's own revision of the same name
// removes the directory and goes to the current one.
TEST_F(InstallingTest, ASiblingProductRevisionHasADirectoryOfItsOwn) {
  platform::ReplaceFile(Zq() / "BASRUN.EXE", FileBytes("BASRUN.EXE", "system"));
  const fs::path bemo = sample_.root / "C" / "BEMO" / "NYBM0395";
  const auto load = [&](const std::vector<std::string>& names, const std::string& v) {
    fs::remove_all(Disk());
    fs::create_directories(Disk());
    fixtures::CompressedDisk disk;
    disk.revisions = {DiskRevision("NY", 8, "BM0395", "sibling", names)};
    disk.archives = {{"BM0395.NY", {}}};
    for (const auto& n : names) disk.archives[0].members.push_back({n, FileBytes(n, v)});
    fixtures::WriteCompressedDisk(Disk(), disk);
    EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  };
  load({"VELOX01.EXE", "BMRATE.DAT", "BMTAB.DAT"}, "one");
  EXPECT_EQ(ReadText(bemo / "BMRATE.DAT"), Version("BMRATE.DAT", "one"));
  EXPECT_EQ(ReadText(bemo / "BMTAB.DAT"), Version("BMTAB.DAT", "one"));
  EXPECT_EQ(ReadText(bemo / "BASRUN.EXE"), Version("BASRUN.EXE", "system"));
  EXPECT_EQ(ReadText(Zq() / "VELOX01.EXE"), Version("VELOX01.EXE", "one"));
  EXPECT_FALSE(fs::exists(bemo / "VELOX01.EXE"));
  EXPECT_FALSE(fs::exists(Zq() / "BMRATE.DAT"));
  EXPECT_TRUE(Listed("NYBM0395"));

  load({"VELOX01.EXE", "BMRATE.DAT"}, "two");
  EXPECT_EQ(ReadText(bemo / "BMRATE.DAT"), Version("BMRATE.DAT", "two"));
  EXPECT_FALSE(fs::exists(bemo / "BMTAB.DAT"));
  EXPECT_EQ(ReadText(Zq() / "VELOX01.EXE"), Version("VELOX01.EXE", "two"));

  load({"OWNRATE.DAT"}, "own");
  EXPECT_FALSE(fs::exists(bemo));
  EXPECT_EQ(ReadText(Zq() / "OWNRATE.DAT"), Version("OWNRATE.DAT", "own"));
  EXPECT_EQ(ReadText(Zq() / "BASRUN.EXE"), Version("BASRUN.EXE", "system"));
}

// The shell's extraction writes over the installed file: the loader has
// taken its read-only attribute off before it hands over.
TEST_F(DeferredTest, TheTargetsLoseTheirReadOnlyAttributeBeforeTheHandOver) {
  platform::ReplaceFile(Zq() / "NYGL.DAT", FileBytes("NYGL.DAT", "old"));
  int attributes = 129;
  common::SetDataFileAttributes("C:\\ZQ\\NYGL.DAT", attributes);
  const auto writable = [&] {
    return (fs::status(Zq() / "NYGL.DAT").permissions() & fs::perms::owner_write) !=
           fs::perms::none;
  };
  if (writable()) GTEST_SKIP() << "the scratch file system keeps no DOS attributes";
  EXPECT_EQ(Run("", ""), platform::kExitNormal);
  EXPECT_EQ(HandOver().size(), 2u);
  EXPECT_TRUE(writable());
  EXPECT_EQ(common::GetFileAttributes("C:\\ZQ\\NYGL.DAT") & common::dos_attribute::kReadOnly, 0);
}

}  // namespace
}  // namespace zq::revload

#include "platform/file_fault_testing.hpp"

namespace zq::revload {
namespace {

// The files of an installation as they stand (the large programs only by
// name: no revision here names them), to put back before each run and to
// tell a whole file from a fragment afterwards.
class InstallationFiles {
 public:
  static constexpr std::uintmax_t kLargest = std::uintmax_t{1} << 20;

  explicit InstallationFiles(const fs::path& root) : root_(root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name = fs::relative(entry.path(), root).generic_string();
      if (entry.is_directory()) {
        directories_.push_back(name);
      } else if (entry.file_size() <= kLargest) {
        bytes_[name] = platform::ReadWholeFile(entry.path());
      } else {
        large_.push_back(name);
      }
    }
  }

  // Everything back as it was: what the run made is gone, what it changed
  // has its old bytes again.
  void Restore() const {
    std::vector<fs::path> extra;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (!Knows(fs::relative(entry.path(), root_).generic_string())) extra.push_back(entry.path());
    }
    for (const fs::path& path : extra) fs::remove_all(path);
    for (const std::string& name : directories_) fs::create_directories(root_ / name);
    for (const auto& [name, bytes] : bytes_) {
      const fs::path path = root_ / name;
      if (!fs::exists(path)) {
        platform::ReplaceFile(path, bytes);
      } else if (platform::ReadWholeFile(path) != bytes) {
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        platform::ReplaceFile(path, bytes);
      }
    }
  }

  bool Knows(const std::string& name) const {
    return bytes_.contains(name) ||
           std::find(directories_.begin(), directories_.end(), name) != directories_.end() ||
           std::find(large_.begin(), large_.end(), name) != large_.end();
  }
  // The bytes of a file, or nothing when it was not there.
  std::optional<std::vector<std::uint8_t>> Bytes(const std::string& name) const {
    const auto it = bytes_.find(name);
    if (it == bytes_.end()) return std::nullopt;
    return it->second;
  }
  const std::map<std::string, std::vector<std::uint8_t>>& All() const { return bytes_; }

 private:
  fs::path root_;
  std::map<std::string, std::vector<std::uint8_t>> bytes_;
  std::vector<std::string> directories_;
  std::vector<std::string> large_;
};

// A disk run under a failing disk: each write, sync, rename and close of
// the run fails in turn. `watched` are the files that must be old or
// complete new after any failure.
class FailingDiskTest : public InstallingTest {
 protected:
  // Runs the disk once cleanly for the files it leaves, then sweeps.
  void Sweep(const std::vector<std::string>& watched,
             const std::function<void(const InstallationFiles& now)>& alsoCheck = {}) {
    const InstallationFiles before(sample_.root);
    const auto reset = [&] {
      before.Restore();
      platform::Drives() = sample_.drives;
      platform::Drives().MapDrive('A', Disk());
      for (const auto& [name, value] : sample_.environment) platform::SetEnvironment(name, value);
      platform::UnsetEnvironment("KELVERR");
    };
    ASSERT_EQ(Run("C:", kKeys), platform::kExitNormal) << Screens();
    const InstallationFiles after(sample_.root);
    for (const std::string& name : watched) {
      ASSERT_NE(before.Bytes(name), after.Bytes(name)) << name << " is not changed by the disk";
    }
    int status = 0;
    const int swept = platform::SweepFileFaults(
        reset, [&](bool) { status = Run("C:", kKeys); },
        [&](const platform::FileFault&) {
          const InstallationFiles now(sample_.root);
          for (const std::string& name : watched) {
            const auto bytes = now.Bytes(name);
            EXPECT_TRUE(bytes == before.Bytes(name) || bytes == after.Bytes(name))
                << name << " is neither the old file nor the complete new one";
          }
          // An extraction that failed says so and the run goes on; its
          // lists and log are kept for a look at what failed.
          const bool notExtracted = Screens().find("Decompression Error: ") != std::string::npos;
          // A sort of the list that failed says so; the list is sorted at
          // the next run.
          const bool unsorted = Screens().find("Error in Sorting --- ") != std::string::npos;
          // Nothing of a failed replacement is left beside its file.
          for (const auto& [name, bytes] : now.All()) {
            const bool kept = notExtracted && (name == "C/ZQ/FLE.LST" || name == "C/ZQ/FLE1.LST" ||
                                               name == "C/ZQ/ZQUNPACK.LOG");
            EXPECT_TRUE(kept || before.Knows(name) || after.Knows(name)) << name << " left behind";
          }
          if (alsoCheck) alsoCheck(now);
          if (status != platform::kExitNormal) {
            EXPECT_EQ(status, platform::kExitErrorHandler);
            EXPECT_NE(Screens().find("Error code JX "), std::string::npos) << Screens();
          } else if (!notExtracted) {
            // A run that ends as a success did all it was to do.
            for (const auto& [name, bytes] : after.All()) {
              if (unsorted && name == "C/ZQ/ZQREV") continue;
              EXPECT_EQ(now.Bytes(name), bytes) << name << " differs from a clean run's";
            }
          }
          // The same disk loaded again ends where one clean run does.
          platform::Drives() = sample_.drives;
          platform::Drives().MapDrive('A', Disk());
          platform::UnsetEnvironment("KELVERR");
          EXPECT_EQ(Run("C:", kKeys), platform::kExitNormal) << Screens();
          const InstallationFiles again(sample_.root);
          for (const auto& [name, bytes] : after.All()) {
            EXPECT_EQ(again.Bytes(name), bytes) << name << " after a second load";
          }
          for (const std::string& name : watched) {
            EXPECT_EQ(again.Bytes(name), after.Bytes(name)) << name << " after a second load";
          }
        });
    EXPECT_GT(swept, 0);
  }

  static constexpr const char* kKeys = "{ENTER}{ENTER}{ENTER}";
};

TEST_F(FailingDiskTest, ASystemRevisionWritesBothBatchFilesWholeOrLeavesTheOldOnes) {
  const std::vector<std::string> oldBatch = {"C:", "CD \\ZQ", "SET ZQD=C:", "OLDMENU", "CD \\"};
  for (const fs::path& at : {Zq() / "ZQ.BAT", sample_.root / "C" / "ZQ.BAT"}) {
    platform::ReplaceTextFile(at, oldBatch);
  }
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("  ", 0, "ZQ", "system files", {"NEWMENU.EXE", "ZQTOOL.EXE"})};
  disk.files = {{"NEWMENU.EXE", FileBytes("NEWMENU.EXE", "new")},
                {"ZQTOOL.EXE", FileBytes("ZQTOOL.EXE", "new")}};
  fixtures::WritePlainDisk(Disk(), disk);
  Sweep({"C/ZQ/ZQ.BAT", "C/ZQ.BAT"}, [&](const InstallationFiles&) {
    // ZQP is written whole whenever it is written.
    EXPECT_NO_THROW(formats::ParameterFile::Read(Zq() / "ZQP"));
  });
  EXPECT_EQ(formats::ParameterFile::Read(Zq() / "ZQP").returnProgram(), "NEWMENU.EXE");
  // The system revision it replaced listed ZQ.BAT: the new one is kept.
  for (const fs::path& at : {Zq() / "ZQ.BAT", sample_.root / "C" / "ZQ.BAT"}) {
    ASSERT_TRUE(fs::exists(at)) << at;
    EXPECT_NE(platform::ReadTextLines(at), oldBatch) << at;
  }
}

TEST_F(FailingDiskTest, ACopiedRevisionReplacesEachFileWholeAndListsItOnlyWhenAllAreIn) {
  InstallOld();
  std::vector<std::uint8_t> large(300000);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 13);
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0295", "from the disk", {"NYGL.DAT", "NEW.DAT"})};
  disk.files = {{"NYGL.DAT", large}, {"NEW.DAT", FileBytes("NEW.DAT", "new")}};
  fixtures::WritePlainDisk(Disk(), disk);
  const auto listBefore = platform::ReadWholeFile(Zq() / "ZQREV");
  Sweep({"C/ZQ/NYGL.DAT", "C/ZQ/NEW.DAT", "C/ZQ/OLDONLY.DAT"}, [&](const InstallationFiles& now) {
    // The new revision is listed only once all of its files are in, and the
    // files only it had are deleted only once it is listed.
    const bool listed = now.Bytes("C/ZQ/ZQREV") != listBefore;
    if (listed) {
      EXPECT_EQ(now.Bytes("C/ZQ/NYGL.DAT"), large);
      EXPECT_EQ(now.Bytes("C/ZQ/NEW.DAT"), FileBytes("NEW.DAT", "new"));
    } else {
      EXPECT_EQ(now.Bytes("C/ZQ/OLDONLY.DAT"), FileBytes("OLDONLY.DAT", "old"));
    }
    EXPECT_EQ(now.Bytes("C/ZQ/SHARED.DAT"), FileBytes("SHARED.DAT", "old"));
  });
}

}  // namespace
}  // namespace zq::revload

namespace zq::revload {
namespace {

TEST_F(FailingDiskTest, AnExtractedRevisionReplacesEachFileWholeAndListsItOnlyWhenAllAreIn) {
  InstallOld();
  std::vector<std::uint8_t> large(200000);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  fixtures::CompressedDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0295", "packed", {"NYGL.DAT", "NEW.DAT"})};
  disk.archives = {
      {"GL0295.NY", {{"NYGL.DAT", large}, {"NEW.DAT", FileBytes("NEW.DAT", "packed")}}}};
  fixtures::WriteCompressedDisk(Disk(), disk);
  const auto listBefore = platform::ReadWholeFile(Zq() / "ZQREV");
  Sweep({"C/ZQ/NYGL.DAT", "C/ZQ/NEW.DAT", "C/ZQ/OLDONLY.DAT"}, [&](const InstallationFiles& now) {
    const bool listed = now.Bytes("C/ZQ/ZQREV") != listBefore;
    if (listed) {
      EXPECT_EQ(now.Bytes("C/ZQ/NYGL.DAT"), large);
      EXPECT_EQ(now.Bytes("C/ZQ/NEW.DAT"), FileBytes("NEW.DAT", "packed"));
    } else {
      EXPECT_EQ(now.Bytes("C/ZQ/OLDONLY.DAT"), FileBytes("OLDONLY.DAT", "old"));
    }
    EXPECT_EQ(now.Bytes("C/ZQ/SHARED.DAT"), FileBytes("SHARED.DAT", "old"));
  });
}

}  // namespace
}  // namespace zq::revload
