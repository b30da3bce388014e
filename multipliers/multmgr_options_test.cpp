// Create, Edit (territories, factor tables, minimum premiums), the display
// question and Delete, driven by keys on the sample installation.
#include <gtest/gtest.h>

#include "multipliers/multmgr_test_support.hpp"
#include "platform/ascii_text.hpp"
#include "platform/exit_status.hpp"
#include "platform/file_calls.hpp"

namespace zq::multipliers {
namespace {

using formats::MultiplierRevisionHeader;
using formats::TerritoryFactorRecord;

// The tests type keys into the program through Run, then judge it by the files it left on disk and
// by the screens it showed. The helpers decode those files afresh on each call, so a value taken
// before a run and one taken after it can be compared. A revision file is a 384-byte header
// followed by 384-byte territory records.
class MultMgrOptionsTest : public MultMgrRunTest {
 protected:
  std::vector<std::uint8_t> Bytes(std::string_view name) const {
    return platform::ReadWholeFile(LossCost(name));
  }
  // The header is the first 384 bytes, so the file must exist and be at least that long. The tests
  // therefore assert the program's exit status before they call this.
  MultiplierRevisionHeader Header(std::string_view name) const {
    const std::vector<std::uint8_t> b = Bytes(name);
    return MultiplierRevisionHeader::Decode(formats::Bytes(b.data(), 384));
  }
  // Returns the territory records in file order, which lets a test check the sort as well as the
  // contents. Element 0 is record number 2 of the file, since the header counts as record 1.
  std::vector<TerritoryFactorRecord> Records(std::string_view name) const {
    const std::vector<std::uint8_t> b = Bytes(name);
    std::vector<TerritoryFactorRecord> records;
    // Starts behind the header and stops before an incomplete last record: a file of 1152 bytes
    // gives the records at 384 and 768, and a file with a header alone gives none.
    for (std::size_t at = 384; at + 384 <= b.size(); at += 384) {
      records.push_back(TerritoryFactorRecord::Decode(formats::Bytes(b.data() + at, 384)));
    }
    return records;
  }
  // Builds a new MultiplierFiles each time, so the names come from the index as the last run left
  // it. They keep index order, and the padding is trimmed so that they compare with plain
  // literals.
  std::vector<std::string> IndexNames() const {
    std::vector<std::string> names;
    for (const IndexedEntry& e : MultiplierFiles("C:", 0).ReadIndex().entries) {
      names.push_back(platform::TrimRight(e.entry.fileName, platform::kBlanksAndZeros));
    }
    return names;
  }
  // Reduces each record to line, territory and fleet code, so one comparison covers which records
  // exist and in what order. A Commercial Auto territory 001 shows as "8:001" twice, with codes 1
  // and 2; a General Liability record has code 0.
  static std::vector<std::pair<std::string, int>> Keys(
      const std::vector<TerritoryFactorRecord>& r) {
    std::vector<std::pair<std::string, int>> keys;
    for (const auto& t : r)
      keys.emplace_back(std::to_string(t.lineCode) + ":" + t.territory, t.fleetCode);
    return keys;
  }
  // The name holds the state and the effective date as month, day and year: 01/01/94 gives
  // NY010194.
  static constexpr std::string_view kSampleFile = "NY010194.LO1";
  // Edit of the sample revision up to its edit menu.
  static constexpr std::string_view kEditSample =
      "2"
      "1"
      "1";
};

// The date 01/01/93 lies before the sample's 01/01/94, so there is no earlier revision to copy and
// the new file must be built from defaults. After the date the keys carry on in the edit menu and
// add territory 001.
TEST_F(MultMgrOptionsTest, CreateWithoutAnEarlierRevisionMakesANewFileWithDefaults) {
  ASSERT_EQ(Run("1"
                "1"
                "010193"
                "1"
                "1"
                "7\n"
                "001\n"
                "{F2}"
                "{F2}"
                "2"
                "{F2}"),
            platform::kExitNormal);
  // The revision created last is listed first, so the index is in order of name, not of creation.
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"NY010193.LO1", "NY010194.LO1"}));
  const MultiplierRevisionHeader h = Header("NY010193.LO1");
  EXPECT_TRUE(h.IsSorted());
  EXPECT_EQ(h.effectiveDate, "01/01/93");
  EXPECT_EQ(h.companyNumber, 1);
  EXPECT_EQ(platform::TrimRight(h.companyName, platform::kBlanksAndZeros),
            "EMPIRE MUTUAL INSURANCE COMPANY");
  // This is the "2" typed at the display question on the way out; the tests that answer "1" allow
  // display.
  EXPECT_EQ(h.allowDisplayFlag, 2);
  // Slots 0 and 30 are checked for the default of 50, and slot 31, just past them, for zero.
  EXPECT_EQ(h.minimumPremiums[0], 50);
  EXPECT_EQ(h.minimumPremiums[30], 50);
  EXPECT_EQ(h.minimumPremiums[31], 0);
  // The line gets the revision's own date once a territory is added to it.
  EXPECT_EQ(h.LineEffectiveDate(formats::kGeneralLiabilityLineCode), "01/01/93");
  // Record numbers count from 1 and the header is record 1, so the first territory record is
  // number 2, at byte 384.
  EXPECT_EQ(h.LineFirstRecord(formats::kGeneralLiabilityLineCode), 2);
  const std::vector<TerritoryFactorRecord> t = Records("NY010193.LO1");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].territory, "001");
  EXPECT_EQ(t[0].Cell(1), 1.0f);
}

