/*
 * Runs the re-rating pass against a sample installation in a temporary directory and checks what
 * it hands to the next program, leaves on disk and shows on the screen. SetUp builds the
 * installation and maps the drives; a test then alters files, calls RunPass with scripted keys and
 * looks at chained_, the console rows and pass_. The chain is a lambda that records its arguments,
 * so a successful pass returns to the test instead of starting a program. Tests that loop over
 * cases rebuild the sample before each one, since both the damage and a finished pass change
 * files.
 */
#include "glrate/rater_pass.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>

#include "fixtures/sample_installation.hpp"
#include "formats/coding.hpp"
#include "formats/policy_work_file.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/file_fault_testing.hpp"
#include "platform/replacement_file.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

using fixtures::SampleInstallation;
namespace dos_error = platform::dos_error;

// The pass on the smallest installation: the New York quote alone, its
// revision at ZQREV record 3, its multipliers at index record 6.
fixtures::SampleInstallation BuildNewYorkSample(const std::filesystem::path& root) {
  return fixtures::BuildSampleInstallation(root, fixtures::NewYorkOnlyOptions());
}
// Gives a fresh copy on each call, so a test can change one field and write the whole file back
// with WriteRegion, the rest staying as in the sample.
fixtures::RegionFileContents NewYorkRegion() {
  return fixtures::SampleRegionFile(fixtures::kNewYorkQuote, fixtures::kNewYorkOnly);
}

// What the pass handed over at its chain.
struct Chained {
  // Stays false when the pass ends before its chain, which is how a test tells a stopped pass from
  // one that handed over.
  bool called = false;
  std::string program;
  std::filesystem::path host;
  RaterSharedBlock block;
  struct File {
    int number;
    std::size_t recordLength;
    // Taken from the open descriptor during the chain call, so it shows which file is really
    // handed over and not which name the block holds.
    std::string name;
  };
  std::vector<File> files;
};

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
  return platform::ReadWholeFile(path);
}

// Cuts trailing blanks only: leading blanks still count in a comparison, and an all-blank row
// becomes empty.
std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

class RaterPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_ = BuildNewYorkSample(dir_.path());
    // The drive map is shared by the whole process. Later calls of BuildNewYorkSample drop their
    // result and go on with this map and sample_, which works because they build in the same root.
    platform::Drives() = sample_.drives;
    platform::SetEnvironment("ZQD", "C:");
    // Names 2 and 3 of the revision must be programs of the system.
    for (const char* name : {"QUOTE.EXE", "NEWQUOTE.EXE"}) {
      // The content does not matter because the recorded chain starts nothing, but the files must
      // exist: a missing target is an error of the pass. They are copied here alone, so a rebuild
      // of the sample has to leave them in place.
      std::filesystem::copy_file("/bin/true", Host("C:\\ZQ\\") / name);
    }
  }

  std::filesystem::path Host(const std::string& dosPath) const { return sample_.HostPath(dosPath); }
  std::filesystem::path Host(const std::string& dir, const char* name) const {
    return sample_.HostPath(dir) / name;
  }

  // Runs the pass with the keys; returns its exit status.
  int RunPass(const std::string& keys = "", bool receive = false) {
    // Console and pass are new on each call while the files carry over, so one test can run the
    // pass several times on what the run before left. With no keys in the script, a pass that
    // waits for one ends with kExitScriptRanOut; a normal exit after RunPass() therefore also
    // shows that nothing was asked.
    console_ = std::make_unique<platform::Console>(
        platform::MakeScriptBackend(platform::ParseKeyScript(keys), ""));
    // Cleared first, or a failing second run would still show the chain of the first.
    chained_ = Chained{};
    pass_ = std::make_unique<RaterPass>(
        *console_, [this](std::string_view program, const std::filesystem::path& host,
                          const platform::HandOverBlock& block,
                          std::span<const platform::HandedOverFile> files) {
          chained_.called = true;
          chained_.program = std::string(program);
          chained_.host = host;
          // Decoded from the handed-over bytes, so the tests see what the next program would
          // receive, including anything lost in encoding, and not the block in the pass's memory.
          chained_.block = RaterSharedBlock::Decode(block.Bytes());
          for (const platform::HandedOverFile& f : files) {
            chained_.files.push_back({f.fileNumber, f.file->RecordLength(),
                                      platform::DescriptorTarget(f.file->Descriptor())});
          }
        });
    return pass_->Run(receive);
  }

  std::vector<std::string> ScreenRows() const {
    std::vector<std::string> rows;
    for (const std::string& row : console_->screen().Text()) rows.push_back(Trimmed(row));
    return rows;
  }

  // The order fixes the record numbers: the list's header is record 1, the system revision record
  // 2 and the liability revision record 3. The product entries of the region file point at these
  // numbers. The header is made from the two records passed in, so it fits changed ones.
  void WriteRevisions(const formats::RevisionRecord& system,
                      const formats::RevisionRecord& liability) {
    const std::vector<formats::RevisionRecord> revisions = {system, liability};
    fixtures::WriteRevisionList(Host("C:\\ZQ\\ZQREV"),
                                fixtures::SortedRevisionListHeader(revisions), revisions);
  }

  void WriteRegion(const fixtures::RegionFileContents& contents) {
    fixtures::WriteRegionFile(Host("D:\\RGN.001"), contents);
  }

  // Expects a pass that ended in the error handler, by its screen: a missing ZQWORK, for example,
  // gives the row "QVT Error code 53 / 150", error then step, and "Program error" two rows below.
  void ExpectError(int code, int step) {
    EXPECT_FALSE(chained_.called);
    // Once the program data tables are read the handler no longer clears
    // the screen: its lines follow what stands there.
    const std::vector<std::string> rows = ScreenRows();
    const std::string line =
        "QVT Error code " + std::to_string(code) + " / " + std::to_string(step);
    std::size_t at = 0;
    while (at + 2 < rows.size() && rows[at].find("QVT Error code") == std::string::npos) ++at;
    // The search accepts the text anywhere in a row; this comparison then demands the whole row,
    // so a wrong code or step, or text left beside it, fails here.
    EXPECT_EQ(rows[at], line);
    EXPECT_EQ(rows[at + 2], "Program error");
  }

  // Declared first and so destroyed last: the directory outlives the pass and the files it holds
  // open.
  platform::TempDir dir_;
  SampleInstallation sample_;
  std::unique_ptr<platform::Console> console_;
  // Keeps a reference to the console, so it stands after console_ and is destroyed before it at
  // the end of a test.
  std::unique_ptr<RaterPass> pass_;
  Chained chained_;
};

