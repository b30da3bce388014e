/*
 * Runs one session of the multiplier program on a console: Run goes through start-up, login, the
 * menu loop and the exit, and turns failures into an error screen and an exit status. Start-up has
 * a fixed order, since the work file supplies the path prefixes, colours and network kind that the
 * later reads and the index access need. The screen methods share one parameter block, p_, which
 * carries colours, titles, prompts and the last answer from call to call. step_ is set as each
 * stage begins, so a DosError caught far from its origin can still be shown with the place it
 * arose.
 */
#include "multipliers/multmgr.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "common/console/screen_header.hpp"
#include "common/console/screen_output.hpp"
#include "common/files/dos_services.hpp"
#include "common/files/locks.hpp"
#include "formats/shell_handover_file.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/record_file.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

constexpr std::string_view kMainTitle = "Loss Cost Multipliers";
constexpr std::string_view kErrorTitle = "Loss Cost Error Handler";
constexpr int kHeaderRow = 5;

// One item of a login file line as the runtime's INPUT # takes it: leading
// blanks skipped, up to the comma, trailing blanks dropped; a quoted item
// runs to its quote.
std::vector<std::string> LineItems(std::string_view line) {
  std::vector<std::string> items;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::string item;
    if (i < line.size() && line[i] == '"') {
      // A quote that is never closed takes the rest of the line. Text between the closing quote
      // and the next comma is dropped: "AB"x,C gives AB and C.
      const std::size_t close = line.find('"', i + 1);
      item = std::string(
          line.substr(i + 1, close == std::string_view::npos ? line.npos : close - i - 1));
      i = close == std::string_view::npos ? line.size() : close + 1;
      const std::size_t comma = line.find(',', i);
      i = comma == std::string_view::npos ? line.size() : comma;
    } else {
      const std::size_t comma = line.find(',', i);
      const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      item = platform::Trim(line.substr(i, end - i), platform::kBlanksAndZeros,
                            platform::kBlanksAndZeros);
      i = end;
    }
    items.push_back(item);
    // The test comes after the push, so an empty line still yields one empty item and callers may
    // read items[0] unchecked. A comma at the very end also counts: "A," gives A and an empty
    // item.
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return items;
}

