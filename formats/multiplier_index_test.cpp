/*
 * Exercises the multiplier index codec, sort and header rebuild on byte vectors in memory; no
 * index file is opened. Encoded records are compared with literal bytes at fixed offsets as well
 * as decoded again, so the stored layout is pinned and not just the agreement of Encode with
 * Decode. The sort and rebuild tests build entries through MakeEntry, pass them to the free
 * functions and read the result back through the first-entry table or the raw file bytes. Each
 * test builds its own objects, so the tests may run in any order.
 */
#include "formats/multiplier_index.hpp"

#include <gtest/gtest.h>

#include "formats/format_test_util.hpp"

namespace zq::formats {
namespace {

using testing::At;
using testing::ExpectDosError;
using testing::PatternRecord;
using testing::ToVector;
namespace dos_error = platform::dos_error;

TEST(MultiplierIndexTest, RoundTripsKeepEveryByte) {
  const auto bytes = PatternRecord(32);
  // Constant words and carried bytes must come back as they were read, not as the struct's
  // defaults.
  EXPECT_EQ(ToVector(MultiplierIndexHeader::Decode(bytes).Encode()), bytes);
  EXPECT_EQ(ToVector(MultiplierIndexEntry::Decode(bytes).Encode()), bytes);
  StateFirstRecordTable table;
  for (int quarter = 1; quarter <= 4; ++quarter) {
    // The second argument runs 50, 100, 150, 200: different for each quarter and still within a
    // byte.
    const auto record = PatternRecord(32, static_cast<std::uint8_t>(quarter * 50));
    table.DecodeQuarter(quarter, record);
    EXPECT_EQ(ToVector(table.EncodeQuarter(quarter)), record) << quarter;
  }
}

TEST(MultiplierIndexTest, HeaderAsTheSortWritesIt) {
  MultiplierIndexHeader h;
  h.lastRecord = 6;
  const auto b = ToVector(h.Encode());
  // Low byte first: -1 gives FF FF, 1 gives 01 00, lastRecord 6 gives 06 00, and the closing two
  // zeros are the zero field.
  const std::vector<std::uint8_t> expected = {' ', ' ', 0xFF, 0xFF, 1, 0, 6, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.begin() + 10), expected);
  EXPECT_EQ(At(b, 10, 22), std::string(22, ' '));
  EXPECT_TRUE(MultiplierIndexHeader::Decode(b).IsSorted());

