/*
 * Runs the whole loader against mapped directories with a scripted keyboard, then checks the exit
 * status, the recorded screens, the log and the files left behind. Most tests lay out a disk or
 * download folder, call the fixture's Run with a command line and keys, and read the results; a
 * few build a RevisionLoader themselves to look at its flags. The key scripts are part of the
 * checks, since a loader that asks for more keys than the script holds ends with a different
 * status. Where a test runs the loader repeatedly, the transcript is removed if the next check
 * must see the latest screens alone.
 */
#include "revload/revision_loader.hpp"

#include <gtest/gtest.h>

#include "fixtures/installation_files.hpp"
#include "formats/revision_list.hpp"
#include "platform/archive/archive_writer.hpp"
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

// Moves on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The third revision has a blank state and program code 0; the loader lists and logs it under
// "CW".
fixtures::PlainDisk ThreeRevisionDisk() {
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("NY", 7, "GL0295", "New York General Liability", {"NYGL.DAT"}),
                    DiskRevision("NJ", 7, "GL0295", "New Jersey General Liability", {"NJGL.DAT"}),
                    DiskRevision("  ", 0, "UT01", "Utilities", {"ZQUTIL.EXE"})};
  disk.files = {{"NYGL.DAT", FileBytes("NYGL.DAT")},
                {"NJGL.DAT", FileBytes("NJGL.DAT")},
                {"ZQUTIL.EXE", FileBytes("ZQUTIL.EXE")}};
  // The log is expected to show "SHIP0295" alone, so the text from the comma on must be dropped.
  disk.status = "SHIP0295,extra";
  return disk;
}

// One command line with the keys it needs; the remaining fields are the expected flags and source
// prefix.
struct CommandLineCase {
  std::string commandLine;
  std::string keys;
  bool given;
  bool esd;
  std::string source;
};

TEST_F(LoaderTest, EachCommandLineFormGivesItsPrefixesAndMode) {
  // Gives download mode a folder with no archive in it, so "esd" must end normally without a
  // single key.
  fs::create_directories(Zq() / "ESD");
  const std::vector<CommandLineCase> cases = {
      // No disk: F1 at "Please put", then No to another disk.
      {"", "{F1}2", false, false, "A:"},
      {"X", "{F1}2", false, false, "A:"},  // one character is no command line
      {"esd", "", false, true, "C:.\\ESD\\"},
      {"C:", "{ENTER}", true, false, "A:"},
      {"C: B:", "{ENTER}", true, false, "B:"},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.commandLine);
    fs::create_directories(dir_.path() / "b");
    // Drive B has to be ready for "C: B:", whose last two characters make it the source.
    platform::Drives().MapDrive('B', dir_.path() / "b");
    platform::Console console(
        platform::MakeScriptBackend(platform::ParseKeyScript(c.keys), Transcript().string()));
    RevisionLoader loader(console, c.commandLine);
    EXPECT_EQ(loader.Run(), platform::kExitNormal);
    EXPECT_EQ(loader.commandLineGiven(), c.given);
    EXPECT_EQ(loader.esdMode(), c.esd);
    EXPECT_EQ(loader.sourcePrefix(), c.source);
    // Holds for all the cases: "C:" and "C: B:" name the drive themselves, and the others take it
    // from ZQD.
    EXPECT_EQ(loader.workDrivePrefix(), "C:");
    EXPECT_FALSE(loader.firstInstallation());
  }
  // Download mode needs ZQD.
  platform::UnsetEnvironment("ZQD");
  // Comes after the loop because the cases without a command line need ZQD for their work drive.
  // The run stops with a normal status before it reads a key.
  EXPECT_EQ(Run("ESD", ""), platform::kExitNormal);
  EXPECT_NE(Screens().find("You must have the ZQD set in the Environment"), std::string::npos);
}