// 07/01/94 is later than the sample, so Create copies the sample into the new file. The F2 after
// the date leaves the edit menu with nothing changed, and the answer "1" keeps the display flag as
// the sample has it; a different answer would upset the byte comparison below.
TEST_F(MultMgrOptionsTest, CreateCarriesTheLatestEarlierRevisionForward) {
  const std::vector<std::uint8_t> earlier = Bytes(kSampleFile);
  ASSERT_EQ(Run("1"
                "1"
                "070194"
                "{F2}"
                "1"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"NY010194.LO1", "NY070194.LO1"}));
  const std::vector<std::uint8_t> carried = Bytes("NY070194.LO1");
  // The sizes must agree before the ranges below are taken, as they use offsets and ends of both
  // buffers.
  ASSERT_EQ(carried.size(), earlier.size());
  // Everything of the earlier revision but its date: territories, factors,
  // per-line dates, display flag, premiums, company fields, sort state.
  EXPECT_EQ(std::vector<std::uint8_t>(carried.begin(), carried.begin() + 203),
            std::vector<std::uint8_t>(earlier.begin(), earlier.begin() + 203));
  // Bytes 203 to 210 hold the effective date as eight characters, the one stretch in which the
  // copy may differ.
  EXPECT_EQ(std::string(carried.begin() + 203, carried.begin() + 211), "07/01/94");
  EXPECT_EQ(std::vector<std::uint8_t>(carried.begin() + 211, carried.end()),
            std::vector<std::uint8_t>(earlier.begin() + 211, earlier.end()));
}

