/*
 * Runs the revision list operations on real record files in a temporary directory, then the status
 * text and log line helpers. The list tests write a header and some entries with Write, then check
 * the record numbers, counts or bytes that come back. Expected record numbers count the header as
 * 1, so the first entry is record 2.
 */
#include "formats/revision_list.hpp"

#include <gtest/gtest.h>

#include "formats/revision_disk.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

using platform::OpenMode;
using platform::RecordFile;

// Decoding 256 blanks gives the fields not set here the blank padding of a stored record. The id
// is padded or cut to six characters, so a short one such as "A" still fills its place.
RevisionRecord Entry(std::string_view state, std::int16_t programCode, std::string_view id) {
  RevisionRecord r = RevisionRecord::Decode(std::vector<std::uint8_t>(256, ' '));
  r.stateCode = std::string(state);
  r.programCode = programCode;
  r.revisionId = std::string(id);
  r.revisionId.resize(6, ' ');
  return r;
}

RevisionRecord Free() { return Entry("  ", 0, "FREE"); }

class RevisionListTest : public ::testing::Test {
 protected:
  // Truncating first lets one test write several lists in turn without records of a longer one
  // staying behind.
  std::filesystem::path Write(const std::vector<RevisionRecord>& records) {
    RecordFile f = RecordFile::Open(path_, 256, OpenMode::kUpdate);
    f.Truncate(0);
    std::int64_t r = 1;
    for (const RevisionRecord& rec : records) f.Put(r++, rec.Encode());
    return path_;
  }
  RecordFile Open() { return RecordFile::Open(path_, 256, OpenMode::kUpdateExisting); }
  // Must stay above path_: members are initialised in the order of declaration, and path_ is made
  // from dir_.
  platform::TempDir dir_;
  std::filesystem::path path_ = dir_.path() / "ZQREV";
};

// The header's bytes pass through a RevisionRecord so that Write can take the header and the
// entries in one vector.
RevisionRecord SortedHeaderRecord() {
  RevisionListHeader h = BuildRevisionListHeader({});
  return RevisionRecord::Decode(h.Encode());
}

TEST_F(RevisionListTest, PlaceIsMatchElseLastFreeSlotElseAppend) {
  const RevisionRecord header = SortedHeaderRecord();
  // Only the header: appended as record 2.
  Write({header});
  EXPECT_EQ(FindRevisionListPlace(Open(), Entry("NY", 7, "GL0194")).record, 2);
  // Free slots at 3 and 5: the last one, never the header.
  Write({header, Entry("NY", 7, "A"), Free(), Entry("NY", 7, "B"), Free(), Entry("NY", 7, "C")});
  RevisionListPlace place = FindRevisionListPlace(Open(), Entry("NY", 7, "GL0194"));
  EXPECT_EQ(place.record, 5);
  EXPECT_FALSE(place.matched);
  // A free slot before a match: the match wins.
  Write({header, Free(), Entry("NY", 7, "GL0194")});
  place = FindRevisionListPlace(Open(), Entry("NY", 7, "GL0194"));
  EXPECT_EQ(place.record, 3);
  EXPECT_TRUE(place.matched);
  // A blank disk state matches a stored "CW"; the program code counts.
  Write({header, Entry("CW", 0, "ZQ"), Entry("NY", 8, "GL0194")});
  EXPECT_EQ(FindRevisionListPlace(Open(), Entry("  ", 0, "ZQ")).record, 2);
  // Here state and id agree, but the stored entry has program code 8, so there is no match.
  EXPECT_FALSE(FindRevisionListPlace(Open(), Entry("NY", 7, "GL0194")).matched);
}

TEST_F(RevisionListTest, WritingAnEntryMarksASortedListUnsorted) {
  Write({SortedHeaderRecord(), Entry("NY", 7, "A")});
  EXPECT_TRUE(IsRevisionListSorted(path_));
  {
    // The inner block closes this file before IsRevisionListSorted opens it again by its path.
    RecordFile f = Open();
    const RevisionRecord old = FreeRevisionListEntry(f, 2);
    EXPECT_EQ(old.stateCode, "NY");
    EXPECT_EQ(RevisionRecord::Decode(f.Get(2)).stateCode, "  ");
    WriteRevisionListEntry(f, 3, Entry("NJ", 7, "B"));
  }
  EXPECT_FALSE(IsRevisionListSorted(path_));
  const auto bytes = RecordFile::Open(path_, 256, OpenMode::kReadOnly).Get(1);
  // The mark lies in bytes 2 and 3, and an unsorted list has blanks in both.
  EXPECT_EQ(bytes[2], ' ');
  EXPECT_EQ(bytes[3], ' ');
  EXPECT_FALSE(IsRevisionListSorted(dir_.path() / "MISSING"));
}

TEST_F(RevisionListTest, EntryRulesOfTheStoredRecord) {
  // The blank state becomes CW, which exempts program code 0 from the rule that blanks slot 1, so
  // the INSTALL.EXE name stays.
  RevisionRecord disk = Entry("  ", 0, "INIT");
  disk.SetFileName(1, "PXD.EXE");
  disk.SetFileName(2, "TKELVCAB.DAT");
  RevisionRecord e = MakeRevisionListEntry(disk, nullptr);
  EXPECT_EQ(e.stateCode, "CW");
  EXPECT_EQ(e.FileName(1), "INSTALL.EXE ");
  EXPECT_EQ(e.FileName(2), "TKELVDAB.DAT");
  // Program code 0 outside countrywide: slot 1 is not stored.
  disk = Entry("NY", 0, "GL01");
  disk.SetFileName(1, "NYDATA.DAT");
  disk.SetFileName(2, "TKELVCAB.OOM");
  const std::string kept = "the stored description";
  e = MakeRevisionListEntry(disk, &kept);
  // An empty name comes back as twelve blanks, the full width of a slot.
  EXPECT_EQ(e.FileName(1), std::string(12, ' '));
  // A consolidation revision keeps its TKELVC name.
  EXPECT_EQ(e.FileName(2), "TKELVCAB.OOM");
  EXPECT_EQ(e.description, kept);
  EXPECT_EQ(ExpandedTkelvName("TKELVCXY.Z"), "TKELVDXY.Z");
  EXPECT_EQ(ExpandedTkelvName("TKELVAB"), "TKELVAB");
}