TEST_F(LoaderTest, AnEmptyWorkFileOrInstallStateZeroIsAFirstInstallation) {
  formats::ParameterFile zqp = fixtures::SampleParameterFile();
  // State 0 is the value under test; the fixture's ZQWORK stays in place for the first two runs,
  // so the marker can come from nowhere else.
  zqp.SetInteger(formats::ParameterFile::kInstallState, 0);
  fixtures::WriteParameterFile(Zq() / "ZQP", zqp);
  {
    // The braces end this console before the next one is opened on the same transcript path.
    platform::Console console(
        platform::MakeScriptBackend(platform::ParseKeyScript("{ENTER}"), Transcript().string()));
    RevisionLoader loader(console, "C:");  // with a command line installState 0 counts for nothing
    loader.Run();
    EXPECT_FALSE(loader.firstInstallation());
  }
  {
    platform::Console console(
        platform::MakeScriptBackend(platform::ParseKeyScript("{F1}2"), Transcript().string()));
    RevisionLoader loader(console, "");
    loader.Run();
    EXPECT_TRUE(loader.firstInstallation());
  }
  // Leaves a file that exists with size 0. With "C:" the install state is ignored, so the marker
  // below can come only from the work file.
  platform::ReplaceFile(Zq() / "ZQWORK", std::vector<std::uint8_t>{});
  platform::Console console(
      platform::MakeScriptBackend(platform::ParseKeyScript("{F1}2"), Transcript().string()));
  RevisionLoader loader(console, "C:");
  loader.Run();
  EXPECT_TRUE(loader.firstInstallation());
  EXPECT_FALSE(fs::exists(Zq() / "ZQWORK"));  // the installer makes it again
}

// ID marks a plain disk and CID a compressed one. The two files name different revisions, so the
// entry found in the list tells which of them was read.
TEST_F(LoaderTest, IdentifiesPlainAndCompressedDisks) {
  const auto id =
      fixtures::DescriptionFileBytes({DiskRevision("NY", 7, "PLAIN1", "from the ID file", {})});
  const auto cid =
      fixtures::DescriptionFileBytes({DiskRevision("NY", 7, "PACKED", "from the CID file", {})});
  struct Case {
    bool writeId;
    bool emptyId;
    bool writeCid;
    std::string shows;
    bool compressed;
  };
  // With both files present ID wins, but an ID of size 0 counts as missing and CID is used.
  for (const Case& c : std::vector<Case>{{true, false, false, "PLAIN1", false},
                                         {false, false, true, "PACKED", true},
                                         {true, false, true, "PLAIN1", false},
                                         {true, true, true, "PACKED", true}}) {
    SCOPED_TRACE(c.shows + (c.emptyId ? " (empty ID)" : ""));
    // Starts from an empty disk, or an ID left by one case would hide the CID of the next.
    fs::remove_all(Disk());
    fs::create_directories(Disk());
    if (c.writeId)
      platform::ReplaceFile(Disk() / "ID", c.emptyId ? std::vector<std::uint8_t>{} : id);
    if (c.writeCid) {
      platform::ReplaceFile(Disk() / "CID", cid);
      // The archive is named after the revision id and state, "PACKED" and "NY". It has no members
      // because the record lists no files.
      platform::WriteZipArchive(Disk() / "PACKED.NY", {});
    }
    fs::remove(Transcript());
    platform::Console console(
        platform::MakeScriptBackend(platform::ParseKeyScript(""), Transcript().string()));
    RevisionLoader loader(console, "C:");
    EXPECT_EQ(loader.Run(), platform::kExitNormal);
    console.Finish();
    EXPECT_EQ(loader.compressedSource(), c.compressed);
    EXPECT_TRUE(Listed("NY" + c.shows));
    // Two cases expect PLAIN1 and two expect PACKED; without this removal an entry from an earlier
    // case would satisfy a later one.
    fs::remove(Zq() / "ZQREV");
  }
}

TEST_F(LoaderTest, NoDescriptionFileAsksByCommandLine) {
  // With a command line: prompt 90, then the run ends.
  EXPECT_EQ(Run("C:", "{ENTER}"), platform::kExitNormal);
  // In the prompt text "\t" comes out as "New Program" and "\d" as "A:".
  EXPECT_NE(Screens().find("No Revisions Found on New Program Disk in drive A:"),
            std::string::npos);
  EXPECT_EQ(Screens().find("Please put"), std::string::npos);
  // Without: prompt 78; any key looks again, F1 gives up and the loop asks
  // for another disk.
  fs::remove(Transcript());
  // The "x" answers the first request and makes the loader look again, F1 gives up at the second,
  // and 2 answers No to another disk.
  EXPECT_EQ(Run("", "x{F1}2"), platform::kExitNormal) << Screens();
  EXPECT_EQ(Count(Screens(), "Please put New Program Disk in drive A:"), 2u);  // two waits
  EXPECT_NE(Screens().find("Do You Want To Load Another Disk?"), std::string::npos);
}

TEST_F(LoaderTest, ADriveThatIsNotReadyIsAskedForAgain) {
  // The drive is mapped to a directory that does not exist, which Exists reports as a DosError.
  // The run must turn that into another request and still end with the normal status.
  platform::Drives().MapDrive('A', dir_.path() / "no-such-diskette");
  // A retry that finds the drive still not ready, then F1.
  EXPECT_EQ(Run("", "x{F1}2"), platform::kExitNormal);
  EXPECT_EQ(Count(Screens(), "Disk Drive Not Ready"), 2u);  // two waits
}