// Two things can stand in the way of a new revision: an index entry with the same date, or a file
// with the same name. Each is tried alone, and the Enter in the keys dismisses the message.
TEST_F(MultMgrOptionsTest, ADateThatExistsIsRefusedAndNothingIsWritten) {
  const std::vector<std::uint8_t> index = platform::ReadWholeFile(LossCost("LOSREV"));
  ASSERT_EQ(Run("1"
                "1"
                "010194"
                "\n"
                "{F2}"),
            platform::kExitNormal);
  // ScreenWith gives back the text of a screen that contains the words, or an empty string if
  // there was none, so a non-empty result means the message was shown.
  EXPECT_FALSE(ScreenWith("Loss Cost Multiplier Revision 01/01/94 already exists").empty());
  EXPECT_EQ(platform::ReadWholeFile(LossCost("LOSREV")), index);

  // A file of the name without an index entry is never overwritten either.
  const std::vector<std::uint8_t> stray(384, 'S');
  // The stray file has no entry in the index, so the check on dates lets 03/01/94 through and only
  // a check on the file itself can stop the copy of the sample from replacing it.
  platform::ReplaceFile(LossCost("NY030194.LO1"), stray);
  ASSERT_EQ(Run("1"
                "1"
                "030194"
                "\n"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_EQ(Bytes("NY030194.LO1"), stray);
  EXPECT_EQ(platform::ReadWholeFile(LossCost("LOSREV")), index);
}

// The copy has to succeed before the index is touched. Otherwise LOSREV would list a revision
// whose file is missing or cut short.
TEST_F(MultMgrOptionsTest, AFailedCarryForwardRegistersNothing) {
  const std::vector<std::uint8_t> index = platform::ReadWholeFile(LossCost("LOSREV"));
  {
    // The copy's first write fails as on a full disk.
    platform::FileFaultInjection fault(platform::FileCall::kWrite, 1, ENOSPC);
    // The run sits inside the block so that the fault object lives only as long as it does; the
    // reads that follow are made without it.
    ASSERT_EQ(Run("1"
                  "1"
                  "070194"
                  "\n"
                  "{F2}"),
              platform::kExitNormal);
  }
  EXPECT_FALSE(ScreenWith("could not be copied").empty());
  // The partly made file must be gone too, since a leftover of that name would block a second
  // attempt at the same date.
  EXPECT_FALSE(std::filesystem::exists(LossCost("NY070194.LO1")));
  EXPECT_EQ(platform::ReadWholeFile(LossCost("LOSREV")), index);
}

// Commercial Auto stores two records per territory, so adding, renumbering and deleting must each
// act on the pair. The runs build on one another: each starts from the file the previous one left.
TEST_F(MultMgrOptionsTest, TerritoriesOfCommercialAutoKeepTheirFleetPartners) {
  // Add 001 and 002 under Commercial Auto: a fleet and a non-fleet record each.
  ASSERT_EQ(Run(std::string(kEditSample) + "1"
                                           "1"
                                           "8\n"
                                           "001\n"
                                           "002\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  using K = std::vector<std::pair<std::string, int>>;
  // Two typed numbers give four records, sorted by line, then territory, then fleet code.
  EXPECT_EQ(Keys(Records(kSampleFile)),
            (K{{"7:000", 0}, {"8:001", 1}, {"8:001", 2}, {"8:002", 1}, {"8:002", 2}}));
  // The line had no territories before, and takes over the revision's date with its first ones.
  EXPECT_EQ(Header(kSampleFile).LineEffectiveDate(formats::kCommercialAutoLineCode), "01/01/94");

  // Renumber 001 to 5: the fleet record and its non-fleet partner.
  ASSERT_EQ(Run(std::string(kEditSample) + "1"
                                           "2"
                                           "8\n"
                                           "1"
                                           "5\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  // The typed 5 is stored as 005. It now sorts behind 002, so the pair moves to the end of the
  // file, and 002 becomes choice 1 in the runs below.
  EXPECT_EQ(Keys(Records(kSampleFile)),
            (K{{"7:000", 0}, {"8:002", 1}, {"8:002", 2}, {"8:005", 1}, {"8:005", 2}}));

  // A number that is not one to three digits is refused, never read as 000.
  ASSERT_EQ(Run(std::string(kEditSample) + "1"
                                           "2"
                                           "8\n"
                                           "1"
                                           "0a\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_EQ(Keys(Records(kSampleFile)),
            (K{{"7:000", 0}, {"8:002", 1}, {"8:002", 2}, {"8:005", 1}, {"8:005", 2}}));

  // Delete 002: both of its records go.
  ASSERT_EQ(Run(std::string(kEditSample) + "1"
                                           "3"
                                           "8\n"
                                           "1"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  // Choice 1 was 002, the lowest Commercial Auto territory left after the renumbering.
  EXPECT_EQ(Keys(Records(kSampleFile)), (K{{"7:000", 0}, {"8:005", 1}, {"8:005", 2}}));
  const MultiplierRevisionHeader h = Header(kSampleFile);
  // The header is record 1 and 7:000 is record 2, so the Commercial Auto records now start at 3.
  EXPECT_EQ(h.LineFirstRecord(formats::kCommercialAutoLineCode), 3);
  // The premiums stay the sample's through every sort.
  EXPECT_EQ(h.minimumPremiums, fixtures::SampleMultiplierHeader().minimumPremiums);
}

// Territory 000 stands for the entire state and excludes others in its line. The test goes through
// both directions: 000 blocks an addition until it is renumbered, and adding 000 later removes the
// numbered territories.
TEST_F(MultMgrOptionsTest, GeneralLiabilityTerritoriesAndTheEntireState) {
  // The only territory is 000: no others may be added.
  ASSERT_EQ(Run(std::string(kEditSample) + "1"
                                           "1"
                                           "7\n"
                                           "\n"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("No Valid Territories Defined").empty());
  // Change 000 to 010, add 020 and 030, then 000 again: the others go.
  ASSERT_EQ(Run(std::string(kEditSample) + "1"
                                           "2"
                                           "7\n"
                                           "1"
                                           "10\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  // With 010 in place of 000, additions are accepted. 20 is typed without its leading zero and 030
  // with it; the second 20 is padded to 020, found to exist and refused, and the empty Enter
  // closes that message.
  ASSERT_EQ(Run(std::string(kEditSample) + "1"
                                           "1"
                                           "7\n"
                                           "20\n"
                                           "030\n"
                                           "20\n"
                                           "\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("Territory 020 already exists").empty());
  using K = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(Keys(Records(kSampleFile)), (K{{"7:010", 0}, {"7:020", 0}, {"7:030", 0}}));
  // The renumbered record kept its factors.
  EXPECT_FLOAT_EQ(Records(kSampleFile)[0].Cell(1), 0.95f);
  // The "1" after 000 confirms that the other territories are to be dropped.
  ASSERT_EQ(Run(std::string(kEditSample) + "1"
                                           "1"
                                           "7\n"
                                           "000\n"
                                           "1"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_EQ(Keys(Records(kSampleFile)), (K{{"7:000", 0}}));
}

// Cell numbers in the stored record run along rows of six: row r, column c is cell (r - 1) * 6 +
// c, so row 9, column 2 is cell 50. The tables on screen use numbers of their own. Table 1 covers
// columns 1 and 2, and its choice 2 is row 2, column 1, which is stored as cell 7.
TEST_F(MultMgrOptionsTest, FactorTablesFromTheLcmFileChangeTheStoredGrid) {
  // Table 1: one cell (a value out of range first), a column, a cell (typed
  // in full: the typed text overlays the shown default, so "2" over ".9"
  // would read "29");
  // table 2: the whole table, then row 1 through column 5.
  const std::string keys = std::string(kEditSample) + "27\n" + "1\n12\n1.5\n" + "20\n1.25\n" +
                           "2\n2.0\n" + "{F2}" + "50\n1.1\n" + "41\n0.5\n" + "{F2}" + "{F2}1{F2}";
  // The "27" in the keys is two answers, 2 for the factor tables and 7 for the line. In table 2
  // the whole table (50) is set before row 1 (41), because a later entry overwrites an earlier
  // one; the other way round, row 1 would end at 1.1.
  ASSERT_EQ(Run(keys), platform::kExitNormal);
  const std::vector<TerritoryFactorRecord> t = Records(kSampleFile);
  ASSERT_EQ(t.size(), 1u);
  const TerritoryFactorRecord& r = t[0];
  EXPECT_FLOAT_EQ(r.Cell(1), 1.5f);
  EXPECT_FLOAT_EQ(r.Cell(2), 1.25f);
  EXPECT_FLOAT_EQ(r.Cell(7), 2.0f);
  EXPECT_FLOAT_EQ(r.Cell(8), 1.25f);
  // Row 3, column 1, which no entry touched.
  EXPECT_FLOAT_EQ(r.Cell(13), 1.0f);
  EXPECT_FLOAT_EQ(r.Cell(50), 1.25f);  // row 9, column 2
  EXPECT_FLOAT_EQ(r.Cell(56), 1.0f);   // row 10 lies below table 1
  // Row 1 of table 2 (columns 3-6) is 0.5, rows 2-6 are 1.1.
  for (int c = 3; c <= 6; ++c) {
    // For column 3 these are cells 3, 9, 33 and 39, that is rows 1, 2, 6 and 7; row 7 lies below
    // table 2 and keeps its 1.0.
    EXPECT_FLOAT_EQ(r.Cell(c), 0.5f) << c;
    EXPECT_FLOAT_EQ(r.Cell(6 + c), 1.1f) << c;
    EXPECT_FLOAT_EQ(r.Cell(30 + c), 1.1f) << c;
    EXPECT_FLOAT_EQ(r.Cell(36 + c), 1.0f) << c;
  }
  EXPECT_TRUE(Header(kSampleFile).IsSorted());
  // The sample's one territory is 000, so the heading speaks of the entire state.
  EXPECT_FALSE(ScreenWith("Premises/Products Factor to Change for Entire State").empty());
}

// A cell is changed to 3 before F1 is pressed, so the test shows that typed factors are held back
// until the tables are completed with F2.
TEST_F(MultMgrOptionsTest, GoingBackFromTheFirstTableWritesNothing) {
  const std::vector<std::uint8_t> before = Bytes(kSampleFile);
  ASSERT_EQ(Run(std::string(kEditSample) + "2"
                                           "7\n"
                                           "11\n"
                                           "3\n"
                                           "{F1}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  // Only the territory record is compared, not the header. Both sides go through Decode and
  // Encode, so they are in the same form.
  EXPECT_EQ(Records(kSampleFile)[0].Encode(),
            TerritoryFactorRecord::Decode(formats::Bytes(before.data() + 384, 384)).Encode());
}

// F1 after the 80 goes back to the first question, and the empty Enter accepts the 80 already
// given there. The walk then moves on to 120 for slot 23 and 250 for slot 28.
TEST_F(MultMgrOptionsTest, MinimumPremiumsWalkTheRatingQuestions) {
  ASSERT_EQ(Run(std::string(kEditSample) + "3"
                                           "7\n"
                                           "80\n"
                                           "{F1}"
                                           "\n"
                                           "120\n"
                                           "250\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  const MultiplierRevisionHeader h = Header(kSampleFile);
  EXPECT_EQ(h.minimumPremiums[22], 80);
  EXPECT_EQ(h.minimumPremiums[23], 120);
  EXPECT_EQ(h.minimumPremiums[24], 150);  // computed: kept, not asked
  EXPECT_EQ(h.minimumPremiums[28], 250);
  // A slot that none of the answers belongs to keeps the sample's value.
  EXPECT_EQ(h.minimumPremiums[29], fixtures::SampleMultiplierHeader().minimumPremiums[29]);
  const std::string third = ScreenWith("General Liability Question 3");
  EXPECT_NE(third.find("Factor File Minimum Premium"), std::string::npos) << third;
  EXPECT_TRUE(h.IsSorted());
}

// A question may depend on the value of another slot. When the condition does not hold, the
// question is skipped and its slot is cleared, so no old premium stays behind.
TEST_F(MultMgrOptionsTest, AConditionThatFailsSetsItsSlotToZeroAndALineWithoutQuestionsSaysSo) {
  const std::vector<std::uint8_t> before = Bytes(kSampleFile);
  // Time Element has no questions: the message, nothing written.
  ASSERT_EQ(Run(std::string(kEditSample) + "3"
                                           "2\n"
                                           "\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("No Minimum Premium Rating Questions found for Time Element").empty());
  // Asked only while slot 31 holds 5: it holds 0, so slot 22 becomes 0 and
  // the next question is the first.
  platform::ReplaceTextFile(Sys("RQMP"), {">> 20", "0,Asked When,22,31,5,75,6",
                                          "0,Products,23,0,0,100,6", "x", "x", "x"});
  ASSERT_EQ(Run(std::string(kEditSample) + "37\n300\n{F2}{F2}1{F2}"), platform::kExitNormal);
  const MultiplierRevisionHeader h = Header(kSampleFile);
  EXPECT_EQ(h.minimumPremiums[22], 0);
  EXPECT_EQ(h.minimumPremiums[23], 300);
  // Skipped questions are not counted, so Products, second in the file, is shown as question 1.
  EXPECT_FALSE(ScreenWith("General Liability Question 1").empty());
  EXPECT_TRUE(ScreenWith("Asked When").empty());
}

// The question file names slot 70, above the limit of 64. The program must report it and leave the
// premiums alone instead of storing an answer outside them.
TEST_F(MultMgrOptionsTest, RatingQuestionsOutsideThePremiumsAreRefused) {
  platform::ReplaceTextFile(Sys("RQMP"), {">> 20", "0,Too Far,70,0,0,5,6", "x", "x", "x", "x"});
  const std::vector<std::uint8_t> before = Bytes(kSampleFile);
  ASSERT_EQ(Run(std::string(kEditSample) + "3"
                                           "7\n"
                                           "\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("names a premium slot above 64").empty());
  EXPECT_EQ(Header(kSampleFile).minimumPremiums,
            MultiplierRevisionHeader::Decode(formats::Bytes(before.data(), 384)).minimumPremiums);
  // No RQMP at all: no questions.
  std::filesystem::remove(Sys("RQMP"));
  // A missing RQMP is treated like a line without questions and gives the same message, not a
  // failure.
  ASSERT_EQ(Run(std::string(kEditSample) + "3"
                                           "7\n"
                                           "\n"
                                           "{F2}"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(
      ScreenWith("No Minimum Premium Rating Questions found for General Liability").empty());
}

// In both cases Enter closes the message and the program is back in its edit menu, from where it
// leaves normally.
TEST_F(MultMgrOptionsTest, AMissingOrBadLcmFileIsAMessage) {
  std::filesystem::remove(Sys("LCM0702"));
  ASSERT_EQ(Run(std::string(kEditSample) + "2"
                                           "7\n"
                                           "\n"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("LCM0702 is not on the program drive").empty());
  platform::ReplaceTextFile(Sys("LCM0702.NY"), {"1", "14,0", "T,.1,9,#.##", "3", "a", "b", "c", "d",
                                                "e", "1,10", "x", "y", "0", "0"});
  // LCM0702 is still absent, so the message about the grid shows that the file with the state's
  // extension was found and read.
  ASSERT_EQ(Run(std::string(kEditSample) + "2"
                                           "7\n"
                                           "\n"
                                           "{F2}"
                                           "1"
                                           "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("does not fit the line's grid").empty());
}

// The last key before F2 answers the confirmation: 2 keeps the revision and 1 deletes it. The
// file, its index entry and the state must go together, or later menus would offer a revision that
// cannot be opened.
TEST_F(MultMgrOptionsTest, DeleteBlanksTheEntryAndRemovesTheFile) {
  // "No" leaves everything.
  ASSERT_EQ(Run("3"
                "1"
                "1"
                "2"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_TRUE(std::filesystem::exists(LossCost(kSampleFile)));
  ASSERT_EQ(Run("3"
                "1"
                "1"
                "1"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(std::filesystem::exists(LossCost(kSampleFile)));
  EXPECT_TRUE(IndexNames().empty());
  // The deleted revision was the only one for New York, so the state itself drops out of the list.
  EXPECT_TRUE(MultiplierFiles("C:", 0).IndexStates().empty());
  // With no revision left, Delete says so and returns.
  ASSERT_EQ(Run("3"
                "\n"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("No Loss Cost Multiplier Revisions found on drive C:").empty());
}

}  // namespace
}  // namespace zq::multipliers

namespace zq::multipliers {
namespace {

// Adds nothing to the fixture; it gives the test for several territories a suite name of its own.
class MultMgrTerritoryChoiceTest : public MultMgrOptionsTest {};

TEST_F(MultMgrTerritoryChoiceTest, SeveralTerritoriesChosenOnTheListScreenGetTheBaseGrid) {
  // Two more territories, 001 and 002, every factor 1.0.
  MultiplierFiles files("C:", 0);
  // The records are added through MultiplierFiles because the Add screen accepts no others beside
  // 000. Without a fleet split each territory gets a single record.
  files.AddTerritoryRecords(kSampleFile, formats::kGeneralLiabilityLineCode, {"001", "002"},
                            FleetStatus::kNone);
  // Records added this way bypass the sort the program does, and the list screen and the checks
  // below count on the order 000, 001, 002.
  ASSERT_EQ(files.SortRevisionRecords(kSampleFile), 0);
  // Choose 2 and 3 (001 and 002), unmark nothing; the base is 001 (all 1.0),
  // 002 agrees; then cell 1 of table 1 is set for both.
  const std::string keys = std::string(kEditSample) + "27\n" + "2\n3\n{F2}" + "1\n1.75\n" + "{F2}" +
                           "{F2}" + "{F2}1{F2}";
  ASSERT_EQ(Run(keys), platform::kExitNormal);
  const std::string list = ScreenWith("Select General Liability Territories to Update");
  EXPECT_NE(list.find("1-000"), std::string::npos) << list;
  // The star marks a chosen territory; the number in front of the dash is what is typed to choose
  // it.
  EXPECT_NE(list.find("*2-001"), std::string::npos) << list;
  const std::vector<TerritoryFactorRecord> t = Records(kSampleFile);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_FLOAT_EQ(t[0].Cell(1), 0.95f);  // 000 was not chosen
  EXPECT_FLOAT_EQ(t[1].Cell(1), 1.75f);
  EXPECT_FLOAT_EQ(t[2].Cell(1), 1.75f);
  // 001 and 002 hold the same factors, so using the base grid for both loses nothing and no
  // warning is due.
  EXPECT_TRUE(ScreenWith("Do not match the Base Territory").empty());
  EXPECT_FALSE(ScreenWith("Multiple Territories").empty());

  // 000 and 001 differ: the warning names 001 against the base 000; F1 cancels.
  const std::vector<std::uint8_t> before = Bytes(kSampleFile);
  // Choices 1 and 2 are 000 and 001. The first chosen is the base, and cell 1 is 0.95 there
  // against the 1.75 just stored in 001, which brings up the warning.
  ASSERT_EQ(
      Run(std::string(kEditSample) + "27\n" + "1\n2\n{F2}" + "{F1}" + "{F1}" + "{F2}" + "1{F2}"),
      platform::kExitNormal);
  const std::string warning = ScreenWith("Do not match the Base Territory 000");
  EXPECT_NE(warning.find("Warning: Territorial factors for territory 001"), std::string::npos)
      << warning;
  // The whole file is compared here, header included: cancelling and leaving through the display
  // question changes no byte.
  EXPECT_EQ(Bytes(kSampleFile), before);
}

}  // namespace
}  // namespace zq::multipliers