  // The six blanks also cover lastRecord, which then decodes as 0x2020 = 8224, so an unsorted
  // header no longer tells where the entries end.
  h.MarkUnsorted();
  const auto u = ToVector(h.Encode());
  EXPECT_EQ(At(u, 0, 8), std::string(8, ' '));  // bytes 3-8 blanked
  EXPECT_FALSE(MultiplierIndexHeader::Decode(u).IsSorted());
  // A new index: five zero records, so unsorted.
  EXPECT_FALSE(MultiplierIndexHeader::Decode(std::vector<std::uint8_t>(32, 0)).IsSorted());
}

TEST(MultiplierIndexTest, StateTableAsReadersSeeIt) {
  StateFirstRecordTable t;
  const int ny = MultiplierStateIndex("NY");
  ASSERT_EQ(ny, 32);
  t.SetFirstRecord(ny, 300);  // beyond 255: read as a full 16-bit number
  // Alabama lies in quarter 1, which lets the damage done to quarter 3 below be shown to stay
  // there.
  t.SetFirstRecord(0, 6);
  EXPECT_EQ(t.FirstRecordOf("NY"), 300);
  EXPECT_EQ(t.FirstRecordOf("AL"), 6);
  // A code outside the state table answers 0, the same as a state without entries, and raises no
  // error.
  EXPECT_EQ(t.FirstRecordOf("XX"), 0);
  // NY lies at table bytes 64-65: quarter 3 (record 4), bytes 4-5 of its table.
  const auto quarter3 = ToVector(t.EncodeQuarter(3));
  EXPECT_EQ(At(quarter3, 0, 2), "  ");
  // The table bytes start behind the two marker bytes, hence 2 + 4. 300 is 0x012C, so 44 is stored
  // first and 1 after it.
  EXPECT_EQ(quarter3[2 + 4], 300 & 0xFF);
  EXPECT_EQ(quarter3[2 + 5], 300 >> 8);

  // A quarter without its two blanks is not taken.
  auto damaged = quarter3;
  damaged[0] = 0;
  t.DecodeQuarter(3, damaged);
  EXPECT_EQ(t.FirstRecordOf("NY"), 0);
  EXPECT_EQ(t.FirstRecordOf("AL"), 6);
  // Past the 108 bytes a reader takes.
  t.SetFirstRecord(54, 9);
  // Index 54 takes table bytes 108-109. They lie inside the 120 stored bytes, so the write
  // succeeds, but just behind the last index a reader takes, 53.
  EXPECT_EQ(t.FirstRecord(54), 0);
}

TEST(MultiplierIndexTest, Entry) {
  MultiplierIndexEntry e;
  e.stateCode = "NY";
  e.effectiveDate = "010194";
  e.fileName = "NY010194.LO1";
  const auto b = ToVector(e.Encode());
  // NY010194 appears twice because the stored file name repeats the state and date that precede
  // it.
  EXPECT_EQ(At(b, 0, 20), "NY010194NY010194.LO1");
  EXPECT_EQ(b[20], 0);
  EXPECT_EQ(b[21], 0);
  EXPECT_EQ(At(b, 22, 10), std::string(10, ' '));
  EXPECT_TRUE(MultiplierIndexEntry::Decode(b).IsLive());
  e.stateCode = "  ";
  EXPECT_FALSE(MultiplierIndexEntry::Decode(e.Encode()).IsLive());
  // A zero record has two NUL characters as its state code, not blanks, so IsLive must reject both
  // forms.
  EXPECT_FALSE(MultiplierIndexEntry::Decode(std::vector<std::uint8_t>(32, 0)).IsLive());
}

TEST(MultiplierIndexTest, SortKeyIsStateThenYearMonthDay) {
  const auto entry = [](std::string state, std::string date) {
    MultiplierIndexEntry e;
    e.stateCode = std::move(state);
    e.effectiveDate = std::move(date);
    return e;
  };
  // 123192 is taken apart as 12, 31, 92 and put together as 92, 12, 31, so that plain string
  // comparison gives date order.
  EXPECT_EQ(entry("NY", "123192").SortKey(), "NY921231");
  // 1992 before 1993, whatever the month.
  EXPECT_LT(entry("NY", "123192").SortKey(), entry("NY", "010193").SortKey());
  // The state comes first.
  EXPECT_LT(entry("AL", "123199").SortKey(), entry("NY", "010180").SortKey());
  // Compared upper-cased: a lower-case state sorts with its upper-case form.
  EXPECT_EQ(entry("ny", "010194").SortKey(), entry("NY", "010194").SortKey());
}

TEST(MultiplierIndexTest, RevisionFileNames) {
  EXPECT_EQ(MultiplierRevisionFileName("NY", "010194", 'O', 1), "NY010194.LO1");
  EXPECT_EQ(MultiplierRevisionFileName("CA", "070195", 'A', 6), "CA070195.LA6");
  EXPECT_TRUE(MultiplierFileBelongsTo("NY010194.LO1", 'O', 1));
  EXPECT_FALSE(MultiplierFileBelongsTo("NY010194.LO1", 'A', 1));
  EXPECT_FALSE(MultiplierFileBelongsTo("NY010194.LO1", 'O', 2));
  // Ownership goes by position, not by searching for the ending: in this shorter name O is the
  // ninth character, and the eleventh and twelfth are blanks.
  EXPECT_FALSE(MultiplierFileBelongsTo("NY0101.LO1  ", 'O', 1));
}

// The name is given apart from state and date, so a test can name a blanked entry or tell two
// entries with equal keys apart.
MultiplierIndexEntry MakeEntry(std::string state, std::string date, std::string name) {
  MultiplierIndexEntry e;
  e.stateCode = std::move(state);
  e.effectiveDate = std::move(date);
  e.fileName = std::move(name);
  return e;
}

TEST(MultiplierIndexTest, SortDropsBlankedEntriesAndKeepsEqualKeysInFileOrder) {
  const std::vector<MultiplierIndexEntry> entries = {
      MakeEntry("NY", "010193", "NY010193.LO1"), MakeEntry("  ", "070193", "NY070193.LO1"),
      MakeEntry("AL", "070194", "AL070194.LO1"), MakeEntry("ny", "123192", "ny123192.LO2"),
      MakeEntry("NY", "010193", "NY010193.LO2"), MakeEntry("XX", "010190", "XX010190.LO1")};
  // The keys are NY930101, (blanked), AL940701, NY921231, NY930101 and XX900101. The lower-case
  // entry therefore leads the NY run, the two equal keys keep their order .LO1, .LO2, and XX stays
  // although it is not in the state table.
  const std::vector<MultiplierIndexEntry> sorted = SortIndexEntries(entries);
  std::vector<std::string> names;
  for (const auto& e : sorted) names.push_back(e.fileName);
  EXPECT_EQ(names, (std::vector<std::string>{"AL070194.LO1", "ny123192.LO2", "NY010193.LO1",
                                             "NY010193.LO2", "XX010190.LO1"}));
  // The entries travel whole: their carried bytes stay.
  EXPECT_EQ(sorted[0].Encode(), entries[2].Encode());
}

TEST(MultiplierIndexTest, RebuiltHeaderAndStateTable) {
  // A lower-case code in the middle of its state's run neither splits the
  // run nor takes the state's first record.
  const std::vector<MultiplierIndexEntry> sorted = {
      MakeEntry("AL", "070194", "AL070194.LO1"), MakeEntry("NY", "123192", "NY123192.LO1"),
      MakeEntry("ny", "010193", "ny010193.LO1"), MakeEntry("NY", "070193", "NY070193.LO1"),
      MakeEntry("XX", "010190", "XX010190.LO1"), MakeEntry("WY", "010190", "WY010190.LO1")};
  // Entry i goes to record 6 + i: AL 6, NY 7-9, XX 10, WY 11. XX gets no table entry but still
  // takes up a record, so WY must not move down to 10.
  const MultiplierIndexHead head = RebuildIndexHeader(sorted);
  EXPECT_TRUE(head.header.IsSorted());
  EXPECT_EQ(head.header.lastRecord, 11);
  EXPECT_EQ(head.table.FirstRecordOf("AL"), 6);
  EXPECT_EQ(head.table.FirstRecordOf("NY"), 7);
  EXPECT_EQ(head.table.FirstRecordOf("WY"), 11);
  EXPECT_EQ(head.table.FirstRecordOf("CA"), 0);

  const std::vector<std::uint8_t> file = EncodeSortedIndex(sorted);
  ASSERT_EQ(file.size(), 11u * 32);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 8),
            (std::vector<std::uint8_t>{' ', ' ', 0xFF, 0xFF, 1, 0, 11, 0}));
  // NY (index 32) sits at table bytes 64-65: record 4, bytes 7-8.
  EXPECT_EQ(file[3 * 32 + 6], 7);
  // Record 6 starts at byte 5 * 32. Its first 12 bytes are the state, the date and the first four
  // characters of the file name.
  EXPECT_EQ(At(file, 5 * 32, 12), "AL070194AL07");

  // An index emptied by deletion: the head records alone, an all-zero table.
  const std::vector<std::uint8_t> empty = EncodeSortedIndex({});
  ASSERT_EQ(empty.size(), 5u * 32);
  // The low byte of lastRecord: 5 means that nothing follows the head records.
  EXPECT_EQ(empty[6], 5);
  for (std::size_t r = 1; r < 5; ++r) {
    EXPECT_EQ(At(empty, r * 32, 2), "  ");
    for (std::size_t b = 2; b < 32; ++b) EXPECT_EQ(empty[r * 32 + b], 0) << r << " " << b;
  }
}

