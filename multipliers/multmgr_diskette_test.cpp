// Diskette export and import between two sample installations, and the
// printed listings, driven by keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "multipliers/listings.hpp"
#include "multipliers/multmgr_test_support.hpp"
#include "platform/ascii_text.hpp"
#include "platform/exit_status.hpp"
#include "platform/file_calls.hpp"

namespace zq::multipliers {
namespace {

using formats::MultiplierRevisionHeader;

// The New York revision of 01/01/94 that both sample installations are built with; the second
// office deletes its copy before a test loads one.
constexpr std::string_view kSampleFile = "NY010194.LO1";

// Each test feeds Run a string of keys, with \n for Return and {F1} or {F2} for the function keys,
// and then examines screens and files. Drive A: is a directory beside the installations, so it
// survives the change of office and carries files from one to the other.
class MultMgrDisketteTest : public MultMgrRunTest {
 protected:
  void SetUp() override {
    // The base must come first, because the diskette directory is placed under its dir_.
    MultMgrRunTest::SetUp();
    std::filesystem::create_directories(Diskette());
    MapDiskette();
  }
  std::filesystem::path Diskette() const { return dir_.path() / "diskette"; }
  void MapDiskette() {
    // The drive map of this process and the environment variable are set together, so that both
    // name the same directory.
    platform::Drives().MapDrive('A', Diskette());
    platform::SetEnvironment("ZQ_DRIVE_A", Diskette().string());
  }
  // A second office: the sample without its revision, its index empty.
  void SwitchToSecondOffice() {
    second_ =
        fixtures::BuildSampleInstallation(dir_.path() / "second", fixtures::NewYorkOnlyOptions());
    for (const auto& [name, value] : second_.environment) platform::SetEnvironment(name, value);
    platform::Drives() = second_.drives;
    // The assignment above replaced the whole drive map, and drive A: with it, so the diskette has
    // to be mapped again.
    MapDiskette();
    // With both the index LOSREV and the revision file gone, whatever a test later finds in this
    // directory was put there by the load.
    std::filesystem::remove(second_.HostPath("C:\\ZQ\\LOSSCOST\\LOSREV"));
    std::filesystem::remove(second_.HostPath("C:\\ZQ\\LOSSCOST\\" + std::string(kSampleFile)));
    // Exit only looks whether QW.EXE exists before it writes the handover lines, so two bytes are
    // enough.
    platform::ReplaceFile(second_.HostPath("C:\\ZQ\\QW.EXE"), std::vector<std::uint8_t>{'M', 'Z'});
  }
  std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) const {
    return platform::ReadWholeFile(path);
  }
  std::vector<std::string> IndexNames() const {
    std::vector<std::string> names;
    // Reads through drive C: and therefore shows the office that is mapped at the time of the
    // call. Names are trimmed to compare equal to plain strings.
    for (const IndexedEntry& e : MultiplierFiles("C:", 0).ReadIndex().entries) {
      names.push_back(platform::TrimRight(e.entry.fileName, platform::kBlanksAndZeros));
    }
    return names;
  }
  fixtures::SampleInstallation second_;
};

TEST_F(MultMgrDisketteTest, ExportThenImportIntoASecondOffice) {
  // Kept from before the run, so that the export can be compared with it and the local file shown
  // to be unchanged.
  const std::vector<std::uint8_t> local = Bytes(LossCost(kSampleFile));
  // Create diskette: company, revision, Return to copy, display "No".
  ASSERT_EQ(Run("4"
                "1"
                "1"
                "\n"
                "2"
                "{F2}"),
            platform::kExitNormal);
  const std::vector<std::uint8_t> exported = Bytes(Diskette() / std::string(kSampleFile));
  // An assertion, because the comparisons below slice both files at byte 384. Those first 384
  // bytes are the header, where the answer "2" is stored as the display flag; from there on the
  // copy must equal the local file.
  ASSERT_EQ(exported.size(), local.size());
  EXPECT_EQ(MultiplierRevisionHeader::Decode(formats::Bytes(exported.data(), 384)).allowDisplayFlag,
            2);
  EXPECT_EQ(std::vector<std::uint8_t>(exported.begin() + 384, exported.end()),
            std::vector<std::uint8_t>(local.begin() + 384, local.end()));
  EXPECT_EQ(Bytes(LossCost(kSampleFile)), local);  // the office's own copy is untouched

  SwitchToSecondOffice();
  const auto secondFile = second_.HostPath("C:\\ZQ\\LOSSCOST\\" + std::string(kSampleFile));
  // Load: "1" takes the revision, the first F2 leaves the option and the second the main menu.
  ASSERT_EQ(Run("5"
                "1"
                "{F2}"
                "{F2}"),
            platform::kExitNormal);
  // The company matches here, so the file arrives byte for byte, with the display flag given at
  // the export.
  EXPECT_EQ(Bytes(secondFile), exported);
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{std::string(kSampleFile)}));
  const IndexListing index = MultiplierFiles("C:", 0).ReadIndex();
  // The menu calls CheckIndexSorted after a load, so the new index must be marked as sorted and
  // its table must lead to the New York entry.
  EXPECT_TRUE(index.header.IsSorted());
  EXPECT_EQ(index.table.FirstRecordOf("NY"), 6);
}