TEST_F(RaterPassTest, StoredQuoteChainsToName3WithPolicyAndMultiplierFiles) {
  EXPECT_EQ(RunPass(), platform::kExitNormal);
  ASSERT_TRUE(chained_.called);
  // The DOS path has the drive and the name but no directory; the directory C:\ZQ appears only in
  // the host path below.
  EXPECT_EQ(chained_.program, "C:QUOTE.EXE");
  EXPECT_EQ(chained_.host, Host("C:\\ZQ\\QUOTE.EXE"));
  const RaterSharedBlock& b = chained_.block;
  EXPECT_EQ(b.revisionId, "GL0194");
  // File names are blank-padded to 12 characters in the block: QUOTE.EXE has 9 and gets three
  // blanks. The chain target above is the same name without them.
  EXPECT_EQ(b.RevisionFileName(3), "QUOTE.EXE   ");
  EXPECT_EQ(b.rateTableFileName, "ZQRATE.DAT  ");
  EXPECT_EQ(b.classGroupFileName, "ZQCLSGRP.DAT");
  // The two values differ in meaning: lossCostRevision says that the revision is marked for loss
  // costs, lossCostFlag that the multipliers were found as well. After a loss-cost message the
  // first stays 1 and the second is 0.
  EXPECT_EQ(b.lossCostFlag, 1);
  EXPECT_EQ(b.lossCostRevision, 1);
  EXPECT_EQ(b.multiplierIndexRecord, 6);
  EXPECT_EQ(b.multiplierFileName, "NY010194.LO1");
  // 7 is General Liability, and the same number picks its row, entries[7], in the region file's
  // product table.
  EXPECT_EQ(b.parameterIntegers[3], 7);
  EXPECT_EQ(b.drivePrefixes[1], "D:");
  EXPECT_EQ(b.policyFileName, "D:G01.001");
  EXPECT_EQ(b.regionFileName, "D:RGN.001");
  EXPECT_EQ(b.transactionCode, 5);
  EXPECT_EQ(b.titleCursorRow, 6);
  // Mode 1 with transaction 5.
  EXPECT_EQ(b.handOver1(), 0);
  EXPECT_EQ(b.handOver3(), 0);
  EXPECT_EQ(b.handOver4(), 0);
  ASSERT_EQ(chained_.files.size(), 2u);
  EXPECT_EQ(chained_.files[0].number, 2);
  EXPECT_EQ(chained_.files[0].recordLength, 640u);
  EXPECT_EQ(std::filesystem::path(chained_.files[0].name), Host("D:\\G01.001"));
  EXPECT_EQ(chained_.files[1].number, 4);
  EXPECT_EQ(chained_.files[1].recordLength, 384u);
  EXPECT_EQ(std::filesystem::path(chained_.files[1].name), Host("C:\\ZQ\\LOSSCOST\\NY010194.LO1"));
  // The start-up screen: the title box and "Please Standby".
  const std::vector<std::string> rows = ScreenRows();
  EXPECT_NE(rows[1].find("General Liability"), std::string::npos);
  EXPECT_EQ(rows[4], "Please Standby");
}

