// The choices every option of the multiplier program starts with: the
// state, the company, the revision, and the effective date.
#include <filesystem>
#include <system_error>

#include "common/console/screen_output.hpp"
#include "formats/revision_record.hpp"
#include "multipliers/multmgr.hpp"
#include "platform/ascii_text.hpp"
#include "platform/clock.hpp"
#include "platform/record_file.hpp"

namespace zq::multipliers {
namespace {

// Keeps the last two digits with a leading zero, so 7 gives "07" and 125 gives "25". The number
// must not be negative.
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

// Offers the states that have an entry in the state table of the ZQREV list, then leaves the
// choice to ChooseState.
bool MultMgr::SelectStateFromRevisionList() {
  step_ = step::kStateList;
  lists_.states.clear();
  std::vector<std::string> codes;
  const std::string path = drivePrefix_[2] + "ZQREV";
  std::error_code ec;
  const std::filesystem::path host = platform::HostPath(path);
  if (std::filesystem::is_regular_file(host, ec)) {
    platform::RecordFile file = platform::RecordFile::Open(
        host, formats::RevisionListHeader::kRecordSize, platform::OpenMode::kReadOnly);
    // An empty file has no header record to decode.
    if (file.Lof() > 0) {
      const formats::RevisionListHeader header = formats::RevisionListHeader::Decode(file.Get(1));
      // The state table is used only under a sorted mark. A list that is absent, empty or unsorted
      // leaves no codes and ends in the "none defined" message.
      if (header.IsSorted()) {
        // States 0 to 51 of the list's table are those of the multiplier
        // states in the same order; countrywide is never offered.
        for (int i = 0; i <= 51; ++i) {
          if (header.stateIndexTable[i] <= 0) continue;
          // Code and name are added together, because ChooseState uses one subscript for both
          // lists.
          codes.emplace_back(formats::kMultiplierStateTable[static_cast<std::size_t>(i)].code);
          lists_.states.emplace_back(
              formats::kMultiplierStateTable[static_cast<std::size_t>(i)].name);
        }
      }
    }
  }
  if (codes.empty()) {
    SetWord('x', "States");
    ShowHeader();
    p_.hintSlot1 = slot::kPressReturn;
    Ask(slot::kNoneDefined);
    // Leaves F1's text as the answer, so the caller sees the same result as when the user goes
    // back.
    p_.answerText = p_.keyText1;
    return false;
  }
  return ChooseState(codes);
}

// The state asked for among codes (the names in lists_.states); one state
// is taken without asking.
bool MultMgr::ChooseState(const std::vector<std::string>& codes) {
  if (codes.size() == 1) {
    answers_.stateChoice = 1;
  } else {
    // The prompt's count follows the list, which differs from call to call.
    p_.promptTable.PT(slot::kStateChoice, common::PT_COUNT) =
        static_cast<std::int16_t>(codes.size());
    ShowHeaderAndAsk(slot::kStateChoice);
    if (LeftWithF1() || LeftWithF2()) return false;
  }
  // The codes must not be empty, or the upper bound would fall below the lower; both callers
  // return before that. Choice 1 is subscript 0.
  const int choice = std::clamp<int>(answers_.stateChoice, 1, static_cast<int>(codes.size()));
  stateCode_ = codes[static_cast<std::size_t>(choice - 1)];
  stateName_ = lists_.states[static_cast<std::size_t>(choice - 1)];
  return true;
}

// Takes the states from the multiplier index itself, in the order of their first entry there. The
// flag only selects the message for an empty index.
bool MultMgr::SelectStateFromIndex(bool forPrint) {
  step_ = step::kStateList;
  lists_.states.clear();
  const std::vector<std::string> codes = files_->IndexStates();
  for (const std::string& code : codes) lists_.states.push_back(StateName(code));
  if (codes.empty()) {
    ShowHeader();
    p_.hintSlot1 = slot::kPressReturn;
    if (forPrint) {
      SetWord('x', "States");
      Ask(slot::kNoneDefined);
    } else {
      SetWord('c', drivePrefix_[0]);
      Ask(slot::kNoRevisionsOnDrive);
    }
    p_.answerText = p_.keyText1;
    return false;
  }
  return ChooseState(codes);
}

bool MultMgr::SelectCompany() {
  p_.promptTable.PT(slot::kCompanyChoice, common::PT_COUNT) =
      static_cast<std::int16_t>(lists_.companies.size());
  // The answer is kept between calls, so a number beyond the present companies falls back to 0
  // before it is offered again.
  if (answers_.companyNumber > companyCount_) answers_.companyNumber = 0;
  headerLine_ = stateName_;
  ShowHeaderLineAndAsk(slot::kCompanyChoice);
  if (LeftWithF1() || LeftWithF2()) return false;
  // Set only after an accepted answer; leaving the question keeps the earlier company.
  companyNumber_ = answers_.companyNumber;
  headerLine_ = stateName_ + std::string(10, ' ') + CompanyName(companyNumber_).substr(0, 25);
  return true;
}

// Lets the user pick one of the company's revisions in the state, with a second mode that only
// displays what a revision contains. The label is the word shown in the choosing mode. On true,
// chosenRevision_ holds the pick; on false it is unchanged.
bool MultMgr::SelectRevision(std::string_view label) {
  step_ = step::kRevisionList;
  // The member stays filled after the return, and PrintMultipliers tests it to learn why no
  // revision was chosen.
  stateRevisions_ = files_->StateEntries(stateCode_, userCode_, companyNumber_);
  if (stateRevisions_.empty()) {
    SetWord('x', "Loss Cost Multiplier Revisions for " + CompanyName(companyNumber_).substr(0, 25));
    ShowHeader();
    p_.hintSlot1 = slot::kPressReturn;
    Ask(slot::kNoneDefined);
    p_.answerText = p_.keyText1;
    return false;
  }
  lists_.revisions.clear();
  // Built in the order of stateRevisions_, so the number picked from the dates also finds the
  // entry.
  for (const IndexedEntry& e : stateRevisions_) {
    lists_.revisions.push_back(SlashedDate(e.entry.effectiveDate));
  }
  p_.promptTable.PT(slot::kRevisionChoice, common::PT_COUNT) =
      static_cast<std::int16_t>(stateRevisions_.size());
  headerLine_ = stateName_ + std::string(10, ' ') + CompanyName(companyNumber_).substr(0, 25);
  bool display = false;
  for (;;) {
    SetWord('c', display ? "Display" : std::string(label));
    answers_.revisionChoice = 0;
    p_.hintSlot3 = slot::kListContents;
    ShowHeaderLineAndAsk(slot::kRevisionChoice);
    // F3 switches to display mode, where a pick lists the revision's contents and the question
    // comes back.
    if (p_.answerText == p_.keyText3) {
      display = true;
      continue;
    }
    if (LeftWithF1() || LeftWithF2()) {
      // In display mode F1 only returns to choosing; F2 leaves from either mode.
      if (display && LeftWithF1()) {
        display = false;
        continue;
      }
      return false;
    }
    const int choice = answers_.revisionChoice;
    // The choice was reset to 0, so a question ended without a pick is asked again.
    if (choice < 1 || choice > static_cast<int>(stateRevisions_.size())) continue;
    if (display) {
      ListRevisionContents(stateRevisions_[static_cast<std::size_t>(choice - 1)]);
      continue;
    }
    chosenRevision_ = stateRevisions_[static_cast<std::size_t>(choice - 1)];
    return true;
  }
}

void MultMgr::ListRevisionContents(const IndexedEntry& revision) {
  const std::optional<formats::MultiplierRevisionHeader> header =
      files_->ReadRevisionHeader(revision.entry.fileName);
  ShowHeader();
  PrintAt(5, 1, SlashedDate(revision.entry.effectiveDate));
  for (int i = 0; i < static_cast<int>(kLineTexts.size()); ++i) {
    // Time Element and Builders' Risk are the Property line.
    const int lineCode = (i == 1 || i == 2) ? 1 : i + 1;
    PrintAt(7 + i, 1, std::string(kLineTexts[static_cast<std::size_t>(i)]));
    // Without a header the line names still appear, each with a blank date.
    std::string date = header ? header->LineEffectiveDate(lineCode) : std::string(8, ' ');
    for (char& c : date) {
      if (c == '\0') c = ' ';
    }
    PrintAt(7 + i, 23, date);
  }
  EndLine(2);
  Ask(slot::kPressReturn);
}

// Edits the date in place on the screen. False means the user backed out of the first position,
// and digits typed before that stay in the caller's string. True does not yet mean a valid date:
// the caller must also look for "~" in answerText.
bool MultMgr::EnterDate(std::string& date) {
  step_ = step::kDateEntry;
  platform::Screen& screen = console_.screen();
  SetWord('v', "Effective Date ");
  Ask(slot::kEffectiveDate);
  // The digits are written by subscript up to the eighth character, so anything but a filled date
  // of 8 is replaced by today's, as in "03/07/95".
  if (platform::TrimRight(date, platform::kBlanksAndZeros).empty() || date.size() != 8) {
    const platform::CalendarDate today = platform::Today();
    date = TwoDigits(today.month) + "/" + TwoDigits(today.day) + "/" + TwoDigits(today.year % 100);
  }
  const int row = screen.CursorRow();
  const int column = screen.CursorColumn();
  Colour(3);
  Print(date);
  // Position in the date, counted from 1. Positions 3 and 6 are the slashes, and the cursor never
  // rests on them.
  int i = 1;
  for (;;) {
    common::MoveCursor(screen, row, column + i - 1);
    const platform::Key key = console_.ReadTypedKey();
    if (key.code == platform::KeyCode::kCtrlC) throw platform::UserBreak();
    std::string answer;
    if (key.code == platform::KeyCode::kChar && key.ch == '|') {
      // A function key's text: "|" and its digit, then its Return.
      const platform::Key digit = console_.ReadTypedKey();
      if (digit.code == platform::KeyCode::kChar) answer = std::string("|") + digit.ch;
      // Takes the Return that follows the digit; left waiting, it would be read as Enter and
      // accept the date.
      if (console_.KeyWaiting()) console_.ReadTypedKey();
    }
    const bool back = answer == p_.keyText1 || key.code == platform::KeyCode::kBackspace;
    // Enter takes the date as it stands, wherever the cursor is.
    if (key.code == platform::KeyCode::kEnter || answer == p_.keyText2) break;
    if (back) {
      if (i == 1) {
        Colour(0);
        p_.answerText = p_.keyText1;
        return false;
      }
      --i;
      // Going back from 4 gives 3, a slash, and so lands on 2.
      if (i == 3 || i == 6) --i;
      continue;
    }
    if (key.code == platform::KeyCode::kChar && platform::IsAsciiDigit(key.ch)) {
      date[static_cast<std::size_t>(i - 1)] = key.ch;
      common::MoveCursor(screen, row, column + i - 1);
      Print(std::string(1, key.ch));
      ++i;
      // After the digit at 2 the cursor goes to 4. The digit at 8 makes the position 9, which ends
      // the entry.
      if (i == 3 || i == 6) ++i;
      if (i > 8) break;
    }
  }
  Colour(0);
  p_.answerText.clear();
  if (!ValidateDate(date)) {
    ShowHeader();
    p_.hintSlot1 = slot::kPressReturn;
    Ask(slot::kInvalidDate);
    p_.answerText = "~";
  }
  return true;
}

}  // namespace zq::multipliers