TEST_F(MultMgrDisketteTest, ADisketteOfAnotherCompanyAsksForTheLocalOne) {
  ASSERT_EQ(Run("4"
                "1"
                "1"
                "\n"
                "1"
                "{F2}"),
            platform::kExitNormal);
  SwitchToSecondOffice();
  formats::CompanyProfileRecord profile = fixtures::SampleCompanyProfile();
  // The diskette still names the first company, so the changed code and name make the two offices
  // differ and bring up the company question.
  profile.SetCompanyCode(0, "99999", "ZZZZ");
  profile.companyNames[0] = "OTHER MUTUAL";
  fixtures::WriteCompanyProfile(second_.HostPath("C:\\ZQ\\OFFICE.ENV"), profile);
  // One key more than in a plain load: the second "1" picks the local company the revision is to
  // belong to.
  ASSERT_EQ(Run("5"
                "1"
                "1"
                "{F2}"
                "{F2}"),
            platform::kExitNormal);
  const std::string asked = ScreenWith("The Loss Cost Multiplier diskette is for:");
  EXPECT_NE(asked.find("EMPIRE MUTUAL INSURANCE COMPANY"), std::string::npos) << asked;
  EXPECT_NE(asked.find("NAIC Code: "), std::string::npos) << asked;
  // The loaded header must carry the local company, not the one on the diskette. The code is both
  // parts joined, "99999" and "ZZZZ".
  const MultiplierRevisionHeader h = *MultiplierFiles("C:", 0).ReadRevisionHeader(kSampleFile);
  EXPECT_EQ(platform::TrimRight(h.companyName, platform::kBlanksAndZeros), "OTHER MUTUAL");
  EXPECT_EQ(h.naicCodes, "99999ZZZZ");
  EXPECT_EQ(h.companyNumber, 1);
}

TEST_F(MultMgrDisketteTest, LoadingARevisionThatExistsReplacesItWithoutASecondEntry) {
  ASSERT_EQ(Run("4"
                "1"
                "1"
                "\n"
                "2"
                "{F2}"),
            platform::kExitNormal);
  // Taken after the export and before the load. There is no change of office here: the
  // installation loads its own exported revision over the local one.
  const std::vector<std::uint8_t> index = Bytes(LossCost("LOSREV"));
  ASSERT_EQ(Run("5"
                "1"
                "\n"
                "{F2}"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("Loss Cost Multiplier Revision already exists for").empty());
  // Equal bytes prove that no second entry was added; the flag on the next line shows that the
  // file itself came from the diskette.
  EXPECT_EQ(Bytes(LossCost("LOSREV")), index);
  EXPECT_EQ(MultiplierFiles("C:", 0).ReadRevisionHeader(kSampleFile)->allowDisplayFlag, 2);

  // A revision file without an index entry gets one when it is replaced.
  std::filesystem::remove(LossCost("LOSREV"));
  // The keys are the same as before, since the local revision file is still there and has to be
  // replaced again.
  ASSERT_EQ(Run("5"
                "1"
                "\n"
                "{F2}"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{std::string(kSampleFile)}));
}

TEST_F(MultMgrDisketteTest, AFullDiskDuringALoadKeepsTheLocalRevision) {
  ASSERT_EQ(Run("4"
                "1"
                "1"
                "\n"
                "2"
                "{F2}"),
            platform::kExitNormal);
  // Both files are read after the export, so any difference found later comes from the failed
  // load.
  const std::vector<std::uint8_t> local = Bytes(LossCost(kSampleFile));
  const std::vector<std::uint8_t> index = Bytes(LossCost("LOSREV"));
  {
    // Writing fails with ENOSPC inside this block. The scope ends the fault before the checks, and
    // the extra Return in the keys answers the message about the full disk.
    platform::FileFaultInjection full(platform::FileCall::kWrite, 1, ENOSPC);
    ASSERT_EQ(Run("5"
                  "1"
                  "\n"
                  "\n"
                  "{F2}"),
              platform::kExitNormal);
  }
  EXPECT_FALSE(ScreenWith("Disk Full").empty());
  EXPECT_EQ(Bytes(LossCost(kSampleFile)), local);
  EXPECT_EQ(Bytes(LossCost("LOSREV")), index);
  // Looks at the whole directory, so that a partial or temporary file left by the broken load
  // would be noticed too.
  for (const auto& entry : std::filesystem::directory_iterator(LossCost(""))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "LOSREV" || name == kSampleFile) << name;
  }
}