// The two digits at `at` as a number from 0 to 99, or -1 when the text ends too soon or either
// character is no digit. Callers must test for -1 or clamp it.
int Digits(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return -1;
  const char a = text[at];
  const char b = text[at + 1];
  if (!platform::IsAsciiDigit(a) || !platform::IsAsciiDigit(b)) {
    return -1;
  }
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

// ---- pure rules ---------------------------------------------------------

LoginLookup LookUpUserCode(const std::vector<std::string>& logLines, std::string_view loginId) {
  LoginLookup result;
  // Trimming and upper-casing let a login stored as "js  " match the line "JS,a", which gives the
  // code 'A'.
  const std::string wanted = platform::AsciiUpper(
      platform::Trim(loginId, platform::kBlanksAndZeros, platform::kBlanksAndZeros));
  for (const std::string& line : logLines) {
    const std::vector<std::string> items = LineItems(line);
    if (platform::AsciiUpper(items[0]) != wanted) continue;
    // The first matching line decides.
    const std::string code = platform::AsciiUpper(items.size() > 1 ? items[1] : std::string());
    // A matching line without a code is treated like an unknown ID. The search stops here, so a
    // later line with the same ID and a valid code is not reached.
    if (code.empty()) break;
    if (code.size() != 1 || !platform::IsAsciiLetterOrDigit(code[0])) {
      result.refusal =
          "The user code of this login ID in the Loss Cost ID file is not one "
          "letter or digit.";
      return result;
    }
    result.accepted = true;
    result.userCode = code[0];
    return result;
  }
  result.refusal = "Login ID not found in Loss Cost ID file.";
  return result;
}

ExitHandover ExitHandoverLines(bool installerFlag, std::string_view returnProgram) {
  ExitHandover handover;
  // Tested first, so under the installer flag the return program is not looked at and cannot cause
  // a refusal.
  if (installerFlag) {
    handover.lines.push_back(formats::ShellRunLine("INSTALL.EXE "));
    return handover;
  }
  const std::string program =
      platform::Trim(returnProgram, platform::kBlanksAndZeros, platform::kBlanksAndZeros);
  if (!platform::IsPlainDosName(program)) {
    handover.refusal = "The return program \"" + program + "\" in ZQP is not a program name.";
    return handover;
  }
  // The check above ran on the trimmed name, while the line is built from the string as it was
  // passed in, padding included.
  handover.lines.push_back(formats::ShellRunLine(std::string(returnProgram)));
  return handover;
}

bool ValidateDate(std::string_view date) {
  // The length is tested first because positions 2 and 5 are indexed directly. Characters after
  // the eighth are ignored.
  if (date.size() < 8 || date[2] != '/' || date[5] != '/') return false;
  const int mm = Digits(date, 0);
  const int dd = Digits(date, 3);
  const int yy = Digits(date, 6);
  // Digits gives -1 for anything unreadable. The lower bounds of month and day catch that by
  // themselves; the year may be 00 and so needs its own test.
  if (mm < 1 || mm > 12 || dd < 1 || dd > 31 || yy < 0) return false;
  // Months of 31 days are marked 1, February has its own rule.
  constexpr std::string_view kLongMonths = "101010110101";
  // Two digits are enough for the leap rule: 00 divides by 4 and allows 02/29/00, while 94 leaves
  // 2 and refuses 02/29/94.
  if (mm == 2) return dd <= (yy % 4 == 0 ? 29 : 28);
  // Month 4 reads index 3, a '0', so 04/31/94 fails; month 5 reads index 4, a '1', so 05/31/94
  // passes.
  if (kLongMonths[static_cast<std::size_t>(mm - 1)] == '0' && dd > 30) return false;
  return true;
}

int DateToDayNumber(std::string_view date) {
  // Unreadable parts count as 0, so an invalid date still gets a number: a blank one gives 61 - 91
  // = -30. The result orders dates properly only when they have passed ValidateDate.
  const int mm = std::max(Digits(date, 0), 0);
  const int dd = std::max(Digits(date, 3), 0);
  int yy = std::max(Digits(date, 6), 0);
  // Years 50 to 99 become negative, which puts them before 00 to 49: 01/01/94 has year -6 and
  // gives 1 - 2190 = -2189, while 01/01/00 gives 1.
  if (yy > 49) yy -= 100;
  // Single precision, as the day numbers were always computed.
  const float monthDays = static_cast<float>(mm + 2) * 30.55f;
  // The month term yields the days before the month. January gives 91 - 91 = 0 and February 122 -
  // 91 = 31; from March on the middle term takes off 2 for the short February, so March gives 152
  // - 2 - 91 = 59.
  return dd + 365 * yy + static_cast<int>(std::floor(monthDays)) - 2 * ((mm + 10) / 13) - 91;
}

std::string SlashedDate(std::string_view mmddyy) {
  std::string d(mmddyy.substr(0, 6));
  // Padding to six characters keeps the substr calls in range for short input: "0101" becomes
  // "01/01/  ". Nothing is validated here.
  d.resize(6, ' ');
  return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 2);
}

std::string UnslashedDate(std::string_view date) {
  std::string d(date.substr(0, 8));
  d.resize(8, ' ');
  // Positions 2 and 5 are skipped whatever they hold. An empty date comes out as six blanks.
  return d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2);
}

// ---- the program --------------------------------------------------------

MultMgr::MultMgr(platform::Console& console) : console_(console), driver_(console) {
  // These standard colours and frame characters hold until ReadWorkFile copies in those of the
  // settings record.
  const common::ScreenStyle style = common::ScreenStyle::Standard();
  p_.colours = style.colourAttributes;
  p_.frameCharacters = style.frameCharacters;
  p_.headerRow = kHeaderRow;
  p_.headerTitle = std::string(kMainTitle);
}

// i is an index into the configured attributes, not a colour value. In the code here 0 is plain
// text, 1 emphasis and 5 the standby notice.
void MultMgr::Colour(int i) {
  common::SetForeground(console_.screen(), common::Colour(p_.colours, i));
}

void MultMgr::Print(std::string_view text) { common::PutText(console_.screen(), text); }

void MultMgr::PrintAt(int row, int column, std::string_view text) {
  common::MoveCursor(console_.screen(), row, column);
  Print(text);
}

void MultMgr::EndLine(int count) { common::EndLine(console_.screen(), count); }

