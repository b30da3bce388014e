/*
 * Checks the multiplier program at two levels. The login, hand-over and date functions are called
 * directly with tables of good and bad input, while the MultMgrRunTest cases run the whole program
 * in the test's process with scripted keys. Such a run is judged by its exit status, by the
 * screens it showed and by the files it left. Each run starts with an empty list of screens but
 * keeps the installation's files, so a test that compares hand-over lines after several runs must
 * allow for earlier lines or remove QWH first. A script also needs a key for every prompt, since
 * running out of keys ends the program with a status of its own.
 */
#include "multipliers/multmgr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "fixtures/installation_files.hpp"
#include "fixtures/multiplier_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "multipliers/multmgr_test_support.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {
namespace {

TEST(MultMgrLoginTest, UserCodeFromTheLoginFile) {
  struct Case {
    std::vector<std::string> lines;
    std::string login;
    bool accepted;
    char code;
  };
  const std::vector<Case> cases = {
      {{"AGENT1,O"}, "AGENT1", true, 'O'},
      // Both sides upper-cased; the code too.
      {{"agent1,b"}, "Agent1", true, 'B'},
      {{" AGENT2 , 7 ", "AGENT1,A"}, "AGENT1", true, 'A'},
      // The first matching line decides, even when a later one would give a code.
      {{"AGENT1,", "AGENT1,C"}, "AGENT1", false, 0},
      {{"AGENT1,C", "AGENT1,D"}, "AGENT1", true, 'C'},
      {{"AGENT2,O"}, "AGENT1", false, 0},
      // A code must be one letter or digit before it names files.
      {{"AGENT1,AB"}, "AGENT1", false, 0},
      {{"AGENT1,\\"}, "AGENT1", false, 0},
      {{"AGENT1,."}, "AGENT1", false, 0},
      {{"AGENT1"}, "AGENT1", false, 0},
      // An empty login matches a line with an empty ID.
      {{",X"}, "", true, 'X'},
      {{",X"}, "AGENT1", false, 0},
      {{}, "AGENT1", false, 0},
  };
  for (const Case& c : cases) {
    const LoginLookup login = LookUpUserCode(c.lines, c.login);
    EXPECT_EQ(login.accepted, c.accepted) << c.login << " " << (c.lines.empty() ? "" : c.lines[0]);
    // A refused login must leave the code at 0 and carry a text, and an accepted one must carry no
    // text. Together the three checks rule out a half-filled result.
    EXPECT_EQ(login.userCode, c.code) << c.login;
    EXPECT_EQ(login.refusal.empty(), c.accepted);
  }
  EXPECT_EQ(LookUpUserCode({"AGENT2,O"}, "AGENT1").refusal,
            "Login ID not found in Loss Cost ID file.");
}

// The expected lines are exact, down to the blank after INSTALL.EXE.
TEST(MultMgrExitTest, HandOverLines) {
  EXPECT_EQ(ExitHandoverLines(true, "QUOTE.EXE").lines,
            (std::vector<std::string>{"RUN INSTALL.EXE "}));
  EXPECT_EQ(ExitHandoverLines(false, "QUOTE.EXE").lines,
            (std::vector<std::string>{"RUN QUOTE.EXE"}));
  // An empty name, a drive, a path, a name with blanks and a second command, and a wildcard: each
  // must give a refusal text and no line at all, so that nothing but a plain file name can follow
  // RUN.
  for (const std::string bad : {"", "C:\\QUOTE.EXE", "..\\X.EXE", "Q.EXE ; RM", "A*.EXE"}) {
    const ExitHandover h = ExitHandoverLines(false, bad);
    EXPECT_TRUE(h.lines.empty()) << bad;
    EXPECT_FALSE(h.refusal.empty()) << bad;
  }
  // Under flag 2 the return program is not looked at.
  EXPECT_EQ(ExitHandoverLines(true, "..\\X").lines.size(), 1u);
}

TEST(MultMgrDateTest, Validation) {
  // The good dates include the last day of short and long months, a leap day in 96, and years 49
  // and 00, which lie at the edges of the two-digit year range.
  for (const char* good :
       {"02/29/96", "02/28/95", "04/30/93", "12/31/49", "01/01/00", "07/31/93"}) {
    EXPECT_TRUE(ValidateDate(good)) << good;
  }
  // Besides impossible days and months, the form itself counts: 1/1/93 lacks its leading zeros,
  // 01-01-93 has the wrong separators and 0a is no number.
  for (const char* bad : {"02/29/95", "04/31/93", "06/31/93", "09/31/93", "11/31/93", "13/01/93",
                          "00/10/93", "01/00/93", "01/32/93", "1/1/93", "01-01-93", "0a/01/93"}) {
    EXPECT_FALSE(ValidateDate(bad)) << bad;
  }
}

TEST(MultMgrDateTest, DayNumbers) {
  // The step from the end of February to March 1 must be exactly one, so the formula has to know
  // the lengths of the months.
  EXPECT_EQ(DateToDayNumber("03/01/93"), DateToDayNumber("02/28/93") + 1);
  // Two-digit years from 50 on belong before 00 to 49, so 49 is later than 50 and 01 later than
  // 99. Comparing the texts or the bare years would get this wrong.
  EXPECT_GT(DateToDayNumber("12/31/49"), DateToDayNumber("01/01/50"));
  EXPECT_GT(DateToDayNumber("01/01/01"), DateToDayNumber("12/31/99"));
  EXPECT_LT(DateToDayNumber("12/31/92"), DateToDayNumber("01/01/93"));
  EXPECT_LT(DateToDayNumber("01/01/93"), DateToDayNumber("04/01/93"));
  EXPECT_LT(DateToDayNumber("04/01/93"), DateToDayNumber("07/01/93"));
  // The formula as it stands: 01/01/50 is the lowest.
  EXPECT_EQ(DateToDayNumber("01/01/50"), 1 - 365 * 50);
  // 31 + 28 + 1 = 60: year 00 adds nothing for the year, and its February counts 28 days here.
  EXPECT_EQ(DateToDayNumber("03/01/00"), 60);
  EXPECT_EQ(SlashedDate("010194"), "01/01/94");
  EXPECT_EQ(UnslashedDate("01/01/94"), "010194");
}

TEST_F(MultMgrRunTest, MainMenuAndExitThroughTheMenuShell) {
  EXPECT_EQ(Run("{F2}"), platform::kExitNormal);
  EXPECT_EQ(userCode_, fixtures::kSampleUserCode);
  // A run keeps every screen it shows, so the menu is looked up by its text rather than by its
  // position in the list.
  const auto menu = std::find_if(screens_.begin(), screens_.end(), [](const std::string& s) {
    return s.find("Select Action") != std::string::npos;
  });
  ASSERT_NE(menu, screens_.end());
  const std::vector<std::string> rows = platform::SplitTextLines(*menu);
  // The checks below index rows up to 18, so a short screen must end the test here instead of
  // reading past the vector.
  ASSERT_GE(rows.size(), 20u);
  // Screen rows may be padded with blanks on the right. Only the text and its left margin are
  // compared.
  const auto trimmed = [&](std::size_t i) {
    std::string r = rows[i];
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
  };
  EXPECT_EQ(trimmed(1), "                       \u2551     Loss Cost Multipliers     \u2551");
  EXPECT_EQ(trimmed(4), "Select Action");
  EXPECT_EQ(trimmed(6), "When Done Press F2");
  EXPECT_EQ(trimmed(8), " 1 - Create");
  EXPECT_EQ(trimmed(10), " 2 - Edit");
  EXPECT_EQ(trimmed(12), " 3 - Delete");
  EXPECT_EQ(trimmed(14), " 4 - Create Loss Cost Multiplier Diskette");
  EXPECT_EQ(trimmed(16), " 5 - Load Loss Cost Multiplier Diskette");
  EXPECT_EQ(trimmed(18), " 6 - Print Loss Cost Multipliers");
  EXPECT_EQ(Handover(), (std::vector<std::string>{"RUN QUOTE.EXE"}));
  // F1 leaves the same way; a second run appends.
  EXPECT_EQ(Run("{F1}"), platform::kExitNormal);
  // The first run's line is still there, so two lines show that the program appends to QWH and
  // does not replace it.
  EXPECT_EQ(Handover(), (std::vector<std::string>{"RUN QUOTE.EXE", "RUN QUOTE.EXE"}));
}

TEST_F(MultMgrRunTest, ExitTable) {
  // Flag 2 decides before the return program does: QUOTE.EXE is set here, yet the line names
  // INSTALL.EXE.
  SetZqp(2, "QUOTE.EXE");
  EXPECT_EQ(Run("{F2}"), platform::kExitNormal);
  EXPECT_EQ(Handover(), (std::vector<std::string>{"RUN INSTALL.EXE "}));
  // Because runs append, the file has to go before the next case can expect an empty hand-over.
  std::filesystem::remove(Sys("QWH"));

  // A return program that is no plain program name is never written.
  SetZqp(0, "..\\EVIL.EXE");
  // The extra ENTER answers the refusal message. The exit is still the normal one; only the
  // hand-over is left out.
  EXPECT_EQ(Run("{F2}{ENTER}"), platform::kExitNormal);
  EXPECT_TRUE(Handover().empty());
  EXPECT_TRUE(AnyScreenHas("is not a program name"));

  // Without the menu shell nothing is handed over; the program just ends.
  SetZqp(0, "QUOTE.EXE");
  std::filesystem::remove(Sys("QW.EXE"));
  EXPECT_EQ(Run("{F2}"), platform::kExitNormal);
  EXPECT_TRUE(Handover().empty());
}

TEST_F(MultMgrRunTest, LoginCases) {
  // No login file: every user is "O".
  std::filesystem::remove(Sys("MULTMGR.LOG"));
  EXPECT_EQ(Run("{F2}"), platform::kExitNormal);
  EXPECT_EQ(userCode_, 'O');

  // The ID is stored in lower case and still matches, and the code z comes back as Z.
  fixtures::WriteLoginFile(Sys("MULTMGR.LOG"), {"agent1,z"});
  EXPECT_EQ(Run("{F2}"), platform::kExitNormal);
  EXPECT_EQ(userCode_, 'Z');

  // Refused: the message, one answer line, then the exit as from the menu.
  std::filesystem::remove(Sys("QWH"));
  fixtures::WriteLoginFile(Sys("MULTMGR.LOG"), {"AGENT1,OO"});
  // The single answer is used up by the refusal message. The main menu is never shown, yet the
  // hand-over line is written as after F2.
  EXPECT_EQ(Run("\n"), platform::kExitNormal);
  EXPECT_FALSE(AnyScreenHas("Select Action"));
  EXPECT_TRUE(AnyScreenHas("Press any KEY to CONTINUE"));
  EXPECT_EQ(Handover(), (std::vector<std::string>{"RUN QUOTE.EXE"}));

  fixtures::WriteLoginFile(Sys("MULTMGR.LOG"), {"AGENT9,A"});
  EXPECT_EQ(Run("\n"), platform::kExitNormal);
  EXPECT_TRUE(AnyScreenHas("Login ID not found in Loss Cost ID file."));
}

TEST_F(MultMgrRunTest, TheIndexIsSortedAtStartUp) {
  const std::filesystem::path index = sample_.HostPath("C:\\ZQ\\LOSSCOST\\LOSREV");
  auto entry = fixtures::SampleMultiplierIndexEntry();
  auto al = entry;
  al.stateCode = "AL";
  al.fileName = "AL010194.LO1";
  formats::MultiplierIndexHeader unsorted;
  unsorted.MarkUnsorted();
  // NY is written before AL under a header marked unsorted, so the start-up has real sorting to
  // do.
  fixtures::WriteMultiplierIndex(index, unsorted, formats::StateFirstRecordTable{}, {entry, al});
  EXPECT_EQ(Run("{F2}"), platform::kExitNormal);
  EXPECT_TRUE(AnyScreenHas("Sorting the Loss Cost Revision File..."));
  MultiplierFiles files("C:", 0);
  // The index is read again from disk, which shows that the sorted order was written back and not
  // just held in the program's memory.
  const IndexListing listing = files.ReadIndex();
  EXPECT_TRUE(listing.header.IsSorted());
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[0].entry.stateCode, "AL");
  // AL now takes the place ahead of NY, so the state table must point NY at the record of the
  // second entry, 7.
  EXPECT_EQ(listing.table.FirstRecordOf("NY"), 7);
}

