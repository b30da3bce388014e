/*
 * Exercises MultiplierFiles on a scratch C: drive and checks the outcome twice over: through the
 * class's own reads and through the raw bytes on disk. One fixture covers the index LOSREV, with
 * 32-byte records; a second, built on it, starts each test with a fresh revision file of 384-byte
 * records. The usual path is append, sort, read back, since an append clears the sorted mark and a
 * sort rebuilds the header and its first-record numbers. The fault sweeps restore a known file,
 * run one operation while file calls fail, then compare the disk with the states that are allowed.
 */
#include "multipliers/multiplier_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/files/test_drives.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/file_fault_testing.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {
namespace {

using formats::MultiplierIndexEntry;
using formats::MultiplierRevisionHeader;
using formats::TerritoryFactorRecord;

// Sets just the state, date (month, day, year as six digits) and file name; the other fields keep
// the defaults of MultiplierIndexEntry.
MultiplierIndexEntry Entry(std::string state, std::string date, std::string name) {
  MultiplierIndexEntry e;
  e.stateCode = std::move(state);
  e.effectiveDate = std::move(date);
  e.fileName = std::move(name);
  return e;
}

// Bypasses the record codecs, so that a test can compare exact bytes, blanks against zero bytes
// included.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
  return platform::ReadWholeFile(path);
}

// LOSSCOST is made in SetUp before any operation runs, so a derived fixture that overrides SetUp
// has to call this one first. The paths here are host paths to the same files that MultiplierFiles
// reaches by DOS path.
class MultiplierFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(LossCost()); }
  std::filesystem::path LossCost() const { return drives_.C() / "LOSSCOST"; }
  std::filesystem::path Index() const { return LossCost() / "LOSREV"; }
  // Keeps the order of the records on disk, which is what the sort checks compare. Padding is
  // trimmed because the names are read back from fixed-width fields.
  std::vector<std::string> Names(const IndexListing& index) const {
    std::vector<std::string> names;
    for (const IndexedEntry& e : index.entries)
      names.push_back(platform::TrimRight(e.entry.fileName, platform::kBlanksAndZeros));
    return names;
  }

  // Declared before files_, so the scratch drive is in place when files_ is constructed and
  // outlives it. Network kind 0 matters too: with kind 3 the written files would become read-only,
  // and the tests overwrite them directly.
  common::testing::ScratchDrives drives_;
  MultiplierFiles files_{"C:", 0};
};

// The existence check comes after the whole run of calls, so it catches any one of them that
// creates the file, the sort and the blanking included.
TEST_F(MultiplierFilesTest, AMissingIndexReadsAsEmptyAndIsNeverCreatedByAReadOrCheck) {
  EXPECT_EQ(files_.ReadIndex().length, 0u);
  EXPECT_TRUE(files_.IndexIsSorted());
  EXPECT_EQ(files_.SortIndex(), IndexSortResult::kAlreadySorted);
  EXPECT_TRUE(files_.StateEntries("NY", 'O', 1).empty());
  EXPECT_TRUE(files_.IndexStates().empty());
  EXPECT_FALSE(files_.BlankIndexEntry(6, Entry("NY", "010194", "NY010194.LO1")));
  EXPECT_FALSE(std::filesystem::exists(Index()));
  EXPECT_EQ(files_.IndexPath(), "C:\\LOSSCOST\\LOSREV");
}