TEST_F(RevisionListTest, CountsAndHeaderOfASortedList) {
  std::vector<RevisionRecord> entries = {
      Entry("AL", 1, "A"), Entry("CW", 0, "ZQ"), Entry("NY", 1, "A"), Entry("NY", 1, "B"),
      Entry("NY", 7, "C"), Entry("R3", 2, "R"),  Entry("XX", 7, "X")};
  std::vector<RevisionRecord> file = {SortedHeaderRecord()};
  file.insert(file.end(), entries.begin(), entries.end());
  Write(file);
  int all = 0;
  int one = 0;
  CountStateRevisions(path_, "NY", all, one);
  EXPECT_EQ(all, 3);
  EXPECT_EQ(one, 2);
  CountStateRevisions(path_, "NY", all, one);  // adds to what it is given
  EXPECT_EQ(all, 6);

  const RevisionListHeader h = BuildRevisionListHeader(entries);
  EXPECT_TRUE(h.IsSorted());
  // Seven entries behind the header end at record 8.
  EXPECT_EQ(h.lastRecord, 8);
  EXPECT_EQ(h.stateIndexTable[0], 2);   // AL
  EXPECT_EQ(h.stateIndexTable[52], 3);  // CW
  // The first NY entry has index 2, which is record 4; the two NY entries after it do not move the
  // place.
  EXPECT_EQ(h.stateIndexTable[32], 4);  // NY: its first record
  EXPECT_EQ(h.stateIndexTable[55], 7);  // R3
  EXPECT_EQ(h.stateIndexTable[60], 8);  // a state not in the table
  EXPECT_EQ(h.stateIndexTable[1], 0);
}

TEST_F(RevisionListTest, InstallerListingBySelection) {
  // In record order: header 1, sZQ1 2, ZQ2 3, sGL1 4, GL2 5, GL3 6. The NJ entry shows that the
  // state is compared as well as the code.
  Write({SortedHeaderRecord(), Entry("NY", 0, "sZQ1"), Entry("NY", 0, "ZQ2"),
         Entry("NY", 7, "sGL1"), Entry("NY", 7, "GL2"), Entry("NJ", 7, "GL3")});
  RevisionListing listing;
  // Selection 0 applies neither id rule, so both NY entries of code 7 are listed, from records 4
  // and 5.
  ReadRevisionList256(path_, "NY", 7, 0, listing);
  ASSERT_EQ(listing.items.size(), 2u);
  EXPECT_EQ(listing.items[0].record, 4);
  ReadRevisionList256(path_, "NY", 7, 1, listing);  // same code: kept
  EXPECT_EQ(listing.items.size(), 2u);
  // Without this reset the changed selection would go unnoticed, because the code is still 7.
  listing.programCode = -1;
  ReadRevisionList256(path_, "NY", 7, 1, listing);
  ASSERT_EQ(listing.items.size(), 1u);
  EXPECT_EQ(listing.items[0].revisionId, "GL2   ");
  // Going from code 7 to 0 rebuilds the listing without a reset. Code 0 takes both NY ids under
  // selection 1.
  ReadRevisionList256(path_, "NY", 0, 1, listing);
  ASSERT_EQ(listing.items.size(), 2u);
  EXPECT_EQ(listing.items[0].revisionId, "ZQ1  ");
  listing.programCode = -1;
  ReadRevisionList256(path_, "NY", 7, 2, listing);
  ASSERT_EQ(listing.items.size(), 1u);
  EXPECT_EQ(listing.items[0].revisionId, "sGL1  ");
}

TEST(RevisionDiskTest, StatusAndLogLines) {
  platform::TempDir dir;
  EXPECT_FALSE(ReadStatusText(dir.path() / "STATUS").has_value());
  // The leading blanks are skipped and the comma ends the first item, so neither "more" nor the
  // second line is returned.
  platform::ReplaceTextFile(dir.path() / "STATUS", {"  SHIP0194, more", "x"});
  EXPECT_EQ(ReadStatusText(dir.path() / "STATUS").value(), "SHIP0194");
  // A number has a sign place in front and a blank behind, so two blanks follow the comma. In the
  // -2 below, the minus fills the sign place.
  EXPECT_EQ(ShipmentLine("SHIP0194", 3), "SHIP0194,  3 ");
  EXPECT_EQ(RevisionLogLine("CW", 0, "ZQ    "), "   CW,  0 , ZQ    ");
  EXPECT_EQ(RevisionLogLine("NY", -2, "GL"), "   NY, -2 , GL");
  // The first call creates the log and the second adds to it. The lines read back below come
  // without their CR LF.
  AppendLogLine(dir.path() / "ZQREVGRP", "one");
  AppendLogLine(dir.path() / "ZQREVGRP", "two");
  EXPECT_EQ(platform::ReadTextLines(dir.path() / "ZQREVGRP"),
            (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(IsPlainCode("GL0194"));
  EXPECT_FALSE(IsPlainCode("GL/1"));
  EXPECT_FALSE(IsPlainCode("A B"));
  // A carriage return inside a text would break up the log line it becomes part of.
  EXPECT_FALSE(IsPrintableText("a\rb"));
}

}  // namespace
}  // namespace zq::formats