TEST_F(RaterPassTest, NoStoredPolicyEmptiesThePolicyFileAndChainsToName2) {
  fixtures::RegionFileContents region = NewYorkRegion();
  // Row 7 is the General Liability row; clearing this value alone turns the stored quote into a
  // new one and sends the pass to name 2 instead of name 3.
  region.products.entries[7].storedPolicy = 0;
  region.header.transactionCode = "3";
  WriteRegion(region);
  formats::RevisionRecord liability = fixtures::SampleLiabilityRevision();
  // Name 3 stays QUOTE.EXE, so the program in the chain shows which of the two names was chosen.
  liability.SetFileName(2, "NEWQUOTE.EXE");
  WriteRevisions(fixtures::SampleSystemRevision(), liability);
  // One record of filler, so that an emptied file can be told from one that was empty before.
  fixtures::WriteRecords(Host("D:\\G01.001"), {std::vector<std::uint8_t>(640, 'x')});
  // Without a stored policy there is nothing to refresh, and the region file must come out byte
  // for byte the same; a refresh does change it.
  const std::vector<std::uint8_t> regionBefore = Bytes(Host("D:\\RGN.001"));

  EXPECT_EQ(RunPass(), platform::kExitNormal);
  ASSERT_TRUE(chained_.called);
  EXPECT_EQ(chained_.program, "C:NEWQUOTE.EXE");
  EXPECT_EQ(chained_.block.handOver1(), 1);
  EXPECT_EQ(chained_.block.handOver3(), -1);
  EXPECT_EQ(chained_.block.handOver4(), 0);
  EXPECT_EQ(chained_.block.classRefreshDone(), 1);
  // Without a stored header the limit tables are the program data's preset.
  for (int g = 0; g < 3; ++g) {
    const std::int16_t table = g == 1 ? 4 : 1;
    EXPECT_EQ(chained_.block.policy.header.groups[g].twinInts[8],
              (std::array<std::int16_t, 2>{table, table}))
        << g;
  }
  EXPECT_EQ(std::filesystem::file_size(Host("D:\\G01.001")), 0u);
  EXPECT_EQ(Bytes(Host("D:\\RGN.001")), regionBefore);
  ASSERT_FALSE(chained_.files.empty());
  EXPECT_EQ(chained_.files[0].number, 2);
}

// These misses are not errors of the pass. It shows the message, waits for Return, clears
// lossCostFlag and goes on to its chain with the policy file alone.
TEST_F(RaterPassTest, EachLossCostMessageClearsTheFlagAndHandsNoMultiplierFile) {
  const std::filesystem::path index = Host("C:\\ZQ\\LOSSCOST\\LOSREV");
  const std::filesystem::path multipliers = Host("C:\\ZQ\\LOSSCOST\\NY010194.LO1");
  const std::vector<std::uint8_t> indexBytes = Bytes(index);
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string_view message;
  };
  // Row 0 of the product table holds the number of the multiplier index record. The sample's only
  // entry is record 6, so 3 falls below it, 7 past it, and 0 names no record.
  const auto regionWithIndex = [&](std::int16_t record) {
    fixtures::RegionFileContents region = NewYorkRegion();
    region.products.entries[0].element5 = record;
    WriteRegion(region);
  };
  // Makes header and sort table anew from the changed entry, so that they agree with it and the
  // entry itself is what the pass turns down.
  const auto indexEntry = [&](formats::MultiplierIndexEntry entry) {
    const fixtures::SortedIndex sorted = fixtures::SortedMultiplierIndex({entry});
    fixtures::WriteMultiplierIndex(index, sorted.header, sorted.table, {entry});
  };
  const Case cases[] = {
      {"index record 0", [&] { regionWithIndex(0); }, kRevisionNotFound},
      {"index missing", [&] { std::filesystem::remove(index); }, kRevisionFileNotFound},
      {"index empty", [&] { fixtures::WriteRecords(index, {}); }, kRevisionFileNotFound},
      {"below the first entry", [&] { regionWithIndex(3); }, kRevisionNotFound},
      {"past the end", [&] { regionWithIndex(7); }, kRevisionNotFound},
      {"blanked entry",
       [&] {
         formats::MultiplierIndexEntry entry = fixtures::SampleMultiplierIndexEntry();
         // A blank state code marks a free entry, which counts as no revision even though the
         // record can be read.
         entry.stateCode = "  ";
         indexEntry(entry);
       },
       kRevisionNotFound},
      {"multiplier file missing", [&] { std::filesystem::remove(multipliers); },
       kMultiplierFileNotFound},
      {"multiplier file empty", [&] { fixtures::WriteRecords(multipliers, {}); },
       kMultiplierFileNotFound},
      {"bad name in the index",
       [&] {
         formats::MultiplierIndexEntry entry = fixtures::SampleMultiplierIndexEntry();
         // Seen from C:\ZQ\LOSSCOST this path leads to C:\ZQ\ZQWORK, which exists. The message can
         // therefore come only from the check of the name, not from a failed open. The blanks fill
         // the name to 12 characters.
         entry.fileName = "..\\ZQWORK   ";
         indexEntry(entry);
       },
       kMultiplierFileNotFound},
      {"no General Liability",
       [&] {
         formats::MultiplierRevisionHeader header = fixtures::SampleMultiplierHeader();
         // Slot 7 is General Liability again; a first record of 0 means that the file has no
         // multipliers for it, though the file itself is in order.
         header.lineFirstRecordTable[7] = 0;
         fixtures::WriteMultiplierRevisionFile(multipliers, header, fixtures::SampleTerritories());
       },
       kNoGeneralLiability},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNewYorkSample(dir_.path());
    c.damage();
    // Taken after the damage, so that in the two cases with a removed file the value is false and
    // must still be false after the pass.
    const bool indexThere = std::filesystem::exists(index);
    const bool multipliersThere = std::filesystem::exists(multipliers);
    // The one Return answers the loss-cost message; the pass then needs no more keys up to its
    // chain.
    EXPECT_EQ(RunPass("\n"), platform::kExitNormal);
    ASSERT_TRUE(chained_.called);
    EXPECT_EQ(chained_.block.lossCostFlag, 0);
    EXPECT_EQ(chained_.block.lossCostRevision, 1);
    ASSERT_EQ(chained_.files.size(), 1u);
    EXPECT_EQ(chained_.files[0].number, 2);
    const std::vector<std::string> rows = ScreenRows();
    EXPECT_EQ(rows[5], c.message);
    EXPECT_EQ(rows[7], "PRESS RETURN TO CONTINUE");
    EXPECT_NE(rows[1].find("General Liability"), std::string::npos);
    // The check creates nothing.
    EXPECT_EQ(std::filesystem::exists(index), indexThere);
    EXPECT_EQ(std::filesystem::exists(multipliers), multipliersThere);
  }
  (void)indexBytes;
}