// Follows one index through its whole life: first append, sort, append to a sorted index,
// blanking, and the sort that drops the blanked record.
TEST_F(MultiplierFilesTest, AppendBlankSortAndRebuild) {
  files_.AddIndexEntry(Entry("NY", "070193", "NY070193.LO1"));
  // The first append: five records of zero bytes, the entry at record 6.
  std::vector<std::uint8_t> bytes = Bytes(Index());
  // Five head records and one entry make 6 * 32 = 192 bytes, of which the first 160 must be zero.
  ASSERT_EQ(bytes.size(), 6u * 32);
  for (std::size_t i = 0; i < 5 * 32; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_FALSE(files_.IndexIsSorted());

  // The entries are chosen to part a right sort from a near miss: a lower-case state code, and a
  // date, 123192, that comes first by year but last when its six digits are compared as text.
  files_.AddIndexEntry(Entry("AL", "010195", "AL010195.LO1"));
  files_.AddIndexEntry(Entry("ny", "010193", "ny010193.LO1"));
  files_.AddIndexEntry(Entry("NY", "123192", "NY123192.LA2"));
  files_.AddIndexEntry(Entry("CW", "010194", "CW010194.LO1"));
  ASSERT_EQ(files_.SortIndex(), IndexSortResult::kSorted);
  IndexListing index = files_.ReadIndex();
  EXPECT_TRUE(index.header.IsSorted());
  // Five head records plus five entries end at record 10. AL takes record 6, CW 7 and the three NY
  // entries 8 to 10, which the first-record table checks below repeat.
  EXPECT_EQ(index.header.lastRecord, 10);
  // The NY entries run 12/31/92, 01/01/93, 07/01/93, and "ny" sorts among them as if it were upper
  // case.
  EXPECT_EQ(Names(index), (std::vector<std::string>{"AL010195.LO1", "CW010194.LO1", "NY123192.LA2",
                                                    "ny010193.LO1", "NY070193.LO1"}));
  EXPECT_EQ(index.table.FirstRecordOf("AL"), 6);
  EXPECT_EQ(index.table.FirstRecordOf("CW"), 7);
  EXPECT_EQ(index.table.FirstRecordOf("NY"), 8);
  EXPECT_EQ(files_.IndexStates(), (std::vector<std::string>{"AL", "NY"}));

  // The state's entries for one user code and company, the lower-case one too.
  const std::vector<IndexedEntry> ny = files_.StateEntries("NY", 'O', 1);
  ASSERT_EQ(ny.size(), 2u);
  // Record 8, the .LA2 file, belongs to user code A and company 2, so the search for O and 1 has
  // to step over it and return 9 and 10.
  EXPECT_EQ(ny[0].recordNumber, 9);
  EXPECT_EQ(ny[1].recordNumber, 10);
  EXPECT_EQ(files_.StateEntries("NY", 'A', 2).size(), 1u);

  // An append to a sorted index clears bytes 3-8 of the header.
  files_.AddIndexEntry(Entry("AK", "010196", "AK010196.LO1"));
  bytes = Bytes(Index());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string(8, ' '));
  ASSERT_EQ(files_.SortIndex(), IndexSortResult::kSorted);

  // A blank only takes the record that still holds the revision chosen.
  index = files_.ReadIndex();
  // AK sorts ahead of AL, so entries[0], and with it `al`, is the AK entry at record 6. That is
  // why expecting AL's values at this number has to fail, and why the refusal must leave the
  // sorted mark in place.
  const IndexedEntry al = index.entries[0];
  EXPECT_EQ(platform::TrimRight(al.entry.fileName, platform::kBlanksAndZeros), "AK010196.LO1");
  EXPECT_FALSE(files_.BlankIndexEntry(al.recordNumber, Entry("AL", "010195", "AL010195.LO1")));
  EXPECT_TRUE(files_.IndexIsSorted());
  EXPECT_TRUE(files_.BlankIndexEntry(al.recordNumber, al.entry));
  EXPECT_FALSE(files_.IndexIsSorted());
  bytes = Bytes(Index());
  // Record numbers count from 1: record 6 starts at byte (6 - 1) * 32 = 160. Two bytes further on
  // begins the date, whose first digit '0' has to survive.
  EXPECT_EQ(bytes[static_cast<std::size_t>(al.recordNumber - 1) * 32], ' ');
  // The rest of the blanked record stays.
  EXPECT_EQ(bytes[static_cast<std::size_t>(al.recordNumber - 1) * 32 + 2], '0');
  ASSERT_EQ(files_.SortIndex(), IndexSortResult::kSorted);
  index = files_.ReadIndex();
  // Six entries less the blanked one leave five; AL moves up to record 6, and the table gives 0
  // for a state that has no entry.
  EXPECT_EQ(index.entries.size(), 5u);
  EXPECT_EQ(index.table.FirstRecordOf("AK"), 0);
  EXPECT_EQ(index.table.FirstRecordOf("AL"), 6);
}

