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
#include "multipliers/factor_tables.hpp"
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
  bool ChooseState(const std::vector<std::string>& codes);
  bool SelectCompany();
  // The revision of the chosen state, company and user code; false after F1
  // or with none. `label`: "Editing", "Deleting", "Creating", "Printing".
  bool SelectRevision(std::string_view label);
  void ListRevisionContents(const IndexedEntry& revision);
  // The date entry of slot 35; false after F1 at its first position.
  bool EnterDate(std::string& date);

  // The options.
  void CreateMultipliers();
  // Registers the revision: false when it exists (the message was shown)
  // or the carry-forward failed (reported); `carried` tells whether an
  // earlier revision was copied.
  bool AddIndexEntry(const std::string& date, bool& carried);
  // False when no revision was there to edit.
  bool EditMultipliers();
  void EditTerritories();
  bool UpdateLineDate(bool forFactors);
  // True after F1 (the line is asked again).
  bool AddTerritories();
  bool ChangeOrDeleteTerritories(bool change);
  bool AskEntireState();
  void DeleteAllButEntireState();
  void SortCheck();
  void UpdateFactors();
  // The territories to update (list positions from 1); false after F1.
  bool SelectTerritories(const std::vector<std::string>& list, std::vector<int>& chosen);
  // Loads the chosen records (and the non-fleet partners under "Both") and
  // the base territory's grid; false when the user cancels at a warning.
  bool CheckFleetFactors(const std::vector<std::string>& list, const std::vector<int>& chosen);
  // One table: 0 F1 (back), 1 on to the next, 2 F2 (done).
  int FactorGridScreen(const FactorTableDefinition& table, const std::vector<std::string>& list,
                       const std::vector<int>& chosen);
  void PrintFactorTable(const FactorTableDefinition& table, int& firstRow);
  void WriteGridToChosen();
  void EditMinimumPremiums();
  void AskAllowDisplay(bool afterCreate);
  // False when no revision was there to delete.
  bool DeleteMultipliers();
  // Print: false when no revision was there.
  bool PrintMultipliers();
  // The pages of every table of every territory of the chosen revision.
  void PrintRevision(int printChoice);
  // Create and load diskettes: false when nothing was there to do.
  bool CreateDiskette();
  bool LoadDiskette();
  // The display question for the copy on the diskette.
  void AskAllowDisplayOnDiskette();
  std::string LineText() const;
  // A territory typed by the user: one to three digits, as three digits.
  static std::optional<std::string> TerritoryNumber(std::string_view typed);
  std::vector<std::string> Territories();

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
  std::string fileName_;
  std::string revisionDate_;  // MM/DD/YY
  int lineCode_ = 0;
  FleetStatus fleet_ = FleetStatus::kNone;
  std::string lineDates_ = std::string(96, '\0');
  formats::CheckedArray<std::int16_t, 65> premiums_;
  // The grid of the update by shown row (1-18) and column (1-6).
  std::array<std::array<float, 7>, 19> grid_{};
  std::vector<LoadedTerritory> chosenRecords_;
  std::string disketteFile_;  // the last revision copied to the diskette
};

// MULTMGR.EXE: the console from the environment, then MultMgr::Run.
int MultMgrMain();

}  // namespace zq::multipliers