TEST_F(LoaderTest, TheShipmentIsLoggedOncePerDiskAndNotAfterARestart) {
  fixtures::WritePlainDisk(Disk(), ThreeRevisionDisk());
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  // One shipment line with the count of revisions, then a line for each. The id is padded to six
  // characters, so "UT01" is followed by two blanks.
  EXPECT_EQ(Log(), (std::vector<std::string>{"SHIP0295,  3 ", "   NY,  7 , GL0295",
                                             "   NJ,  7 , GL0295", "   CW,  0 , UT01  "}));
  EXPECT_TRUE(Listed("CWUT01"));
  EXPECT_EQ(ReadText(Zq() / "NJGL.DAT"), "NJGL.DAT version 1\r\n");
  // A restart for the next record of the disk (flag 60): no shipment line
  // and, with the status text gone, no revision lines.
  formats::ParameterFile zqp = formats::ParameterFile::Read(Zq() / "ZQP");
  // Flag and counter together make the next run look like one resumed after the first record.
  zqp.SetFlag(formats::ParameterFile::kLoadInProgressFlag, true);
  zqp.SetInteger(formats::ParameterFile::kRevisionCounter, 1);
  zqp.Write(Zq() / "ZQP");
  fs::remove(Transcript());
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  // Still the four lines of the first run: one for the shipment and three for its revisions.
  EXPECT_EQ(Log().size(), 4u);
}

// A state or id that would not make a plain file name must be passed over without stopping the
// disk: the third revision still has to be listed.
TEST_F(LoaderTest, NamesAndTextsFromTheDiskAreChecked) {
  fixtures::PlainDisk disk;
  disk.revisions = {DiskRevision("N/", 7, "GL0295", "bad state", {}),
                    DiskRevision("NY", 7, "G\\..", "bad id", {}),
                    DiskRevision("NY", 7, "GL0395", "good", {})};
  // The status text contains an escape character. The log is expected to stay empty, without even
  // a line for the good revision.
  disk.status = std::string("SHIP\x1B[2J");
  fixtures::WritePlainDisk(Disk(), disk);
  EXPECT_EQ(Run("C:", ""), platform::kExitNormal);
  EXPECT_TRUE(Listed("NYGL0395"));
  EXPECT_FALSE(Listed("N/GL0295"));
  // The sample's revisions and the good one.
  EXPECT_EQ(ListEntries().size(), fixtures::SampleRevisionList().size() + 1);
  EXPECT_TRUE(Log().empty());
}

// Fills the list with NJ entries, some of them under program code 1, then loads two more for NJ.
// There are two ways to the warning: 99 entries in all, or a limit for program code 1 that 18
// entries do not reach and 20 do.
TEST_F(LoaderTest, TheWarningOfNinetyNineRevisionsCountsTheStateOnTheFirstRecord) {
  struct Case {
    int all;
    int programCodeOne;
    bool warns;
  };
  // In the case of 120 and 17 the total alone brings the warning, and in that of 98 and 20 the
  // share of program code 1 does.
  for (const Case& c : std::vector<Case>{
           {99, 0, true}, {98, 20, true}, {98, 18, false}, {120, 17, true}, {98, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.all) + " / " + std::to_string(c.programCodeOne));
    std::vector<formats::RevisionRecord> entries;
    for (int i = 0; i < c.all; ++i) {
      entries.push_back(
          DiskRevision("NJ", i < c.programCodeOne ? 1 : 7, "R" + std::to_string(i), "", {}));
    }
    // The header is that of a sorted list, so the long list does not start out marked for sorting.
    fixtures::WriteRevisionList(Zq() / "ZQREV", fixtures::SortedRevisionListHeader(entries),
                                entries);
    fixtures::PlainDisk disk;
    disk.revisions = {DiskRevision("NJ", 7, "GL0295", "", {}),
                      DiskRevision("NJ", 7, "GL0395", "", {})};
    fixtures::WritePlainDisk(Disk(), disk);
    fs::remove(Transcript());
    EXPECT_EQ(Run("C:", "{ENTER}"), platform::kExitNormal);
    // One key only: a second warning would run the script out.
    EXPECT_EQ(Screens().find("Revisions exist for this state.") != std::string::npos, c.warns);
  }
}