// Separates two kinds of empty. An index with its five head records but no entries is kept at 160
// bytes and marked sorted, with record 5 as its last; a file of zero length is removed by the
// sort.
TEST_F(MultiplierFilesTest, DeletingTheOnlyEntryLeavesTheHeadAndAnEmptyIndexIsDeleted) {
  files_.AddIndexEntry(Entry("NY", "010194", "NY010194.LO1"));
  files_.SortIndex();
  const IndexedEntry only = files_.ReadIndex().entries.at(0);
  ASSERT_TRUE(files_.BlankIndexEntry(only.recordNumber, only.entry));
  ASSERT_EQ(files_.SortIndex(), IndexSortResult::kSorted);
  const IndexListing index = files_.ReadIndex();
  EXPECT_EQ(index.length, 5u * 32);
  EXPECT_EQ(index.header.lastRecord, 5);
  EXPECT_TRUE(index.header.IsSorted());
  EXPECT_TRUE(files_.IndexStates().empty());

  platform::ReplaceFile(Index(), std::vector<std::uint8_t>{});
  EXPECT_EQ(files_.SortIndex(), IndexSortResult::kDeleted);
  EXPECT_FALSE(std::filesystem::exists(Index()));
}

// CodeOf turns a failing sort into a code, so the error does not end the sweep and the check can
// look at the disk.
TEST_F(MultiplierFilesTest, ASortThatFailsAtAnyWriteLeavesTheOldIndexWhole) {
  files_.AddIndexEntry(Entry("NY", "070193", "NY070193.LO1"));
  files_.AddIndexEntry(Entry("AL", "010195", "AL010195.LO1"));
  const std::vector<std::uint8_t> before = Bytes(Index());
  files_.SortIndex();
  const std::vector<std::uint8_t> sorted = Bytes(Index());
  // NY before AL guarantees that the sort changes the bytes. Were both images equal, the check in
  // the sweep could not tell an old index from a new one.
  ASSERT_NE(sorted, before);
  const int swept = platform::SweepFileFaults(
      [&] { platform::ReplaceFile(Index(), before); },
      [&](bool) { platform::CodeOf([&] { files_.SortIndex(); }); },
      [&](const platform::FileFault&) {
        const std::vector<std::uint8_t> now = Bytes(Index());
        EXPECT_TRUE(now == before || now == sorted);
        // A half-written output file left beside the index would show up here as a second name.
        for (const auto& entry : std::filesystem::directory_iterator(LossCost())) {
          EXPECT_EQ(entry.path().filename().string(), "LOSREV");
        }
      });
  // With no fault swept, the checks above would not have run and the test would pass without
  // proving anything.
  EXPECT_GT(swept, 0);
}