// Both ways to leave the message end the pass in step 2170, but with different statuses: Ctrl-C
// goes through the error handler, while a script without keys has a status of its own. The check
// comes before the refresh, so the policy and the region file must be unchanged.
TEST_F(RaterPassTest, CtrlCOrNoKeyAtALossCostMessageEndsThePassAndSaysSo) {
  std::filesystem::remove(Host("C:\\ZQ\\LOSSCOST\\LOSREV"));
  const std::vector<std::uint8_t> policy = Bytes(Host("D:\\G01.001"));
  const std::vector<std::uint8_t> region = Bytes(Host("D:\\RGN.001"));
  EXPECT_EQ(RunPass("{CTRL-C}"), platform::kExitErrorHandler);
  EXPECT_FALSE(chained_.called);
  EXPECT_EQ(pass_->errorDetail(), "ended by Ctrl-C in step 2170");
  EXPECT_EQ(RunPass(""), platform::kExitScriptRanOut);
  EXPECT_EQ(pass_->errorDetail(), "the keys ran out in step 2170");
  EXPECT_EQ(Bytes(Host("D:\\G01.001")), policy);
  EXPECT_EQ(Bytes(Host("D:\\RGN.001")), region);
}

TEST_F(RaterPassTest, RevisionWithoutLossCostsTouchesNoMultiplierFile) {
  formats::RevisionRecord liability = fixtures::SampleLiabilityRevision();
  // Without ".OC" in name 5, LossCostMarked is false and the multiplier check has nothing to look
  // for.
  liability.SetFileName(5, "NYGLLIM.DAT");
  WriteRevisions(fixtures::SampleSystemRevision(), liability);
  // Name 5 is also the first limit list: it must be there.
  std::filesystem::copy_file(
      Host("C:\\ZQ\\" +
           platform::TrimRight(fixtures::SampleTableNames().limitList0, platform::kBlanksAndZeros)),
      Host("C:\\ZQ\\NYGLLIM.DAT"));
  // With the whole directory gone, a lookup would end in a message. RunPass() supplies no key for
  // one, so the normal exit below shows that the pass did not look.
  std::filesystem::remove_all(Host("C:\\ZQ\\LOSSCOST"));
  EXPECT_EQ(RunPass(), platform::kExitNormal);
  ASSERT_TRUE(chained_.called);
  EXPECT_EQ(chained_.block.lossCostFlag, 0);
  EXPECT_EQ(chained_.block.lossCostRevision, 0);
  EXPECT_EQ(chained_.files.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\ZQ\\LOSSCOST")));
}

// The steps rise in reading order, 150, 230 and 400, so each number also shows that the files
// before it were read. A failed read must not create the file it missed.
TEST_F(RaterPassTest, MissingSettingsFilesAreError53AtTheirSteps) {
  struct Case {
    const char* file;
    int step;
  };
  const Case cases[] = {{"C:\\ZQ\\ZQWORK", 150}, {"C:\\ZQ\\OFFICE.ENV", 230}, {"C:\\ZQ\\ZQP", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    BuildNewYorkSample(dir_.path());
    std::filesystem::remove(Host(c.file));
    EXPECT_EQ(RunPass("\n"), platform::kExitErrorHandler);
    ExpectError(dos_error::kFileNotFound, c.step);
    EXPECT_FALSE(std::filesystem::exists(Host(c.file)));
  }
  // An empty ZQWORK is no settings either.
  BuildNewYorkSample(dir_.path());
  fixtures::WriteRecords(Host("C:\\ZQ\\ZQWORK"), {});
  EXPECT_EQ(RunPass("\n"), platform::kExitErrorHandler);
  ExpectError(dos_error::kFileNotFound, 150);
}

TEST_F(RaterPassTest, BadRegionFileStopsThePassBeforeThePolicyIsTouched) {
  // Filler, not a policy: the pass has to stop at step 600, before it opens this file to decode or
  // replace it.
  const std::vector<std::uint8_t> policy(640, 'p');
  struct Case {
    const char* what;
    std::function<void()> damage;
    int code;
  };
  // Unlike ZQWORK, where an empty file counts as missing, the region file keeps the two apart:
  // missing is file not found, empty is input past end.
  const Case cases[] = {
      {"missing", [&] { std::filesystem::remove(Host("D:\\RGN.001")); }, dos_error::kFileNotFound},
      {"empty", [&] { fixtures::WriteRecords(Host("D:\\RGN.001"), {}); }, dos_error::kInputPastEnd},
      {"no product table",
       [&] {
         fixtures::RegionFileContents region = NewYorkRegion();
         // With another record code the product table is no longer recognised, and the pass meets
         // the end of the file without having found it.
         region.products.recordCode = 17000;
         WriteRegion(region);
       },
       dos_error::kInputPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNewYorkSample(dir_.path());
    fixtures::WriteRecords(Host("D:\\G01.001"), {policy});
    c.damage();
    EXPECT_EQ(RunPass("\n"), platform::kExitErrorHandler);
    ExpectError(c.code, 600);
    EXPECT_EQ(Bytes(Host("D:\\G01.001")), policy);
  }
}

// Sorted because a directory iterator gives no fixed order. Comparing two such lists shows whether
// a pass left a temporary or kept file behind.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The sample policy refreshed by one clean pass: a failing disk at any
// write, sync, rename or close the pass makes leaves the policy and the
// region file both as they were (the pass then fails through its handler)
// or both refreshed (the pass then succeeds), never one of each; a retry
// then gives what one clean pass gives.
TEST_F(RaterPassTest, AFailingDiskNeverLeavesThePolicyAndTheRegionFileApart) {
  const std::filesystem::path policy = Host("D:\\G01.001");
  const std::filesystem::path region = Host("D:\\RGN.001");
  const std::vector<std::uint8_t> policyBefore = Bytes(policy);
  const std::vector<std::uint8_t> regionBefore = Bytes(region);
  const std::vector<std::string> entries = Entries(policy.parent_path());
  // This undisturbed run supplies the bytes that every later success is measured against.
  ASSERT_EQ(RunPass(), platform::kExitNormal);
  const std::vector<std::uint8_t> policyAfter = Bytes(policy);
  const std::vector<std::uint8_t> regionAfter = Bytes(region);
  // If the refresh left either file as it was, the before and after checks below could not tell a
  // finished pass from a failed one.
  ASSERT_NE(policyAfter, policyBefore);
  ASSERT_NE(regionAfter, regionBefore);

  int status = 0;
  // The three functions rebuild the sample, run the pass and judge the outcome for a fault. The
  // status goes through a variable because the run and the judgement are separate calls.
  platform::SweepFileFaults(
      [&] { BuildNewYorkSample(dir_.path()); }, [&](bool) { status = RunPass("\n"); },
      [&](const platform::FileFault&) {
        // A fault need not stop the pass. When it still reports success, both files must be the
        // refreshed ones, and the chain must have been made.
        if (status == platform::kExitNormal) {
          EXPECT_TRUE(chained_.called);
          EXPECT_EQ(Bytes(policy), policyAfter);
          EXPECT_EQ(Bytes(region), regionAfter);
          return;
        }
        EXPECT_EQ(status, platform::kExitErrorHandler);
        EXPECT_FALSE(chained_.called);
        EXPECT_EQ(Bytes(policy), policyBefore);
        EXPECT_EQ(Bytes(region), regionBefore);
        const std::vector<std::string> rows = ScreenRows();
        // Looks for the error text alone and not through ExpectError, because code and step depend
        // on where the fault struck.
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
          return row.find("QVT Error code") != std::string::npos;
        }));
        // A failed pass must also clear away its temporary and kept files, or the next pass would
        // take them for an interrupted one.
        EXPECT_EQ(Entries(policy.parent_path()), entries);
        // The obvious retry refreshes once.
        EXPECT_EQ(RunPass(), platform::kExitNormal);
        EXPECT_EQ(Bytes(policy), policyAfter);
        EXPECT_EQ(Bytes(region), regionAfter);
      });
}