void MultMgr::SetWord(char escape, std::string word) {
  // 'A' to 'Z' give words 1 to 26 and 'a' to 'z' 27 to 52, so 'C' is 3 and 'c' is 29. The escape
  // must be a letter: '[' would share 27 with 'a'.
  const int n = escape >= 'a' ? escape - 'a' + 27 : escape - 'A' + 1;
  p_.dictionary.SetWord(n, std::move(word));
}

void MultMgr::ShowHeader() {
  common::ShowScreenHeader(console_.screen(), p_.frameCharacters, p_.headerTitle, titleLength_,
                           kHeaderRow, p_.colours);
}

void MultMgr::Ask(int slotNumber) {
  // LeftWithF1 and LeftWithF2 look at the answer held in p_, so they must be tested before the
  // next Ask.
  p_.promptSlot = static_cast<std::int16_t>(slotNumber);
  driver_.Ask(p_);
}

void MultMgr::ShowHeaderAndAsk(int slotNumber) {
  ShowHeader();
  Ask(slotNumber);
}

void MultMgr::ShowHeaderLine() {
  // Centres the line on 80 columns: 20 characters start at column 30. Halves go to the even
  // column, so 5 characters start at 38 (from 37.5) and 7 at 36 (from 36.5). From 79 characters on
  // the result would be 0 or less and is raised to 1.
  const int column =
      static_cast<int>(std::nearbyint(40.0f - static_cast<float>(headerLine_.size()) / 2.0f));
  PrintAt(4, std::max(column, 1), headerLine_);
}

void MultMgr::ShowHeaderLineAndAsk(int slotNumber) {
  ShowHeader();
  ShowHeaderLine();
  // The header line was printed on row 4, so the cursor has to be moved below the header before
  // the prompt is drawn.
  common::MoveCursor(console_.screen(), 6, 1);
  Ask(slotNumber);
}

std::string MultMgr::CompanyName(int companyNumber) const {
  // Company numbers start at 1, the array at 0. Without a profile or outside 1 to 6 the caller
  // gets a blank field of full width instead of an error; CompanyNaic follows the same rule with 9
  // characters.
  if (!profileLoaded_ || companyNumber < 1 || companyNumber > 6) return std::string(60, ' ');
  return profile_.companyNames[companyNumber - 1];
}

std::string MultMgr::CompanyNaic(int companyNumber) const {
  if (!profileLoaded_ || companyNumber < 1 || companyNumber > 6) return std::string(9, ' ');
  return profile_.companyCodes[companyNumber - 1];
}

std::string MultMgr::StateName(std::string_view code) const {
  const int i = formats::MultiplierStateIndex(code);
  // A code that is not in the table is shown as it stands.
  return i < 0 ? std::string(code)
               : std::string(formats::kMultiplierStateTable[static_cast<std::size_t>(i)].name);
}

// ---- start-up -----------------------------------------------------------

void MultMgr::ReadWorkFile() {
  step_ = step::kWorkFile;
  // The prefix is put directly in front of the file names, so ZQD has to bring its own trailing
  // separator.
  workPrefix_ = platform::EnvironmentValue("ZQD");
  // With ZQD empty the work files are those of the current directory.
  const std::string path = workPrefix_ + "ZQWORK";
  platform::RecordFile file =
      platform::RecordFile::Open(platform::HostPath(path), formats::SystemWorkRecord::kRecordSize,
                                 platform::OpenMode::kReadOnly);
  // The length is checked before the record is read, since drives, colours and network kind are
  // all taken from it and start-up cannot go on without them.
  if (file.Lof() < formats::SystemWorkRecord::kRecordSize) {
    throw DosError(dos_error::kInputPastEnd, "ZQWORK holds no settings record");
  }
  work_ = formats::SystemWorkRecord::Decode(file.Get(1));
  file.Close();
  // Entries are numbered from 1. Index 0 is the program drive and index 2 the place of the company
  // profile.
  for (int entry = 1; entry <= 6; ++entry) {
    drivePrefix_[static_cast<std::size_t>(entry - 1)] = work_.DrivePrefix(entry);
  }
  for (int i = 0; i < 6; ++i) p_.colours[static_cast<std::size_t>(i)] = work_.colourAttributes[i];
  for (int i = 0; i < 14; ++i)
    p_.frameCharacters[static_cast<std::size_t>(i)] = work_.frameCharacters[i];
  networkKind_ = work_.networkKind();
  std::string programDrive = drivePrefix_[0];
  if (common::SelectDrive(programDrive) != common::select_drive::kSelected) {
    throw DosError(dos_error::kDiskNotReady,
                   "the program drive " + drivePrefix_[0] + " cannot be selected");
  }
  // Constructed only now because it needs the drive prefix and the network kind. CheckIndexSorted
  // dereferences it without a test, which holds because Run ends the program when start-up fails.
  files_.emplace(drivePrefix_[0], networkKind_);
  p_.headerTitle = std::string(kMainTitle);
  ShowHeader();
  Colour(5);
  Print("Please Standby");
  Colour(0);
  console_.Present();
}