// An entry added or blanked under a failing disk: the index is as it was,
// or holds the change under an unsorted mark, never a change the sorted
// state table does not know of.
TEST_F(MultiplierFilesTest, AnIndexChangeThatFailsAtAnyCallNeverStandsUnderASortedMark) {
  files_.AddIndexEntry(Entry("NY", "070193", "NY070193.LO1"));
  files_.AddIndexEntry(Entry("AL", "010195", "AL010195.LO1"));
  ASSERT_EQ(files_.SortIndex(), IndexSortResult::kSorted);
  const std::vector<std::uint8_t> sorted = Bytes(Index());
  const IndexedEntry first = files_.ReadIndex().entries.at(0);
  // Both changes start from the same sorted bytes. `first` is read beforehand, so the blanking has
  // a matching record to work on in each round.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"add", [&] { files_.AddIndexEntry(Entry("CA", "010196", "CA010196.LO1")); }},
      {"blank", [&] { files_.BlankIndexEntry(first.recordNumber, first.entry); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    // Set by the run step and read by the check step, which has to tell a change that went through
    // from one that stopped part way.
    int code = 0;
    const int swept =
        platform::SweepFileFaults([&] { platform::ReplaceFile(Index(), sorted); },
                                  [&](bool) { code = platform::CodeOf(c.change); },
                                  [&](const platform::FileFault&) {
                                    const std::vector<std::uint8_t> now = Bytes(Index());
                                    // Unchanged bytes are an allowed outcome. Any other content
                                    // must be without the sorted mark, because readers of a marked
                                    // index rely on a table that knows nothing of the change.
                                    if (now == sorted) return;
                                    EXPECT_FALSE(files_.ReadIndex().header.IsSorted());
                                    if (code == 0) return;
                                    // A change that failed half-way is only sorted again.
                                    ASSERT_EQ(files_.SortIndex(), IndexSortResult::kSorted);
                                  });
    EXPECT_GT(swept, 0);
  }
}

// Adds one revision file holding just its header, record 1, to the base fixture. Territory records
// start at record 2, so element i of Territories() is record i + 2 of the file.
class RevisionFileTest : public MultiplierFilesTest {
 protected:
  void SetUp() override {
    MultiplierFilesTest::SetUp();
    formats::CheckedArray<std::int16_t, 65> premiums;
    // Gives 1, 11, 21 up to 641: 65 different values, so a premium that moves to another slot
    // during a sort shows up in the comparison.
    for (int s = 0; s < 65; ++s) premiums[s] = static_cast<std::int16_t>(10 * s + 1);
    header_ = formats::NewRevisionHeader("NY", "ACME MUTUAL", "12345ABCD", 1, "01/01/95", premiums);
    // Set before the file is created, so that it is on disk and later tests can check that a sort
    // carries it over.
    header_.allowDisplayFlag = 2;
    files_.CreateRevisionFile(kName, header_);
  }
  std::filesystem::path File() const { return LossCost() / kName; }
  std::vector<TerritoryFactorRecord> Territories() const {
    const std::vector<std::uint8_t> bytes = Bytes(File());
    std::vector<TerritoryFactorRecord> records;
    // Starts at 384 to pass over the header record, and the bound leaves out an incomplete record
    // at the end.
    for (std::size_t at = 384; at + 384 <= bytes.size(); at += 384) {
      records.push_back(TerritoryFactorRecord::Decode(formats::Bytes(bytes.data() + at, 384)));
    }
    return records;
  }
  static constexpr std::string_view kName = "NY010195.LO1";
  MultiplierRevisionHeader header_;
};

// Adds the lines in the opposite order to the one the sort gives, with the General Liability
// territories reversed as well, so both the line order and the territory order have to be produced
// by the sort.
TEST_F(RevisionFileTest, TerritoriesOfGeneralLiabilityAndCommercialAutoSortedAndRebuilt) {
  EXPECT_EQ(Bytes(File()).size(), 384u);
  // A new file reads as having no territories on every line.
  for (int line = 1; line <= 10; ++line) {
    EXPECT_TRUE(files_.ListTerritories(kName, line, FleetStatus::kBoth).territories.empty());
  }
  files_.AddTerritoryRecords(kName, formats::kCommercialAutoLineCode, {"001", "002"},
                             FleetStatus::kBoth);
  files_.AddTerritoryRecords(kName, formats::kGeneralLiabilityLineCode, {"005", "003"},
                             FleetStatus::kNone);
  std::vector<TerritoryFactorRecord> t = Territories();
  // Two territories with both fleet statuses give four records, and General Liability adds two.
  // t[4] is therefore territory 005, which carries fleet code 0.
  ASSERT_EQ(t.size(), 6u);
  // Both fleet statuses: the non-fleet record first, then the fleet one.
  EXPECT_EQ(t[0].fleetCode, formats::kNonFleetCode);
  EXPECT_EQ(t[1].fleetCode, formats::kFleetCode);
  EXPECT_EQ(t[1].territory, "001");
  EXPECT_EQ(t[4].fleetCode, 0);
  EXPECT_EQ(t[4].Cell(90), 1.0f);
  EXPECT_FALSE(files_.RevisionIsSorted(kName));

  ASSERT_EQ(files_.SortRevisionRecords(kName), 0);
  EXPECT_TRUE(files_.RevisionIsSorted(kName));
  t = Territories();
  ASSERT_EQ(t.size(), 6u);
  // Sorted by line, then territory, then fleet code. Fleet is code 1 and non-fleet code 2, so each
  // pair comes out fleet first, the reverse of the order in which it was appended.
  const std::vector<std::pair<std::string, std::int16_t>> expected = {
      {"003", 0}, {"005", 0}, {"001", 1}, {"001", 2}, {"002", 1}, {"002", 2}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t[i].territory, expected[i].first) << i;
    EXPECT_EQ(t[i].fleetCode, expected[i].second) << i;
  }
  const MultiplierRevisionHeader h = *files_.ReadRevisionHeader(kName);
  // One header and six territory records end at record 7; General Liability fills records 2 and 3,
  // and Commercial Auto begins at 4.
  EXPECT_EQ(h.lastRecord, 7);
  EXPECT_EQ(h.LineFirstRecord(formats::kGeneralLiabilityLineCode), 2);
  EXPECT_EQ(h.LineFirstRecord(formats::kCommercialAutoLineCode), 4);
  // Premiums, display flag and company fields are the file's own, byte for byte.
  const auto want = header_.Encode();
  const auto got = h.Encode();
  // What a sort rebuilds, such as the sorted mark and the record numbers, lies in the first 36
  // bytes; from there on the header must equal the one the file was created with.
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 36, got.end()),
            std::vector<std::uint8_t>(want.begin() + 36, want.end()));

  EXPECT_EQ(files_.ListTerritories(kName, formats::kGeneralLiabilityLineCode, FleetStatus::kNone)
                .territories,
            (std::vector<std::string>{"003", "005"}));
  EXPECT_EQ(files_.ListTerritories(kName, formats::kCommercialAutoLineCode, FleetStatus::kNonFleet)
                .territories,
            (std::vector<std::string>{"001", "002"}));
  const auto loaded = files_.LoadTerritoryFactors(kName, formats::kCommercialAutoLineCode,
                                                  FleetStatus::kNonFleet, "002");
  ASSERT_TRUE(loaded.has_value());
  // Territory 002 fills records 6 (fleet) and 7 (non-fleet), so asking for non-fleet must pass
  // over the first match on territory alone.
  EXPECT_EQ(loaded->recordNumber, 7);
  EXPECT_EQ(loaded->record.fleetCode, formats::kNonFleetCode);
  EXPECT_FALSE(files_.LoadTerritoryFactors(kName, formats::kGeneralLiabilityLineCode,
                                           FleetStatus::kNone, "004"));
  // The sorter's file beside it is gone.
  for (const auto& entry : std::filesystem::directory_iterator(LossCost())) {
    EXPECT_EQ(entry.path().filename().string(), std::string(kName));
  }
}