// The process stopped between the two renames: the policy refreshed, the
// region file not, the earlier policy and the new region file beside them.
// The next pass puts the earlier policy back and refreshes once.
TEST_F(RaterPassTest, APassStoppedBetweenItsRenamesIsSettledByTheNext) {
  const std::filesystem::path policy = Host("D:\\G01.001");
  const std::filesystem::path region = Host("D:\\RGN.001");
  const std::vector<std::uint8_t> policyBefore = Bytes(policy);
  const std::vector<std::uint8_t> regionBefore = Bytes(region);
  const std::vector<std::string> entries = Entries(policy.parent_path());
  ASSERT_EQ(RunPass(), platform::kExitNormal);
  const std::vector<std::uint8_t> policyAfter = Bytes(policy);
  const std::vector<std::uint8_t> regionAfter = Bytes(region);

  // What a pass gives the sample (a successful one leaves other files of the
  // installation changed too): the rest as it was, the two files stopped
  // between the renames.
  BuildNewYorkSample(dir_.path());
  platform::ReplaceFile(policy, policyAfter);
  // The kept copy of the earlier policy is what lets the next pass go back. Starting from the
  // refreshed policy would apply the refresh a second time.
  platform::ReplaceFile(platform::KeptPathFor(policy), policyBefore);
  platform::ReplaceFile(region, regionBefore);
  // Written last: replacing the region file above goes through this name.
  platform::ReplaceFile(platform::ReplacementFile::TempPathFor(region), regionAfter);
  EXPECT_EQ(RunPass(), platform::kExitNormal);
  EXPECT_EQ(Bytes(policy), policyAfter);
  EXPECT_EQ(Bytes(region), regionAfter);
  // Both extra files, the kept policy and the new region file, must be gone once the state is
  // settled.
  EXPECT_EQ(Entries(policy.parent_path()), entries);
}