TEST_F(LoaderTest, TheEndOfARunSortsTheListAndRebuildsItsHeader) {
  // The records are out of order, and two have a blank state with program codes 0 and 7; both must
  // vanish from the sorted list.
  std::vector<formats::RevisionRecord> records = {
      DiskRevision("NY", 7, "GL0194", "", {}), DiskRevision("  ", 0, "FREE", "", {}),
      DiskRevision("R3", 2, "RG01", "", {}),   DiskRevision("CW", 0, "ZQ", "", {}),
      DiskRevision("AL", 1, "PR01", "", {}),   DiskRevision("  ", 7, "FREE2", "", {}),
      DiskRevision("XX", 7, "ODD", "", {}),    DiskRevision("NY", 1, "PR01", "", {})};
  formats::RevisionListHeader unsorted = fixtures::SortedRevisionListHeader({});
  // This mark is what makes the end of the run sort the list.
  unsorted.MarkUnsorted();
  fixtures::WriteRevisionList(Zq() / "ZQREV", unsorted, records);
  EXPECT_EQ(Run("C:", "{ENTER}"), platform::kExitNormal);
  EXPECT_NE(Screens().find("Sorting the Revision File..."), std::string::npos);

  const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(Zq() / "ZQREV");
  // Eight records less the two blank ones leave six, and the header makes seven blocks of 256
  // bytes.
  ASSERT_EQ(bytes.size(), 7u * 256);
  const auto header = formats::RevisionListHeader::Decode(formats::Bytes(bytes.data(), 256));
  EXPECT_TRUE(header.IsSorted());
  EXPECT_EQ(header.lastRecord, 7);
  std::vector<std::string> keys;
  for (std::size_t at = 256; at < bytes.size(); at += 256) {
    const auto r = formats::RevisionRecord::Decode(formats::Bytes(bytes.data() + at, 256));
    keys.push_back(r.stateCode + platform::TrimRight(r.revisionId, platform::kBlanksAndZeros));
  }
  // Within NY, PR01 stands before GL0194 although its id sorts later: program code 1 comes before
  // 7, so the code is compared ahead of the id.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"ALPR01", "CWZQ", "NYPR01", "NYGL0194", "R3RG01", "XXODD"}));
  // The index holds the first record of each state, with the header as record 1. AL is therefore
  // at 2 and CW at 3; NY fills 4 and 5 and is entered as 4, so R3 follows at 6 and XX at 7.
  EXPECT_EQ(header.stateIndexTable[0], 2);
  EXPECT_EQ(header.stateIndexTable[52], 3);
  EXPECT_EQ(header.stateIndexTable[32], 4);
  EXPECT_EQ(header.stateIndexTable[55], 6);
  EXPECT_EQ(header.stateIndexTable[60], 7);
  EXPECT_FALSE(fs::exists(Zq() / "ZQREV.TMP"));
  // A sorted list is left alone.
  const auto before = fs::last_write_time(Zq() / "ZQREV");
  fs::remove(Transcript());
  EXPECT_EQ(Run("C:", "{ENTER}"), platform::kExitNormal);
  EXPECT_EQ(Screens().find("Sorting"), std::string::npos);
  // An unchanged write time shows that the file was not even rewritten with the same contents.
  EXPECT_EQ(fs::last_write_time(Zq() / "ZQREV"), before);
}

// Two archives in one call take the loader through its restart: the first ends with LoaderRestart
// and a new loader picks up the second. A revision with a blank state has "++" as its archive's
// extension.
TEST_F(LoaderTest, DownloadModeLoadsEachArchiveOnceAndKeepsABackup) {
  const fs::path esd = Zq() / "ESD";
  fixtures::WriteDownloadFolder(esd, {{{"GL0295.NY", {{"NYGL.DAT", FileBytes("NYGL.DAT")}}},
                                       {DiskRevision("NY", 7, "GL0295", "", {"NYGL.DAT"})}},
                                      {{"SY0295.++", {{"ZQ.BAT", FileBytes("ZQ.BAT")}}},
                                       {DiskRevision("  ", 0, "SY0295", "", {"ZQ.BAT"})}}});
  // A CID left over and a file that is no archive are never loaded.
  platform::ReplaceFile(esd / "CID",
                        fixtures::DescriptionFileBytes({DiskRevision("NY", 7, "STALE", "", {})}));
  platform::ReplaceFile(esd / "README.TXT", FileBytes("README.TXT"));
  // The script is empty, so no prompt may come up between the archives.
  EXPECT_EQ(Run("ESD", ""), platform::kExitNormal);
  const std::string screens = Screens();
  EXPECT_EQ(screens.find("STALE"), std::string::npos) << screens;
  EXPECT_TRUE(fs::exists(esd / "BACKUP" / "GL0295.NY"));
  EXPECT_TRUE(fs::exists(esd / "BACKUP" / "SY0295.++"));
  EXPECT_FALSE(fs::exists(esd / "GL0295.NY"));
  // The leftover CID is gone at the end, while the file that is no archive stays where it was.
  EXPECT_FALSE(fs::exists(esd / "CID"));
  EXPECT_TRUE(fs::exists(esd / "README.TXT"));
}