TEST(MultiplierIndexTest, MoreEntriesThanRecordNumbersReachIsAnOverflow) {
  // Five head records come before the entries: 32763 + 5 = 32768 is one more than an int16 holds,
  // while 32762 + 5 = 32767 just fits.
  const std::vector<MultiplierIndexEntry> many(32763, MakeEntry("NY", "010194", "NY010194.LO1"));
  ExpectDosError(dos_error::kOverflow, [&] { RebuildIndexHeader(many); });
  const std::vector<MultiplierIndexEntry> most(32762, MakeEntry("NY", "010194", "NY010194.LO1"));
  EXPECT_EQ(RebuildIndexHeader(most).header.lastRecord, 32767);
}

// A state's position in the table decides where its first entry is stored, so inserting or
// reordering states would make existing index files read wrongly.
TEST(MultiplierIndexTest, StateTableData) {
  EXPECT_EQ(kMultiplierStateTable[8].name, "Dist of Columbia");
  EXPECT_EQ(kMultiplierStateTable[52].code, "CW");
  EXPECT_EQ(MultiplierStateIndex("WY"), 51);
  EXPECT_EQ(MultiplierStateIndex("ny"), 32);
  // The whole code must match; a leading letter is not enough.
  EXPECT_EQ(MultiplierStateIndex("N"), -1);
}

TEST(MultiplierIndexTest, DamagedInputAndBadSubscripts) {
  for (std::size_t length : testing::WrongLengths(32)) {
    const std::vector<std::uint8_t> bad(length, ' ');
    ExpectDosError(dos_error::kInputPastEnd, [&] { MultiplierIndexHeader::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { MultiplierIndexEntry::Decode(bad); });
    StateFirstRecordTable t;
    ExpectDosError(dos_error::kInputPastEnd, [&] { t.DecodeQuarter(1, bad); });
  }
  StateFirstRecordTable t;
  // The record has the right length here, so only the quarter number can cause the error.
  ExpectDosError(dos_error::kSubscriptOutOfRange,
                 [&] { t.DecodeQuarter(5, std::vector<std::uint8_t>(32, ' ')); });
  // The 120 table bytes hold indexes 0..59, so 60 is an error, unlike 54, which is stored but
  // reads as 0.
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)t.FirstRecord(60); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)t.EncodeQuarter(0); });
}

}  // namespace
}  // namespace zq::formats