TEST_F(RaterPassTest, RevisionListRecordThatIsNotOursIsError63) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    // The liability record is checked in step 820, which most cases fail; the system record has
    // its own step, 872, given in the last case.
    int step = 820;
  };
  const Case cases[] = {
      {"past the end",
       [&] {
         // The list holds records 1 to 3, so 4 is the first number past its end.
         fixtures::RegionFileContents region = NewYorkRegion();
         region.products.entries[7].revisionRecord = 4;
         WriteRegion(region);
       }},
      {"the header",
       [&] {
         fixtures::RegionFileContents region = NewYorkRegion();
         // Record 1 exists but is the list's header, so a check against the file length alone
         // would let it through.
         region.products.entries[7].revisionRecord = 1;
         WriteRegion(region);
       }},
      {"free slot",
       [&] {
         formats::RevisionRecord liability = fixtures::SampleLiabilityRevision();
         liability.stateCode = "  ";
         WriteRevisions(fixtures::SampleSystemRevision(), liability);
       }},
      {"another line",
       [&] {
         formats::RevisionRecord liability = fixtures::SampleLiabilityRevision();
         liability.programCode = 8;
         WriteRevisions(fixtures::SampleSystemRevision(), liability);
       }},
      {"system record past the end",
       [&] {
         fixtures::RegionFileContents region = NewYorkRegion();
         region.products.entries[0].revisionRecord = 9;
         WriteRegion(region);
       },
       872},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNewYorkSample(dir_.path());
    c.damage();
    EXPECT_EQ(RunPass("\n"), platform::kExitErrorHandler);
    // The id comes from the liability record, which is read first: a failure at 820 leaves it
    // empty, a failure at 872 finds it already set.
    EXPECT_EQ(pass_->block().revisionId, c.step == 820 ? "" : "GL0194");
    ExpectError(dos_error::kBadRecordNumber, c.step);
  }
}

TEST_F(RaterPassTest, NamesFromDataArePlainDosNamesBeforeUse) {
  // A chain target with a path in it.
  formats::RevisionRecord liability = fixtures::SampleLiabilityRevision();
  // A name with a path is refused as a bad file name before it is looked up; the missing target
  // further down gives file not found instead.
  liability.SetFileName(3, "..\\QUOTE.EXE");
  WriteRevisions(fixtures::SampleSystemRevision(), liability);
  EXPECT_EQ(RunPass("\n"), platform::kExitErrorHandler);
  ExpectError(dos_error::kBadFileName, 0);

  // A policy id that would leave the policy drive's directory.
  BuildNewYorkSample(dir_.path());
  fixtures::RegionFileContents region = NewYorkRegion();
  // The policy id goes into the policy file's name, so a backslash in it could point to another
  // directory. The pass stops before that name is used, and the stored policy keeps the sample's
  // bytes.
  region.header.policyId = "\\.";
  WriteRegion(region);
  EXPECT_EQ(RunPass("\n"), platform::kExitErrorHandler);
  ExpectError(dos_error::kBadFileName, 22650);
  EXPECT_EQ(Bytes(Host("D:\\G01.001")), fixtures::SamplePolicyBytes());

  // A chain target that is not there: step 0.
  BuildNewYorkSample(dir_.path());
  std::filesystem::remove(Host("C:\\ZQ\\QUOTE.EXE"));
  EXPECT_EQ(RunPass("\n"), platform::kExitErrorHandler);
  ExpectError(dos_error::kFileNotFound, 0);
}