TEST_F(RevisionFileTest, ADeletedTerritoryIsDroppedAndNewLineDatesReachTheHeader) {
  files_.AddTerritoryRecords(kName, formats::kGeneralLiabilityLineCode, {"001", "002"},
                             FleetStatus::kNone);
  ASSERT_EQ(files_.SortRevisionRecords(kName), 0);
  // A deleted record carries the state code in bytes 1-2.
  std::vector<std::uint8_t> bytes = Bytes(File());
  // Byte 384 opens record 2, which holds territory 001 after the sort. The edit leaves the file as
  // a deletion would: the state code in the record and no sorted mark in the header.
  bytes[384] = 'N';
  bytes[385] = 'Y';
  bytes[2] = bytes[3] = bytes[4] = ' ';
  platform::ReplaceFile(File(), bytes);
  std::string dates = header_.lineEffectiveDates;
  // The line dates are 8-byte slots, and offset 56 is the one that LineEffectiveDate reads for
  // General Liability, as the check further down confirms.
  dates.replace(56, 8, "01/01/95");
  ASSERT_EQ(files_.SortRevisionRecords(kName, &dates), 0);
  EXPECT_EQ(files_.ListTerritories(kName, formats::kGeneralLiabilityLineCode, FleetStatus::kNone)
                .territories,
            (std::vector<std::string>{"002"}));
  const MultiplierRevisionHeader h = *files_.ReadRevisionHeader(kName);
  // The header and territory 002 are all that remain, so the last record is 2.
  EXPECT_EQ(h.lastRecord, 2);
  EXPECT_EQ(h.LineEffectiveDate(formats::kGeneralLiabilityLineCode), "01/01/95");
  EXPECT_EQ(h.minimumPremiums, header_.minimumPremiums);
  EXPECT_EQ(h.allowDisplayFlag, 2);
}