void MultMgr::ReadCompanyProfile() {
  step_ = step::kCompanyProfile;
  const std::string name = platform::CheckedDosName(work_.companyProfileFileName());
  const std::string path = drivePrefix_[2] + name;
  int mask = common::dos_attribute::kReadOnly;
  // The read-only attribute is cleared before the file is opened, and the data file attributes are
  // set only after it has been closed.
  common::ClearFileAttributes(path, mask);
  std::error_code ec;
  const std::filesystem::path host = platform::HostPath(path);
  // A missing profile is no error. The error_code form keeps the test from throwing,
  // profileLoaded_ stays false and the company names come out blank. An empty file ends the same
  // way through the Lof test.
  if (std::filesystem::is_regular_file(host, ec)) {
    platform::RecordFile file = platform::RecordFile::Open(
        host, formats::CompanyProfileRecord::kRecordSize, platform::OpenMode::kReadOnly);
    if (file.Lof() > 0) {
      profile_ = formats::CompanyProfileRecord::Decode(file.Get(1), file.Get(2));
      profileLoaded_ = true;
    }
    file.Close();
    int attributes = networkKind_ == 3 ? 129 : 128;
    common::SetDataFileAttributes(path, attributes);
  }
  // Settings 10 to 16 of the profile stand for the work file's.
  if (profileLoaded_) {
    for (int s = 10; s <= 16; ++s) work_.settings[s] = profile_.Setting(s);
  }
  // Held to the range that CompanyName accepts, whatever number the settings contain.
  companyCount_ = std::clamp<int>(work_.numberOfCompanies(), 0, 6);
  lists_.companies.clear();
  for (int c = 1; c <= companyCount_; ++c)
    lists_.companies.push_back(
        platform::Trim(CompanyName(c), platform::kBlanksAndZeros, platform::kBlanksAndZeros));
}

void MultMgr::ReadParameterFile() {
  step_ = step::kParameterFile;
  // ZQP is looked for under the same prefix as ZQWORK, so ReadWorkFile must have run.
  zqp_ = formats::ParameterFile::Read(platform::HostPath(workPrefix_ + "ZQP"),
                                      formats::ParameterFile::Scope::kWhole);
}

void MultMgr::BuildProgramData() {
  step_ = step::kProgramData;
  p_.escapeClasses = common::EscapeClassTable::Standard();
  p_.dictionary = MultMgrDictionary();
  p_.promptTable = common::PromptTable(kPromptSlots);
  BuildMultMgrPromptTable(p_.promptTable, answers_, lists_);
  // These texts and the function key texts below must agree: F1 types "|1" and a return, and
  // LeftWithF1 recognises it by comparing the answer with keyText1.
  p_.keyText1 = "|1";
  p_.keyText2 = "|2";
  p_.keyText3 = "|3";
  p_.keyText4.clear();
  console_.SetFunctionKeyText(1, "|1\r");
  console_.SetFunctionKeyText(2, "|2\r");
  console_.SetFunctionKeyText(3, "|3\r");
  // Set last, because it tells ErrorHandler that the header can be drawn and that startDrives_,
  // saved just before this method runs, can be put back.
  tablesReady_ = true;
}

bool MultMgr::CheckLoginId() {
  step_ = step::kLogin;
  const std::string path = drivePrefix_[0] + "MULTMGR.LOG";
  std::error_code ec;
  const std::filesystem::path host = platform::HostPath(path);
  // Without a login file nobody is refused, and the whole office works under the user code 'O'.
  if (!std::filesystem::is_regular_file(host, ec)) {
    userCode_ = 'O';
    return true;
  }
  const LoginLookup login = LookUpUserCode(platform::ReadTextLines(host), zqp_.loginId());
  if (login.accepted) {
    userCode_ = login.userCode;
    return true;
  }
  // A refusal is no error: Run leaves out the sort check and the menu, but still goes through Exit
  // and returns the normal status.
  ShowHeader();
  PrintAt(5, 1, login.refusal);
  PrintAt(7, 1, "Press any KEY to CONTINUE");
  console_.ReadLine();
  return false;
}