TEST_F(MultMgrRunTest, AnErrorAtStartUpShowsItsCodeAndStepAndEnds) {
  // The missing file makes the start-up fail before the menu. Both runs below end with the same
  // status, and the key pressed decides only whether the standby text appears.
  std::filesystem::remove(Sys("ZQWORK"));
  EXPECT_EQ(Run("{ENTER}"), platform::kExitErrorHandler);
  EXPECT_TRUE(AnyScreenHas("Error code LC53/20"));
  EXPECT_TRUE(AnyScreenHas("Program error"));
  EXPECT_TRUE(AnyScreenHas("Press Return to Continue"));
  EXPECT_FALSE(AnyScreenHas("Please Standby"));
  // Any key but Return says that the program goes on.
  EXPECT_EQ(Run("x"), platform::kExitErrorHandler);
  EXPECT_TRUE(AnyScreenHas("Please Standby"));
}

TEST_F(MultMgrRunTest, WithZqdEmptyTheWorkFilesAreThoseOfTheCurrentDirectory) {
  platform::SetEnvironment("ZQD", "");
  EXPECT_EQ(Run("{F2}"), platform::kExitNormal);
  EXPECT_EQ(Handover(), (std::vector<std::string>{"RUN QUOTE.EXE"}));
  // The environment belongs to the process and not to the fixture, so the value is put back for
  // whatever runs next.
  platform::SetEnvironment("ZQD", "C:");
}

TEST_F(MultMgrRunTest, KeysThatRunOutEndTheProgramWithItsOwnStatus) {
  // The first request for a key finds the script empty. Run must turn that into this status rather
  // than let the exception out.
  EXPECT_EQ(Run(""), platform::kExitScriptRanOut);
}

}  // namespace
}  // namespace zq::multipliers