// The territories go in as 002, 001 so that the sorted image differs from the earlier one. Each
// fault must leave one of these two images, with no sorter output beside it.
TEST_F(RevisionFileTest, ASortThatFailsAtAnyWriteLeavesTheFileAsItWas) {
  files_.AddTerritoryRecords(kName, formats::kGeneralLiabilityLineCode, {"002", "001"},
                             FleetStatus::kNone);
  const std::vector<std::uint8_t> before = Bytes(File());
  ASSERT_EQ(files_.SortRevisionRecords(kName), 0);
  const std::vector<std::uint8_t> sorted = Bytes(File());
  const int swept = platform::SweepFileFaults(
      [&] { platform::ReplaceFile(File(), before); },
      [&](bool) { platform::CodeOf([&] { files_.SortRevisionRecords(kName); }); },
      [&](const platform::FileFault&) {
        const std::vector<std::uint8_t> now = Bytes(File());
        EXPECT_TRUE(now == before || now == sorted);
        for (const auto& entry : std::filesystem::directory_iterator(LossCost())) {
          EXPECT_EQ(entry.path().filename().string(), std::string(kName));
        }
      });
  EXPECT_GT(swept, 0);
}

// Four records are appended to a sorted file, so a fault can strike between them. As soon as one
// byte differs the mark must be gone, which means it has to be cleared on disk before the first
// record is added.
TEST_F(RevisionFileTest, TerritoriesAddedUnderAFailingDiskAreNeverLeftUnderASortedMark) {
  files_.AddTerritoryRecords(kName, formats::kGeneralLiabilityLineCode, {"002", "001"},
                             FleetStatus::kNone);
  ASSERT_EQ(files_.SortRevisionRecords(kName), 0);
  const std::vector<std::uint8_t> sorted = Bytes(File());
  const int swept = platform::SweepFileFaults([&] { platform::ReplaceFile(File(), sorted); },
                                              [&](bool) {
                                                platform::CodeOf([&] {
                                                  files_.AddTerritoryRecords(
                                                      kName, formats::kCommercialAutoLineCode,
                                                      {"004", "003"}, FleetStatus::kBoth);
                                                });
                                              },
                                              [&](const platform::FileFault&) {
                                                if (Bytes(File()) == sorted) return;
                                                EXPECT_FALSE(files_.RevisionIsSorted(kName));
                                              });
  EXPECT_GT(swept, 0);
}

