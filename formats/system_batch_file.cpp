/*
 * Builds the lines of a DOS batch file from flags and names, in the order DOS is to run them;
 * writing them out is left to the caller.
 */
#include "formats/system_batch_file.hpp"

namespace zq::formats {

std::vector<std::string> SystemBatchLines(const SystemBatchSettings& s) {
  std::vector<std::string> lines;
  lines.push_back(s.programDrive);
  if (s.singleMachine) lines.push_back("CD \\ZQ");
  // The period keeps the comparison valid without an argument: IF .==ENT1. is simply false.
  if (s.user1) lines.push_back("IF %1.==ENT1. GOTO ENT1");
  if (s.user2) lines.push_back("IF %1.==ENT2. GOTO ENT2");
  if (s.user3) lines.push_back("IF %1.==ENT3. GOTO ENT3");
  lines.push_back("SET ZQD=" + s.workDrive);
  // DOS does not come back from a batch file started without CALL. The lines after :ENT1 are
  // reached by starting this batch again with the argument ENT1.
  if (s.user1) {
    lines.push_back("ZQUSER1");
    lines.push_back(":ENT1");
  }
  if (s.user2) {
    lines.push_back("ZQUSER2");
    lines.push_back(":ENT2");
  }
  if (s.menuShell) {
    lines.push_back("SET KELVERR=  0");
    lines.push_back("QW_MIN BATCH ZQLOAD.QW ZQLOAD");
  } else {
    lines.push_back(s.returnProgram);
  }
  if (s.user3) {
    lines.push_back("ZQUSER3");
    lines.push_back(":ENT3");
  }
  if (s.singleMachine) lines.push_back("CD \\");
  if (s.menu) lines.push_back("MENU");
  return lines;
}

}  // namespace zq::formats