void MultMgr::StartUp() {
  step_ = step::kStartUp;
  ReadWorkFile();
  ReadCompanyProfile();
  step_ = step::kLossCostDirectory;
  std::string directory = "LOSSCOST ";
  // The name has no drive, so it relies on the drive ReadWorkFile selected. A refusal is reported
  // on the screen and start-up goes on.
  if (common::MakeDirectory(directory) == common::directory_status::kRefused) {
    EndLine();
    Print(" Error creating LOSSCOST  directory");
    EndLine();
  }
  ReadParameterFile();
  // The drives as the error handler puts them back.
  startDrives_ = platform::Drives();
  BuildProgramData();
}

void MultMgr::RestoreStartDrives() { platform::Drives() = startDrives_; }

// ---- the index check, main menu and exit ----------------------------------

void MultMgr::CheckIndexSorted() {
  step_ = step::kIndexSort;
  if (files_->IndexIsSorted()) return;
  ShowHeader();
  Colour(5);
  Print("Please Standby");
  EndLine();
  Print("Sorting the Loss Cost Revision File...");
  EndLine();
  EndLine();
  Colour(0);
  console_.Present();
  // Lack of room is a result, not an exception. The user is told, the index stays as it is, and
  // the next call tries again.
  if (files_->SortIndex() == IndexSortResult::kNoRoom) {
    ShowHeader();
    p_.hintSlot1 = slot::kPressReturn;
    Ask(slot::kDiskFullSort);
  }
}

void MultMgr::MainMenu() {
  for (;;) {
    step_ = step::kMainMenu;
    // Set on each round, since an option, or a DosError that broke it off, may have left other
    // values.
    answers_.fleetChoice = 0;
    p_.headerTitle = std::string(kMainTitle);
    p_.hintSlot2 = slot::kWhenDone;
    ShowHeaderAndAsk(slot::kMainMenu);
    if (LeftWithF1() || LeftWithF2()) return;
    bool found = true;
    switch (answers_.mainChoice) {
      case 1:
        CreateMultipliers();
        break;
      case 2:
        found = EditMultipliers();
        break;
      case 3:
        found = DeleteMultipliers();
        break;
      case 4:
        found = CreateDiskette();
        break;
      case 5:
        found = LoadDiskette();
        break;
      case 6:
        found = PrintMultipliers();
        break;
      default:
        found = false;
        break;
    }
    const int choice = answers_.mainChoice;
    // LeftWithF1 now refers to the last answer inside the option, not to the one at the menu.
    // Leaving with F1, or finding no revision, skips the display question.
    if (!LeftWithF1() && (found || choice == 1)) {
      if (choice == 1 || choice == 2) AskAllowDisplay(choice == 1);
      if (choice == 4) AskAllowDisplayOnDiskette();
    }
    // An index changed by an option is sorted before the menu comes back.
    if (choice == 1 || choice == 3 || choice == 5) CheckIndexSorted();
    // Removes an F1 or F2 that ended the option, so that it cannot count as an answer to the menu.
    p_.answerText.clear();
  }
}

void MultMgr::Exit() {
  step_ = step::kExit;
  try {
    CheckIndexSorted();
  } catch (const DosError& e) {
    // The exit goes on: an index that cannot be sorted now is sorted at the
    // next start, and the user is never sent back into the menu from here.
    ErrorHandler(e.code());
  }
  // CheckIndexSorted changed the step, and errors from here on belong to the exit again.
  step_ = step::kExit;
  common::FindBuffer buffer;
  int mode = 1;
  std::string pattern = drivePrefix_[0] + "QW.EXE ";
  std::string found;
  common::FindFile(mode, pattern, found, buffer);
  // Without QW.EXE on the program drive there is no menu shell to take the lines, so none are
  // written.
  if (mode != common::find_status::kFound) return;
  const ExitHandover handover =
      ExitHandoverLines(zqp_.Flag(formats::ParameterFile::kInstallerFlag), zqp_.returnProgram());
  if (!handover.refusal.empty()) {
    ShowHeader();
    PrintAt(5, 1, handover.refusal);
    p_.hintSlot1 = 0;
    common::MoveCursor(console_.screen(), 7, 1);
    Ask(slot::kPressReturn);
    return;
  }
  formats::AppendShellHandoverLines(platform::HostPath(workPrefix_ + "QWH."), handover.lines);
}