TEST_F(LoaderTest, DownloadModeStopsOnAnArchiveThatDoesNotUnpackOrComesBack) {
  const fs::path esd = Zq() / "ESD";
  fs::create_directories(esd);
  platform::ReplaceFile(esd / "BROKEN.NY", FileBytes("no archive"));
  // This CID would be read if the loader went on after the failed unpacking, and STALE would then
  // appear on the screen.
  platform::ReplaceFile(esd / "CID",
                        fixtures::DescriptionFileBytes({DiskRevision("NY", 7, "STALE", "", {})}));
  EXPECT_EQ(Run("ESD", ""), platform::kExitErrorHandler);
  EXPECT_NE(Screens().find("Error unpacking CID from file"), std::string::npos);
  EXPECT_EQ(Screens().find("STALE"), std::string::npos);
  EXPECT_TRUE(fs::exists(esd / "BROKEN.NY"));

  // An archive whose backup cannot be made stays, and is not loaded again.
  fs::remove(esd / "BROKEN.NY");
  fixtures::WriteDownloadFolder(esd,
                                {{{"GL0295.NY", {}}, {DiskRevision("NY", 7, "GL0295", "", {})}}});
  // The copy to BACKUP fails on this directory. The revision is already listed by then, so the run
  // has to end in error with the archive kept, and not load it a second time.
  fs::create_directories(esd / "BACKUP" / "GL0295.NY");  // a directory where the copy would go
  fs::remove(Transcript());
  EXPECT_EQ(Run("ESD", ""), platform::kExitErrorHandler);
  EXPECT_TRUE(Listed("NYGL0295"));
  EXPECT_NE(Screens().find("copying GL0295.NY to ESD\\BACKUP"), std::string::npos);
  EXPECT_TRUE(fs::exists(esd / "GL0295.NY"));
}

TEST_F(LoaderTest, AnErrorAfterStartUpEndsThroughTheErrorHandler) {
  fixtures::WritePlainDisk(Disk(), ThreeRevisionDisk());
  // A directory stands where the log file belongs, so the failure comes while the disk is being
  // loaded, when the prompts are already set up.
  fs::create_directories(Zq() / "ZQREVGRP");  // the log cannot be written
  EXPECT_EQ(Run("C:", ""), platform::kExitErrorHandler);
  EXPECT_NE(Screens().find("Error code JX 75 / 0"), std::string::npos) << Screens();
}

}  // namespace
}  // namespace zq::revload

#include "platform/file_fault_testing.hpp"

namespace zq::revload {
namespace {

// Makes file operations fail during a run that sorts the list, and accepts two outcomes: the old
// bytes unchanged or the complete sorted file. A half-written list or a missing one fails the
// comparison.
TEST_F(LoaderTest, EveryFailedCallOfTheSortKeepsTheListOldOrSortedWhole) {
  std::vector<formats::RevisionRecord> records = {DiskRevision("NY", 7, "GL0194", "", {}),
                                                  DiskRevision("  ", 0, "FREE", "", {}),
                                                  DiskRevision("AL", 1, "PR01", "", {})};
  formats::RevisionListHeader unsorted = fixtures::SortedRevisionListHeader({});
  unsorted.MarkUnsorted();
  fixtures::WriteRevisionList(Zq() / "ZQREV", unsorted, records);
  const auto old = platform::ReadWholeFile(Zq() / "ZQREV");
  Run("C:", "{ENTER}");
  const auto sorted = platform::ReadWholeFile(Zq() / "ZQREV");
  // Without a difference between the two versions the check in the sweep would prove nothing.
  ASSERT_NE(sorted, old);
  // The first function puts the unsorted list back so that a fault meets the same start, the
  // second runs the loader, and the third compares the result. The script has one ENTER more than
  // the undisturbed run used.
  platform::SweepFileFaults([&] { platform::ReplaceFile(Zq() / "ZQREV", old); },
                            [&](bool) { Run("C:", "{ENTER}{ENTER}"); },
                            [&](const platform::FileFault&) {
                              const auto now = platform::ReadWholeFile(Zq() / "ZQREV");
                              EXPECT_TRUE(now == old || now == sorted);
                            });
}

}  // namespace
}  // namespace zq::revload
