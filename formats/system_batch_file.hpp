// The system batch file ZQ.BAT (program drive, text, CR LF): how the system
// is started from DOS. Its lines, in order, each written only under its
// condition:
//
//   program drive ("C:")                       always
//   "CD \ZQ"                                   single machine (S(0) = 2)
//   "IF %1.==ENT1. GOTO ENT1" (2, 3)           ZQUSER1.BAT (2, 3) exists
//   "SET ZQD=" + work drive                    always
//   "ZQUSER1", ":ENT1", "ZQUSER2", ":ENT2"     the user batch file exists
//   "SET KELVERR=  0", "QW_MIN BATCH ZQLOAD.QW ZQLOAD"   QW.EXE exists,
//   else the return program
//   "ZQUSER3", ":ENT3"                         ZQUSER3.BAT exists
//   "CD \"                                     single machine
//   "MENU"                                     MENU.BAT exists
#pragma once

#include <string>
#include <vector>

namespace zq::formats {

struct SystemBatchSettings {
  std::string programDrive;  // "C:"
  std::string workDrive;     // "C:"
  bool singleMachine = false;
  bool user1 = false;
  bool user2 = false;
  bool user3 = false;
  bool menuShell = false;  // QW.EXE
  bool menu = false;       // MENU.BAT
  std::string returnProgram;
};

std::vector<std::string> SystemBatchLines(const SystemBatchSettings& settings);

}  // namespace zq::formats