void MultMgr::ErrorHandler(int errorCode) {
  platform::Screen& screen = console_.screen();
  if (!tablesReady_) {
    // Before the tables exist there may be no settings, so the three colours this method uses are
    // set by hand and no header is drawn.
    p_.colours[0] = 7;
    p_.colours[1] = 15;
    p_.colours[5] = 15;
    Colour(0);
    screen.Clear();
    screen.Locate(1, 1);
  } else {
    const std::string title = p_.headerTitle;
    p_.headerTitle = std::string(kErrorTitle);
    ShowHeader();
    p_.headerTitle = title;
  }
  Colour(0);
  Print("Error code ");
  Colour(1);
  // Error 25 while printing, step 700, is shown as LC25/700.
  Print("LC" + std::to_string(errorCode) + "/" + std::to_string(step_));
  Colour(0);
  EndLine(2);
  std::string message;
  switch (errorCode) {
    case dos_error::kDeviceTimeout:
    case dos_error::kDeviceFault:
    case dos_error::kOutOfPaper:
      message = "Printer not ready";
      break;
    case dos_error::kDiskFull:
    case dos_error::kDiskMediaError:
      message = errorCode == dos_error::kDiskFull ? "Disk full" : "Disk failure";
      break;
    case dos_error::kPermissionDenied:
    case dos_error::kDiskNotReady:
      message = "Disk not ready";
      break;
    default:
      message = "Program error";
      break;
  }
  Print(message);
  EndLine(2);
  Print("Press ");
  Colour(1);
  Print("Return");
  Colour(0);
  Print(" to Continue");
  const platform::Key key = console_.ReadTypedKey();
  if (key.code != platform::KeyCode::kEnter) {
    EndLine(2);
    Colour(5);
    Print("Please Standby");
    Colour(0);
    console_.Present();
  }
  // The drives and directories as they were at start-up, whatever the
  // failing step had switched.
  if (tablesReady_) RestoreStartDrives();
}

int MultMgr::Run() {
  // The outer try takes Ctrl-C and the end of scripted keys from any stage, including the key wait
  // inside ErrorHandler. The inner ones take DosError, whose effect depends on the stage: before
  // the menu it ends the program.
  try {
    try {
      StartUp();
    } catch (const DosError& e) {
      // Without settings there is no menu to go back to: the program ends.
      errorDetail_ = std::string("start-up failed: ") + e.what();
      ErrorHandler(e.code());
      return platform::kExitErrorHandler;
    }
    bool loggedIn = true;
    try {
      loggedIn = CheckLoginId();
      if (loggedIn) {
        step_ = step::kStartSort;
        CheckIndexSorted();
      }
    } catch (const DosError& e) {
      errorDetail_ = std::string("start-up failed: ") + e.what();
      ErrorHandler(e.code());
      return platform::kExitErrorHandler;
    }
    if (loggedIn) {
      // A DosError breaks off the running option only: after the error screen the menu starts
      // afresh. The loop ends when MainMenu returns normally.
      for (;;) {
        try {
          MainMenu();
          break;
        } catch (const DosError& e) {
          ErrorHandler(e.code());
        }
      }
    }
    Exit();
    return platform::kExitNormal;
  } catch (const platform::UserBreak&) {
    errorDetail_ = "ended by Ctrl-C in step " + std::to_string(step_);
    return platform::kExitErrorHandler;
  } catch (const platform::ScriptExhausted&) {
    errorDetail_ = "the keys ran out in step " + std::to_string(step_);
    return platform::kExitScriptRanOut;
  }
}

int MultMgrMain() {
  platform::Console& console = platform::TheConsole();
  MultMgr program(console);
  const int status = program.Run();
  // The console is finished before the detail goes to the error stream, so the message does not
  // fall into the program's screen.
  console.Finish();
  if (!program.errorDetail().empty()) std::cerr << "MULTMGR: " << program.errorDetail() << "\n";
  return status;
}

}  // namespace zq::multipliers
