/*
 * Compares the whole list of batch lines for three installations, so a missing, extra or misplaced
 * line fails.
 */
#include "formats/system_batch_file.hpp"

#include <gtest/gtest.h>

namespace zq::formats {
namespace {

TEST(SystemBatchFileTest, LinesByWhatTheInstallationHolds) {
  SystemBatchSettings s;
  s.programDrive = "F:";
  s.workDrive = "G:";
  s.returnProgram = "QUOTE.EXE";
  EXPECT_EQ(SystemBatchLines(s), (std::vector<std::string>{"F:", "SET ZQD=G:", "QUOTE.EXE"}));
  // User file 3 adds lines in two places: the jump before SET ZQD, and the start with its label
  // after the return program.
  s.user3 = true;
  EXPECT_EQ(SystemBatchLines(s),
            (std::vector<std::string>{"F:", "IF %1.==ENT3. GOTO ENT3", "SET ZQD=G:", "QUOTE.EXE",
                                      "ZQUSER3", ":ENT3"}));
  SystemBatchSettings single;
  single.programDrive = "C:";
  single.workDrive = "C:";
  single.singleMachine = true;
  // With the menu shell the return program, left empty here, is not written; the two shell lines
  // take its place.
  single.menuShell = true;
  single.user1 = single.user2 = single.menu = true;
  EXPECT_EQ(SystemBatchLines(single),
            (std::vector<std::string>{"C:", "CD \\ZQ", "IF %1.==ENT1. GOTO ENT1",
                                      "IF %1.==ENT2. GOTO ENT2", "SET ZQD=C:", "ZQUSER1", ":ENT1",
                                      "ZQUSER2", ":ENT2", "SET KELVERR=  0",
                                      "QW_MIN BATCH ZQLOAD.QW ZQLOAD", "CD \\", "MENU"}));
}

}  // namespace
}  // namespace zq::formats