// A directory under the name of the sorter's output blocks the first sort, which must report a
// nonzero status and leave the input untouched. The .LO2 file, with the same state and date, still
// sorts because its output name differs.
TEST_F(RevisionFileTest, TwoRevisionsOfOneStateAndDateSortBesideTheirOwnNames) {
  // The sorter's output of the first cannot take its name; the second's is its own.
  std::filesystem::create_directory(LossCost() / "NY010195.TO1");
  files_.AddTerritoryRecords(kName, formats::kGeneralLiabilityLineCode, {"002", "001"},
                             FleetStatus::kNone);
  const std::vector<std::uint8_t> before = Bytes(File());
  EXPECT_NE(files_.SortRevisionRecords(kName), 0);
  EXPECT_EQ(Bytes(File()), before);
  files_.CreateRevisionFile("NY010195.LO2", header_);
  files_.AddTerritoryRecords("NY010195.LO2", formats::kGeneralLiabilityLineCode, {"001"},
                             FleetStatus::kNone);
  EXPECT_EQ(files_.SortRevisionRecords("NY010195.LO2"), 0);
  EXPECT_TRUE(files_.RevisionIsSorted("NY010195.LO2"));
}

// Each call has its own way of saying "empty": no header, sorted, no territories with 96 zero
// bytes of dates, and status 0 from the sort rather than an error.
TEST_F(RevisionFileTest, AMissingRevisionFileReadsAsEmptyAndIsNotCreated) {
  constexpr std::string_view kMissing = "NY070195.LO1";
  EXPECT_FALSE(files_.ReadRevisionHeader(kMissing).has_value());
  EXPECT_TRUE(files_.RevisionIsSorted(kMissing));
  const TerritoryList list = files_.ListTerritories(kMissing, 7, FleetStatus::kNone);
  EXPECT_TRUE(list.territories.empty());
  EXPECT_EQ(list.lineDates, std::string(96, '\0'));
  EXPECT_FALSE(files_.LoadTerritoryFactors(kMissing, 7, FleetStatus::kNone, "001"));
  EXPECT_EQ(files_.SortRevisionRecords(kMissing), 0);
  EXPECT_FALSE(files_.RevisionExists(kMissing));
  EXPECT_FALSE(std::filesystem::exists(LossCost() / std::string(kMissing)));
  // A name that is no plain DOS name never becomes a path.
  EXPECT_EQ(platform::CodeOf([&] { files_.ReadRevisionHeader("..\\ZQWORK"); }), 64);
}

}  // namespace
}  // namespace zq::multipliers

namespace zq::multipliers {
namespace {

// Each round starts with no file, so the allowed outcomes are absence or the complete encoded
// header. An empty directory passes the name check too; a leftover under another name does not.
// The fixture is visible here because an unnamed namespace reopened in the same source file is the
// same namespace.
TEST_F(MultiplierFilesTest, ANewRevisionFileIsWholeOrNotThereWhateverWriteFails) {
  formats::CheckedArray<std::int16_t, 65> premiums;
  const MultiplierRevisionHeader header =
      formats::NewRevisionHeader("NY", "ACME", "12345ABCD", 1, "01/01/95", premiums);
  const auto path = LossCost() / "NY010195.LO1";
  const auto whole = header.Encode();
  const int swept = platform::SweepFileFaults(
      [&] { std::filesystem::remove(path); },
      [&](bool) { platform::CodeOf([&] { files_.CreateRevisionFile("NY010195.LO1", header); }); },
      [&](const platform::FileFault&) {
        if (std::filesystem::exists(path)) {
          EXPECT_EQ(Bytes(path), std::vector<std::uint8_t>(whole.begin(), whole.end()));
        }
        for (const auto& entry : std::filesystem::directory_iterator(LossCost())) {
          EXPECT_EQ(entry.path().filename().string(), "NY010195.LO1");
        }
      });
  EXPECT_GT(swept, 0);
}

}  // namespace
}  // namespace zq::multipliers