TEST_F(MultMgrDisketteTest, AHeaderThatWouldMakeAPathIsRefused) {
  MultiplierRevisionHeader crafted = fixtures::SampleMultiplierHeader();
  // The file keeps a plain name and is offered for loading as usual. Only its header is odd: with
  // ".." as state and backslashes in the date, a local name built from it would point outside the
  // directory.
  crafted.stateCode = "..";
  crafted.effectiveDate = "\\\\/01/94";
  fixtures::WriteMultiplierRevisionFile(Diskette() / std::string(kSampleFile), crafted, {});
  SwitchToSecondOffice();
  ASSERT_EQ(Run("5"
                "1"
                "\n"
                "{F2}"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("names no state or date a file may carry").empty());
  EXPECT_TRUE(IndexNames().empty());
  // Zero entries, because the second office starts with an empty directory: the refused load may
  // leave neither a revision nor an index.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(second_.HostPath("C:\\ZQ\\LOSSCOST")),
                          std::filesystem::directory_iterator()),
            0);
}

TEST_F(MultMgrDisketteTest, NoRevisionsOnTheDiskette) {
  // The Return answers the message that nothing was found; F2 then leaves the main menu.
  ASSERT_EQ(Run("5"
                "\n"
                "{F2}"),
            platform::kExitNormal);
  EXPECT_FALSE(ScreenWith("No Loss Cost Multiplier Revisions found on drive A:").empty());
}

// The pages of one territory of the sample's revision as the layout gives
// them: the heading lines, one line a row, the rule and an empty line.
std::vector<std::string> ExpectedPages(const std::string& territory,
                                       const std::vector<std::string>& firstRows) {
  // The heading has room for just 25 characters of the company name, so it ends in "INSURANCE C".
  // It is repeated above each table.
  const std::vector<std::string> head = {
      "Loss Cost Multiplier Revision:  New York 01/01/94 EMPIRE MUTUAL INSURANCE C",
      "",
      "General Liability Loss Cost Multipliers Effective 01/01/94",
      "",
      "TERRITORY " + territory,
      ""};
  std::vector<std::string> lines = head;
  lines.insert(lines.end(), {"Class Group  Prem/Ops    Products", ""});
  lines.insert(lines.end(), firstRows.begin(), firstRows.end());
  // Rows the caller does not give are expected at 1.000. With two rows given the loop runs from 3
  // to 9, with none from 1 to 9.
  for (int r = static_cast<int>(firstRows.size()) + 1; r <= 9; ++r) {
    lines.push_back("Group " + std::to_string(r) + "      1.000       1.000");
  }
  lines.insert(lines.end(), {std::string(79, '_'), ""});
  lines.insert(lines.end(), head.begin(), head.end());
  lines.insert(lines.end(), {"Limit    Col 3       Col 4       Col 5       Col 6", ""});
  for (int r = 1; r <= 6; ++r) {
    lines.push_back("Limit " + std::to_string(r) + "  1.000       1.000       1.000       1.000");
  }
  lines.insert(lines.end(), {std::string(79, '_'), ""});
  return lines;
}

TEST_F(MultMgrDisketteTest, TheListingOfTheSampleRevisionToTheDelayedPrintFile) {
  // Print: company, revision, "Delay Printout"; then F1 out of the company.
  ASSERT_EQ(Run("6"
                "1"
                "1"
                "3"
                "{F1}"
                "{F2}"),
            platform::kExitNormal);
  const std::vector<std::string> expected =
      ExpectedPages("000", {"Group 1      0.950       1.050", "Group 2      0.900       1.100"});
  EXPECT_EQ(platform::ReadTextLines(Sys("ZQ.PRT")), expected);

  // With a second territory the third table is followed by a form feed;
  // the listing is appended behind the first.
  MultiplierFiles files("C:", 0);
  // The territory is added by direct calls, not through the menu. Its factors are left as created
  // and print as 1.000, which is why ExpectedPages gets no rows for it below.
  files.AddTerritoryRecords(kSampleFile, formats::kGeneralLiabilityLineCode, {"001"},
                            FleetStatus::kNone);
  ASSERT_EQ(files.SortRevisionRecords(kSampleFile), 0);
  ASSERT_EQ(Run("6"
                "1"
                "1"
                "3"
                "{F1}"
                "{F2}"),
            platform::kExitNormal);
  std::vector<std::string> twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  const std::vector<std::string> second = ExpectedPages("001", {});
  // The first page ends behind its rule and empty line.
  const std::size_t page = static_cast<std::size_t>(
      std::find(second.begin(), second.end(), std::string(79, '_')) - second.begin() + 2);
  // Six heading lines, two column lines, nine rows, the rule and the empty line make a first page
  // of 19 lines. It is the third table of this listing, after the two of territory 000, so the
  // form feed falls between the two pages of territory 001.
  twice.insert(twice.end(), second.begin(), second.begin() + static_cast<long>(page));
  twice.push_back("\f");
  twice.insert(twice.end(), second.begin() + static_cast<long>(page), second.end());
  EXPECT_EQ(platform::ReadTextLines(Sys("ZQ.PRT")), twice);
}