TEST_F(RaterPassTest, APolicyWithoutLimitTablesIsReRatedWithItsLimitFactorsKept) {
  formats::PolicyWorkFile policy =
      formats::DecodePolicyWorkFile(fixtures::SamplePolicyBytes(), true);
  // Table number 0 in both halves means that the group has no limit table.
  for (auto& group : policy.header.groups) group.twinInts[8] = {0, 0};
  // Binary fractions, so they survive encoding and decoding exactly and can be compared with ==.
  // With no table to look them up in, the pass must carry these three through instead of replacing
  // them.
  policy.header.groups[0].reals = {1.25f, 1.5f, 1.75f};
  platform::ReplaceFile(Host("D:\\G01.001"), formats::EncodePolicyWorkFile(policy, true));
  EXPECT_EQ(RunPass(), platform::kExitNormal) << pass_->errorDetail();
  ASSERT_TRUE(chained_.called);
  const formats::PolicyHeaderRecord& header = chained_.block.policy.header;
  EXPECT_EQ(header.groups[0].reals, (std::array<float, 3>{1.25f, 1.5f, 1.75f}));
  EXPECT_EQ(header.groups[0].twinInts[8], (std::array<std::int16_t, 2>{0, 0}));
}

TEST_F(RaterPassTest, AnErrorInTheRefreshShowsTheNumberOfItsStep) {
  const std::filesystem::path policyPath = Host("D:\\G01.001");
  const std::filesystem::path regionPath = Host("D:\\RGN.001");
  // Records count from 1 and are 640 bytes long: record 8 at offset 2 is byte 7 * 640 + 2 = 4482.
  const auto damageRecord = [&](std::size_t record, std::size_t offset, std::int16_t value) {
    std::vector<std::uint8_t> bytes = fixtures::SamplePolicyBytes();
    formats::EncodeInt16(bytes.data() + (record - 1) * 640 + offset, value);
    platform::ReplaceFile(policyPath, bytes);
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
    int code;
    int step;
  };
  // Each case fails in a different part of the refresh, the last one only when the results are
  // written. The step shown has to be that of the part and not of the refresh as a whole.
  const Case cases[] = {
      {"record 1 is no header", [&] { damageRecord(1, 0, 7101); }, dos_error::kIllegalFunctionCall,
       25200},
      {"a line number past the line table", [&] { damageRecord(8, 2, 255); },
       dos_error::kSubscriptOutOfRange, 25350},
      {"no classification file",
       [&] {
         std::filesystem::remove(
             Host("C:\\ZQ\\" + std::string(fixtures::kSampleClassificationFileName)));
       },
       dos_error::kFileNotFound, 19000},
      // The region file is written in the finish.
      {"a read-only region file",
       [&] {
         std::filesystem::permissions(regionPath,
                                      std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_write |
                                          std::filesystem::perms::others_write,
                                      std::filesystem::perm_options::remove);
       },
       dos_error::kPathFileAccessError, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNewYorkSample(dir_.path());
    c.damage();
    // Read after the damage, since two of the cases alter the policy itself; what must not change
    // is the file the pass was given.
    const std::vector<std::uint8_t> policy = Bytes(policyPath);
    EXPECT_EQ(RunPass("\n"), platform::kExitErrorHandler);
    ExpectError(c.code, c.step);
    EXPECT_EQ(pass_->step(), c.step);
    EXPECT_EQ(Bytes(policyPath), policy);
    // Gives back the write permission that the last case takes away, so that the file can be
    // rewritten and removed as usual.
    std::filesystem::permissions(regionPath, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
}

TEST_F(RaterPassTest, InstallationType1ReadsTheIdFileAndAlternativeNames) {
  // The alternative-names switch of the product row: names 2 and 3.
  fixtures::RegionFileContents region = NewYorkRegion();
  // 1 selects the alternative names: ZQRATE2.DAT in place of ZQRATE.DAT and ZQCLSGR2.DAT in place
  // of ZQCLSGRP.DAT.
  region.products.entries[7].nameChoice = 1;
  WriteRegion(region);
  // The tables under the alternative names must be there to be read.
  std::filesystem::copy_file(Host("C:\\ZQ\\ZQRATE.DAT"), Host("C:\\ZQ\\ZQRATE2.DAT"));
  std::filesystem::copy_file(Host("C:\\ZQ\\ZQCLSGRP.DAT"), Host("C:\\ZQ\\ZQCLSGR2.DAT"));
  EXPECT_EQ(RunPass(), platform::kExitNormal);
  EXPECT_EQ(chained_.block.rateTableFileName, "ZQRATE2.DAT ");
  EXPECT_EQ(chained_.block.classGroupFileName, "ZQCLSGR2.DAT");

  // Installation type 1: the ID file, names from ID record 1, never the
  // alternative names; ZQREV is not needed.
  formats::SystemWorkRecord work = fixtures::SampleWorkRecord();
  // The sample is not rebuilt before this second run, so the switch set above is still in play and
  // has to be ignored for this type.
  work.settings[0] = 1;
  fixtures::WriteWorkFile(Host("C:\\ZQ\\ZQWORK"), work);
  // Its absence proves the point: a pass that still read the revision list would end in an error
  // here.
  std::filesystem::remove(Host("C:\\ZQ\\ZQREV"));
  EXPECT_EQ(RunPass(), platform::kExitNormal);
  ASSERT_TRUE(chained_.called);
  EXPECT_EQ(chained_.block.revisionId, "GL0194");
  EXPECT_EQ(chained_.block.rateTableFileName, "ZQRATE.DAT  ");
  EXPECT_EQ(chained_.block.classGroupFileName, "ZQCLSGRP.DAT");
}

TEST_F(RaterPassTest, ParameterLoaderForcesGeneralLiability) {
  formats::ParameterFile zqp = fixtures::SampleParameterFile();
  // Another line's number, which the loader must overwrite with 7; integer 5 below is the
  // hand-over mode and is taken as it stands.
  zqp.SetInteger(3, 9);
  zqp.SetInteger(5, 4);
  fixtures::WriteParameterFile(Host("C:\\ZQ\\ZQP"), zqp);
  EXPECT_EQ(RunPass(), platform::kExitNormal);
  EXPECT_EQ(chained_.block.parameterIntegers[3], 7);
  EXPECT_EQ(pass_->handOverMode(), 4);
  // The stored quote gives 0 here under mode 1, so the 1 comes from mode 4, which also sets
  // handOver2.
  EXPECT_EQ(chained_.block.handOver1(), 1);
  EXPECT_EQ(chained_.block.handOver2(), 1);
  // Settings 10 to 20 come from the company profile.
  EXPECT_EQ(chained_.block.settings[13], 1);
  EXPECT_EQ(chained_.block.profileNames[0], "EMPIRE   ");
}

TEST_F(RaterPassTest, ChainedToThePassKeepsWhatItDoesNotSet) {
  // Two values that this pass leaves alone and one, revisionId, that it sets: the first two must
  // come through the chain, the third must be replaced.
  RaterSharedBlock received;
  received.passRegisters[100] = 55;
  received.handOver2() = 9;
  received.revisionId = "OLD   ";
  const std::vector<std::uint8_t> bytes = received.Encode();
  // The block travels in an anonymous memory file whose descriptor number is put in the
  // environment. After the write the file offset stands at the end, so the receiver cannot count
  // on finding it at the start.
  const int fd = ::memfd_create("test-block", 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  platform::SetEnvironment(platform::kSharedBlockVariable, std::to_string(fd));
  EXPECT_EQ(RunPass("", /*receive=*/true), platform::kExitNormal);
  ASSERT_TRUE(chained_.called);
  EXPECT_EQ(chained_.block.passRegisters[100], 55);
  EXPECT_EQ(chained_.block.handOver2(), 9);
  EXPECT_EQ(chained_.block.revisionId, "GL0194");
  // The variable must be gone after the block is taken, or a later start could pick up a stale
  // descriptor number.
  EXPECT_FALSE(platform::FindEnvironment(platform::kSharedBlockVariable).has_value());

  // A block of another layout is refused before anything is read.
  const int bad = ::memfd_create("test-block", 0);
  // Six bytes that do not form a block of this layout. The pass fails at step 0, before its first
  // numbered step.
  ASSERT_EQ(::write(bad, "\x07\x00\x00\x00\x00\x00", 6), 6);
  platform::SetEnvironment(platform::kSharedBlockVariable, std::to_string(bad));
  EXPECT_EQ(RunPass("\n", /*receive=*/true), platform::kExitErrorHandler);
  ExpectError(dos_error::kIllegalFunctionCall, 0);
}

// A build whose sequence ends after the settings files: the pass runs
// those steps only, in their order, and neither reads on nor chains.
constexpr std::array kSettingsStepsOnly = {MainStep::kHideKeyLine, MainStep::kWorkDrive,
                                           MainStep::kWorkFile, MainStep::kCompanyProfile};
// A constant with static lifetime, because RaterPass keeps a reference to its settings and does
// not copy them. Only the list of steps differs from the build it starts from.
constexpr BuildSettings kSettingsOnlyBuild = [] {
  BuildSettings s = kGlra9Settings;
  s.forms.mainSteps = kSettingsStepsOnly;
  return s;
}();

TEST_F(RaterPassTest, TheBuildsSettingsNameTheStepsOfTheMainSequence) {
  console_ = std::make_unique<platform::Console>(
      platform::MakeScriptBackend(platform::ParseKeyScript(""), ""));
  // Built by hand because RunPass leaves the settings at their default, kGlra1Settings.
  RaterPass pass(
      *console_,
      [this](std::string_view, const std::filesystem::path&, const platform::HandOverBlock&,
             std::span<const platform::HandedOverFile>) { chained_.called = true; },
      kSettingsOnlyBuild);
  EXPECT_EQ(pass.Run(), platform::kExitNormal) << pass.errorDetail();
  // With no chain among its steps the pass just comes to the end of its list, and that is a normal
  // exit.
  EXPECT_FALSE(chained_.called);
  EXPECT_EQ(pass.block().drivePrefixes[3], "C:");
  EXPECT_FALSE(pass.block().drivePrefixes[0].empty()) << "ZQWORK was read";
  EXPECT_TRUE(pass.block().parameterStrings[0].empty()) << "ZQP is not a step of this build";
  EXPECT_TRUE(pass.block().revisionId.empty());
}

}  // namespace
}  // namespace zq::glrate
