// MULTMGR, the multiplier program: start-up (settings, company profile,
// ZQP, login through MULTMGR.LOG, program data), the main menu, the exit
// through the menu shell and the error handler, with the state and
// revision lists and the dates that every option starts with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/screen_driver.hpp"
#include "formats/company_profile.hpp"
#include "formats/parameter_file.hpp"
#include "formats/work_file.hpp"
#include "multipliers/multiplier_files.hpp"
#include "multipliers/program_data.hpp"
#include "platform/dos_path.hpp"
#include "platform/screen.hpp"

namespace zq::multipliers {

// The user code of a login: MULTMGR.LOG holds lines "login ID,user code";
// the first line whose ID equals the login (both upper-cased) gives the
// code. The code becomes part of every file name of the user's revisions,
// so it must be one letter or digit; anything else refuses the login. User
// codes keep the users' revisions apart; they are no access control.
struct LoginLookup {
  bool accepted = false;
  char userCode = 0;
  std::string refusal;  // the message shown when refused
};
LoginLookup LookUpUserCode(const std::vector<std::string>& logLines, std::string_view loginId);

// The lines the exit appends to QWH.: "RUN INSTALL.EXE " under flag 2, else
// "RUN " and the return program, which must be a plain program name. None,
// with the refusal, for a return program that is not.
struct ExitHandover {
  std::vector<std::string> lines;
  std::string refusal;
};
ExitHandover ExitHandoverLines(bool installerFlag, std::string_view returnProgram);

// MM/DD/YY: month 1-12, day 1-31, at most 30 in April, June, September and
// November, February 29 days in years divisible by 4, else 28.
bool ValidateDate(std::string_view date);
// A day number that orders dates from 1950 to 2049 (leap days not counted).
int DateToDayNumber(std::string_view date);
// "MM/DD/YY" of MMDDYY and back.
std::string SlashedDate(std::string_view mmddyy);
std::string UnslashedDate(std::string_view date);

// The numbered steps of the program; the error handler shows the step an
// error arose in. Shown to users: never renumber.
namespace step {
inline constexpr int kStartUp = 10;
inline constexpr int kWorkFile = 20;
inline constexpr int kCompanyProfile = 30;
inline constexpr int kLossCostDirectory = 40;
inline constexpr int kParameterFile = 50;
inline constexpr int kProgramData = 60;
inline constexpr int kLogin = 70;
inline constexpr int kStartSort = 80;
inline constexpr int kMainMenu = 100;
inline constexpr int kIndexSort = 110;
inline constexpr int kStateList = 120;
inline constexpr int kRevisionList = 130;
inline constexpr int kDateEntry = 140;
inline constexpr int kCreate = 200;
inline constexpr int kEdit = 300;
inline constexpr int kDelete = 400;
inline constexpr int kCreateDiskette = 500;
inline constexpr int kLoadDiskette = 600;
inline constexpr int kPrint = 700;
inline constexpr int kExit = 900;
}  // namespace step

class MultMgr {
 public:
  explicit MultMgr(platform::Console& console);

  // The whole run: start-up, main menu until F1 or F2, exit. The exit status.
  int Run();

  // ---- what the options share (also used by tests) ----
  // F1 (back), F2 (done) and F3 as the last answer left them.
  bool LeftWithF1() const { return p_.answerText == p_.keyText1; }
  bool LeftWithF2() const { return p_.answerText == p_.keyText2; }
  char userCode() const { return userCode_; }
  const std::string& errorDetail() const { return errorDetail_; }

 private:
  // Start-up, login and exit.
  void StartUp();
  void ReadWorkFile();
  void ReadCompanyProfile();
  void ReadParameterFile();
  void BuildProgramData();
  // False when the login is refused (the refusal was shown).
  bool CheckLoginId();
  void CheckIndexSorted();
  void MainMenu();
  void Exit();
  void ErrorHandler(int errorCode);
  void RestoreStartDrives();

  // Screens.
  void ShowHeader();
  void Ask(int slotNumber);
  void ShowHeaderAndAsk(int slotNumber);
  void ShowHeaderLineAndAsk(int slotNumber);
  void ShowHeaderLine();
  void Colour(int i);
  void Print(std::string_view text);
  void PrintAt(int row, int column, std::string_view text);
  void EndLine(int count = 1);
  void SetWord(char escape, std::string word);

  // Lists and dates.
  // The state of the revision list (Create): false after F1 or with none.
  bool SelectStateFromRevisionList();
  // The state of the index (Edit, Delete, diskette, Print); `forPrint`
  // names no drive when there are none. False after F1 or with none.
  bool SelectStateFromIndex(bool forPrint);
  bool SelectCompany();
  // The revision of the chosen state, company and user code; false after F1
  // or with none. `label`: "Editing", "Deleting", "Creating", "Printing".
  bool SelectRevision(std::string_view label);
  void ListRevisionContents(const IndexedEntry& revision);
  // The date entry of slot 35; false after F1 at its first position.
  bool EnterDate(std::string& date);

  std::string CompanyName(int companyNumber) const;
  std::string CompanyNaic(int companyNumber) const;
  std::string StateName(std::string_view code) const;

  platform::Console& console_;
  common::ScreenDriver driver_;
  common::ScreenDriverParameters p_;
  MultMgrAnswers answers_;
  MultMgrLists lists_;

  formats::SystemWorkRecord work_;
  formats::CompanyProfileRecord profile_;
  bool profileLoaded_ = false;
  formats::ParameterFile zqp_;
  std::array<std::string, 6> drivePrefix_{};  // index 0 = entry 1
  std::string workPrefix_;
  platform::DriveMap startDrives_;
  char userCode_ = 'O';
  int companyCount_ = 0;
  int networkKind_ = 0;
  std::optional<MultiplierFiles> files_;

  bool tablesReady_ = false;
  int step_ = step::kStartUp;
  int titleLength_ = 0;
  std::string headerLine_;
  std::string errorDetail_;

  // The working choice of the options.
  std::string stateCode_;
  std::string stateName_;
  int companyNumber_ = 0;
  std::vector<IndexedEntry> stateRevisions_;
  IndexedEntry chosenRevision_;
};

// MULTMGR.EXE: the console from the environment, then MultMgr::Run.
int MultMgrMain();

}  // namespace zq::multipliers