TEST_F(MultMgrDisketteTest, ADelayedPrintFileNameThatIsNoPlainNameIsRefused) {
  formats::ParameterFile p = fixtures::SampleParameterFile();
  // From the program's directory this name would lead one level up, to C:\OUT.PRT, which must not
  // exist at the end.
  p.SetString(1, "..\\OUT.PRT");
  fixtures::WriteParameterFile(Sys("ZQP"), p);
  ASSERT_EQ(Run("6"
                "1"
                "1"
                "3"
                "\n"
                "{F1}"
                "{F2}"),
            platform::kExitNormal);
  // Code 64 in step 700: the name is refused while printing and reported through the error
  // handler.
  EXPECT_FALSE(ScreenWith("Error code LC64/700").empty());
  EXPECT_FALSE(std::filesystem::exists(sample_.HostPath("C:\\OUT.PRT")));
}

TEST_F(MultMgrDisketteTest, APrinterThatCannotBeWrittenGoesThroughTheErrorHandler) {
  // A directory that already has the printer file's name makes opening it for output fail. The
  // spool variable is removed so that it cannot send the listing elsewhere.
  std::filesystem::create_directory(Sys("LPT1.PRN"));
  platform::UnsetEnvironment("ZQ_PRINTER_SPOOL");
  ASSERT_EQ(Run("6"
                "1"
                "1"
                "2"
                "\n"
                "{F2}"),
            platform::kExitNormal);
  const std::string error = ScreenWith("Error code LC25/700");
  EXPECT_NE(error.find("Printer not ready"), std::string::npos) << error;
  EXPECT_NE(error.find("Loss Cost Error Handler"), std::string::npos) << error;
  // Back at the main menu afterwards.
  EXPECT_FALSE(ScreenWith("Select Action").empty());
}

TEST(ListingPageTest, ZeroByteLineDatesAndExcludedCellsPrintAsBlanks) {
  const FactorTables tables =
      ParseFactorTables(fixtures::SampleLiabilityFactorTableLines(), 7, 15, 6);
  FactorTableDefinition table = tables.tables[1];
  // Excludes the third cell of row 6. Since the grid is filled with 2.0 throughout, a number
  // printed there would show at once.
  table.excludedCells.push_back(FactorTableDefinition::CellNumber(6, 3));
  ListingPageInput page;
  page.headerLine = "X";
  page.lineText = "Commercial Auto Fleet";
  // Eight zero bytes stand for a line date that was never set; lineDates_ starts out filled with
  // them as well.
  page.lineDate = std::string(8, '\0');
  page.territory = "001";
  page.table = &table;
  for (auto& row : page.grid) row.fill(2.0f);
  const std::vector<std::string> lines = ListingPage(page);
  // The heading must stop right after "Effective", with neither zero bytes nor trailing blanks
  // behind it.
  EXPECT_EQ(lines[2], "Commercial Auto Fleet Loss Cost Multipliers Effective");
  // The excluded cell keeps its width as blanks, so the fourth number stays in its own column.
  EXPECT_EQ(lines.back(), "Limit 6  2.000       2.000                   2.000");
}

}  // namespace
}  // namespace zq::multipliers

namespace zq::multipliers {
namespace {

TEST_F(MultMgrDisketteTest, AFailedExportLeavesNothingOnTheDisketteAndAsksNothing) {
  {
    platform::FileFaultInjection full(platform::FileCall::kWrite, 1, ENOSPC);
    // The first Return starts the copy and the second answers the failure message. No key is
    // provided for the display question, which the menu puts only after a successful export.
    ASSERT_EQ(Run("4"
                  "1"
                  "1"
                  "\n"
                  "\n"
                  "{F2}"),
              platform::kExitNormal);
  }
  EXPECT_FALSE(ScreenWith("could not be copied to A:").empty());
  EXPECT_TRUE(ScreenWith("Allow display").empty());
  // The diskette directory must be empty again: a partly written revision would be offered by a
  // later load.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Diskette()),
                          std::filesystem::directory_iterator()),
            0);
}

}  // namespace
}  // namespace zq::multipliers
