// The main-menu options of the multiplier program that make and change
// revisions: Create, Edit (line dates and territories, factor tables,
// minimum premiums), the display question and Delete.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/console/screen_output.hpp"
#include "multipliers/multmgr.hpp"
#include "multipliers/rating_questions.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {
namespace {

// Territory 000 stands for the whole state and so excludes all others on its line. It is written
// in the padded form that TerritoryNumber returns, so the two compare as plain text.
constexpr std::string_view kEntireState = "000";

// Looks at the first two characters alone. A field of zero bytes or blanks fails the digit test
// and one starting with 00 counts as empty, while 01/01/93 passes. The rest of the date is not
// checked.
bool HoldsDate(std::string_view eight) {
  // VAL of the field: a date starts with its month's digits.
  return eight.size() >= 2 && platform::IsAsciiDigit(eight[0]) &&
         (eight[0] != '0' || eight[1] != '0');
}

}  // namespace

// Turns typed text into the three-digit form used in the records. Blank text, more than three
// characters or anything but digits gives no value, and the callers then ask again.
std::optional<std::string> MultMgr::TerritoryNumber(std::string_view typed) {
  const std::string t = platform::Trim(typed);
  if (t.empty() || t.size() > 3) return std::nullopt;
  for (char c : t) {
    if (!platform::IsAsciiDigit(c)) return std::nullopt;
  }
  // 7 becomes 007 and 12 becomes 012. A typed 0 becomes 000, which means the entire state.
  return std::string(3 - t.size(), '0') + t;
}

// Line code 8 takes the entry at index 7. A code outside 1 to 10 gives an empty text instead of
// reading past the table.
std::string MultMgr::LineText() const {
  if (lineCode_ < 1 || lineCode_ > 10) return std::string();
  std::string text(kLineTexts[static_cast<std::size_t>(lineCode_ - 1)]);
  return text;
}

// Besides returning the list, this reloads lineDates_ from the file. A date changed only in memory
// is lost by the call, so it has to be in the header first.
std::vector<std::string> MultMgr::Territories() {
  const TerritoryList list = files_->ListTerritories(fileName_, lineCode_, fleet_);
  lineDates_ = list.lineDates;
  // Twelve fields of eight characters. The highest code UpdateLineDate can make from ten line
  // choices is 11, whose field ends exactly at 96.
  lineDates_.resize(96, '\0');
  return list.territories;
}

// Called after each change to the territory records. A failed sort is shown and must be
// acknowledged, but the caller is not told and carries on.
void MultMgr::SortCheck() {
  if (files_->RevisionIsSorted(fileName_)) return;
  const int status = files_->SortRevisionRecords(fileName_);
  if (status != 0) {
    ShowHeader();
    Print("Error in Sorting --- " + std::to_string(status));
    EndLine(2);
    Ask(slot::kPressReturn);
  }
}

// ---- Create -----------------------------------------------------------------

bool MultMgr::AddIndexEntry(const std::string& date, bool& carried) {
  // Tells the caller who makes the file. After a true return, carried means the file is already
  // there as a copy; otherwise the caller still has to create it.
  carried = false;
  const std::string mmddyy = UnslashedDate(date);
  const int newDay = DateToDayNumber(date);
  // The lowest date the day-number formula knows serves as the mark for no earlier revision found.
  std::string best = "01/01/50";
  bool exists = files_->RevisionExists(fileName_);
  for (const IndexedEntry& e : files_->StateEntries(stateCode_, userCode_, companyNumber_)) {
    if (e.entry.effectiveDate == mmddyy) {
      exists = true;
      break;
    }
    const std::string its = SlashedDate(e.entry.effectiveDate);
    const int day = DateToDayNumber(its);
    // Keeps the latest revision that is still before the new date. With 01/01/92, 01/01/93 and
    // 01/01/95 on file, a new 07/01/94 copies from 01/01/93. Day numbers are compared because the
    // texts start with the month.
    if (DateToDayNumber(best) < day && day < newDay) best = its;
  }
  if (exists) {
    // A file of the name on disk counts as well: it is never overwritten.
    ShowHeader();
    ShowHeaderLine();
    common::MoveCursor(console_.screen(), 6, 1);
    Colour(1);
    Print("Loss Cost Multiplier Revision " + date + " already exists");
    Colour(0);
    common::MoveCursor(console_.screen(), 8, 1);
    // The answer stays in p_.answerText, and CreateMultipliers decides by it: Return or F1 leaves
    // Create, anything else asks for another date.
    Ask(slot::kReturnToCancel);
    return false;
  }
  if (best != "01/01/50") {
    const std::string from = formats::MultiplierRevisionFileName(stateCode_, UnslashedDate(best),
                                                                 userCode_, companyNumber_);
    // The copy comes before the index entry, so a failed copy leaves no entry that names a missing
    // file.
    const int status = files_->CopyRevisionFile(from, fileName_);
    if (status != 0) {
      ShowHeader();
      PrintAt(6, 1,
              "The revision of " + best + " could not be copied (status " + std::to_string(status) +
                  "); nothing was created.");
      common::MoveCursor(console_.screen(), 8, 1);
      Ask(slot::kPressReturn);
      p_.answerText = p_.keyText1;
      return false;
    }
    // The copy keeps everything of the earlier revision but its date.
    std::optional<formats::MultiplierRevisionHeader> header = files_->ReadRevisionHeader(fileName_);
    // The useless copy is removed before the error is raised. Left on disk, it would make the next
    // attempt at this date report that the revision already exists.
    if (!header) {
      files_->DeleteRevisionFile(fileName_);
      throw platform::DosError(platform::dos_error::kInputPastEnd,
                               "the revision of " + best + " is empty");
    }
    // The header keeps the date with slashes, while the index entry and the file name use the form
    // without them: 01/01/94 here, 010194 there.
    header->effectiveDate = date;
    files_->WriteRevisionHeader(fileName_, *header);
    premiums_ = header->minimumPremiums;
    carried = true;
  }
  formats::MultiplierIndexEntry entry;
  entry.stateCode = stateCode_;
  entry.effectiveDate = mmddyy;
  entry.fileName = fileName_;
  files_->AddIndexEntry(entry);
  return true;
}

// Three nested loops ask for the state, the company and the date. Backing out of one question goes
// to the loop around it, and each new revision goes straight on to EditTerritories.
void MultMgr::CreateMultipliers() {
  step_ = step::kCreate;
  p_.headerTitle = "Create Loss Cost Multipliers";
  answers_.stateChoice = 0;
  answers_.companyNumber = 0;
  if (companyCount_ == 0) {
    ShowHeader();
    PrintAt(6, 1, "No company is defined in the company profile: no revision can be created.");
    common::MoveCursor(console_.screen(), 8, 1);
    Ask(slot::kPressReturn);
    p_.answerText = p_.keyText1;
    return;
  }
  for (;;) {
    if (!SelectStateFromRevisionList()) return;
    const bool oneState = lists_.states.size() == 1;
    for (;;) {
      step_ = step::kCreate;
      if (!SelectCompany()) break;
      for (;;) {
        step_ = step::kCreate;
        // After F1 in EditTerritories the loop comes round with a new entry in the index, so the
        // index is checked again before the next date is taken.
        if (LeftWithF1()) CheckIndexSorted();
        // Zero bytes mean that no line has a date yet. HoldsDate rejects such a field, and
        // UpdateLineDate then fills in the revision date when the line is first chosen.
        lineDates_ = std::string(96, '\0');
        headerLine_ = stateName_ + std::string(10, ' ') + CompanyName(companyNumber_).substr(0, 25);
        ShowHeader();
        ShowHeaderLine();
        common::MoveCursor(console_.screen(), 6, 1);
        std::string date;
        if (!EnterDate(date)) break;
        if (p_.answerText == "~") continue;
        revisionDate_ = date;
        headerLine_ = stateName_ + " " + date + " " + CompanyName(companyNumber_).substr(0, 25);
        fileName_ = formats::MultiplierRevisionFileName(stateCode_, UnslashedDate(date), userCode_,
                                                        companyNumber_);
        bool carried = false;
        if (!AddIndexEntry(date, carried)) {
          if (p_.answerText.empty() || p_.answerText == "\r") {
            p_.answerText = p_.keyText1;
            return;
          }
          if (LeftWithF1()) return;
          p_.answerText.clear();
          continue;
        }
        // Only a revision with no predecessor starts from the 65 default premiums and a new file.
        // A carried one already has its file and has loaded its premiums, which this would
        // overwrite.
        if (!carried) {
          for (int s = 0; s < 65; ++s)
            premiums_[s] = kMinimumPremiumDefaults[static_cast<std::size_t>(s)];
          files_->CreateRevisionFile(
              fileName_, formats::NewRevisionHeader(
                             stateCode_, CompanyName(companyNumber_), CompanyNaic(companyNumber_),
                             static_cast<std::int16_t>(companyNumber_), date, premiums_));
        }
        EditTerritories();
        // F1 returns to the date question and any other way out ends Create. The revision made
        // above stays on disk in both cases.
        if (!LeftWithF1()) return;
      }
    }
    // With a single state there is nothing else to choose, so leaving the company question leaves
    // Create as well.
    if (oneState) return;
  }
}

// ---- Edit -------------------------------------------------------------------

bool MultMgr::EditMultipliers() {
  // True means that a revision was edited and left with F2, and fileName_ still names it. False
  // means that the user backed out of the selection.
  step_ = step::kEdit;
  p_.headerTitle = "Edit Loss Cost Multipliers";
  for (;;) {
    if (!SelectStateFromIndex(false)) return false;
    for (;;) {
      if (!SelectCompany()) break;
      for (;;) {
        if (!SelectRevision("Editing")) break;
        revisionDate_ = SlashedDate(chosenRevision_.entry.effectiveDate);
        // The index holds the name in a padded field. Blanks and zero bytes are cut off so that it
        // can be used as a file name.
        fileName_ = platform::TrimRight(chosenRevision_.entry.fileName, platform::kBlanksAndZeros);
        headerLine_ =
            stateName_ + " " + revisionDate_ + " " + CompanyName(companyNumber_).substr(0, 25);
        if (const auto header = files_->ReadRevisionHeader(fileName_)) {
          premiums_ = header->minimumPremiums;
        }
        EditTerritories();
        if (LeftWithF1()) continue;
        return true;
      }
      // One state and at most one company leave nothing else to select, so backing out of the
      // revision list ends the option instead of showing the same lists again.
      if (lists_.states.size() == 1 && lists_.companies.size() <= 1) return false;
    }
    if (lists_.states.size() == 1) return false;
  }
}

// The edit menu shared by Create and Edit. It returns with the F1 or F2 still in p_.answerText,
// because both callers look at that key to choose between going back and finishing.
void MultMgr::EditTerritories() {
  for (;;) {
    step_ = step::kEdit;
    p_.hintSlot2 = slot::kWhenDone;
    ShowHeaderLineAndAsk(slot::kEditMenu);
    if (LeftWithF1() || LeftWithF2()) return;
    const int choice = answers_.editChoice;
    if (choice == 3) {
      EditMinimumPremiums();
      continue;
    }
    if (choice == 1) {
      p_.hintSlot2 = slot::kWhenDone;
      ShowHeaderLineAndAsk(slot::kEditTerritories);
      if (LeftWithF1() || LeftWithF2()) continue;
    }
    // Each round starts at the line menu. The territory functions return true after F1, which asks
    // for the line again; after F2, and always after the factor tables, control goes back to the
    // edit menu.
    for (;;) {
      if (!UpdateLineDate(choice == 2)) break;
      bool again = false;
      if (choice == 2) {
        UpdateFactors();
      } else if (answers_.territoryAction == 1) {
        again = AddTerritories();
      } else {
        again = ChangeOrDeleteTerritories(answers_.territoryAction == 2);
      }
      if (!again) break;
    }
    p_.answerText.clear();
  }
}

// Asks for the line and sets lineCode_, lineDates_ and fleet_, which the territory and factor
// steps depend on, so it must run before them. False means that F1 or F2 was pressed at the line
// menu.
bool MultMgr::UpdateLineDate(bool forFactors) {
  for (;;) {
    p_.hintSlot2 = slot::kWhenDone;
    ShowHeaderLineAndAsk(slot::kLineMenu);
    if (LeftWithF1() || LeftWithF2()) return false;
    const int choice = answers_.lineChoice;
    // Choices 1 and 2 share line code 1, and later choices are one above their number: 3 gives 4
    // and 7 gives 8. Codes 2 and 3 do not arise here.
    lineCode_ = (choice == 1 || choice == 2) ? 1 : choice + 1;
    std::optional<formats::MultiplierRevisionHeader> header = files_->ReadRevisionHeader(fileName_);
    if (header) {
      lineDates_ = header->lineEffectiveDates;
      lineDates_.resize(96, '\0');
    }
    // The field's offset is eight times the code, so code 8 uses characters 64 to 71.
    const std::string lineDate = lineDates_.substr(static_cast<std::size_t>(8 * lineCode_), 8);
    bool write = false;
    // A line without a date takes the revision's date without a question. A different date already
    // there is replaced only if the user answers 1, and any other answer but F1 keeps it and goes
    // on.
    if (!HoldsDate(lineDate)) {
      lineDates_.replace(static_cast<std::size_t>(8 * lineCode_), 8, revisionDate_);
      write = true;
    } else if (DateToDayNumber(lineDate) != DateToDayNumber(revisionDate_)) {
      SetWord('c', LineText());
      SetWord('x', lineDate);
      SetWord('z', revisionDate_);
      answers_.displayFlag = answers_.displayFlag;  // the slot keeps no answer of its own
      ShowHeaderLineAndAsk(slot::kChangeLineDate);
      if (LeftWithF1()) continue;
      if (p_.answerText == "1") {
        lineDates_.replace(static_cast<std::size_t>(8 * lineCode_), 8, revisionDate_);
        write = true;
      }
    }
    // The date reaches the header at once, so no later listing of the
    // territories can lose it.
    if (write && header) {
      header->lineEffectiveDates = lineDates_;
      files_->WriteRevisionHeader(fileName_, *header);
    }
    fleet_ = FleetStatus::kNone;
    // Commercial auto keeps separate fleet and non-fleet records. Factors are edited for the kind
    // the user picks, while adding, changing or deleting a territory covers both.
    if (lineCode_ == formats::kCommercialAutoLineCode) {
      if (forFactors) {
        ShowHeaderLineAndAsk(slot::kFleetMenu);
        if (LeftWithF1()) continue;
        // The clamp keeps the cast within 1 to 3 whatever answer the prompt leaves behind.
        fleet_ = static_cast<FleetStatus>(std::clamp<int>(answers_.fleetChoice, 1, 3));
      } else {
        fleet_ = FleetStatus::kBoth;
      }
    }
    return true;
  }
}

bool MultMgr::AskEntireState() {
  ShowHeader();
  PrintAt(6, 1, "Territory 000 represents entire state");
  PrintAt(8, 1, "All other territories will be deleted ");
  common::MoveCursor(console_.screen(), 10, 1);
  Ask(slot::kAreYouSure);
  // Only an explicit 1 agrees. F1 or any other answer leaves the territories alone.
  return !LeftWithF1() && p_.answerText == "1";
}

// Gathers the typed numbers in memory and writes them in one go at the end. The result is true if
// the user left with F1, which sends the caller back to the line menu.
bool MultMgr::AddTerritories() {
  std::vector<std::string> list = Territories();
  // While 000 covers the state, a second territory would contradict it. The user has to change 000
  // to a real number first.
  if (list.size() == 1 && list[0] == kEntireState) {
    ShowHeader();
    ShowHeaderLine();
    PrintAt(6, 1, "No Valid Territories Defined");
    PrintAt(8, 1, "You must Change ");
    Colour(1);
    Print("000");
    Colour(0);
    Print(" to a valid territory ");
    PrintAt(10, 1, "before entering additional territories");
    common::MoveCursor(console_.screen(), 12, 1);
    Ask(slot::kPressReturn);
    return false;
  }
  std::vector<std::string> added;
  bool deleteOthers = false;
  bool back = false;
  for (;;) {
    SetWord('c', LineText());
    p_.hintSlot2 = slot::kWhenDone;
    ShowHeaderLineAndAsk(slot::kTerritoryEntry);
    if (LeftWithF1() || LeftWithF2()) {
      back = LeftWithF1();
      break;
    }
    const std::optional<std::string> territory = TerritoryNumber(p_.answerText);
    if (!territory) continue;  // only one to three digits name a territory
    if (*territory == kEntireState && !list.empty()) {
      if (!AskEntireState()) continue;
      deleteOthers = true;
    }
    // The list also holds the numbers typed in this round, so a repeat is caught before anything
    // is written.
    if (std::find(list.begin(), list.end(), *territory) != list.end()) {
      SetWord('x', *territory);
      ShowHeaderLine();
      p_.hintSlot1 = slot::kPressReturn;
      common::MoveCursor(console_.screen(), 12, 1);
      Ask(slot::kTerritoryExists);
      if (*territory == kEntireState) break;
      continue;
    }
    list.push_back(*territory);
    added.push_back(*territory);
    if (*territory == kEntireState) break;
  }
  // Reached after F1 as well as F2, so numbers typed before F1 are kept. The list may be empty.
  files_->AddTerritoryRecords(fileName_, lineCode_, added, fleet_);
  // The new 000 record has to be in the file and sorted before the list is read again to take out
  // the others.
  if (deleteOthers) {
    SortCheck();
    DeleteAllButEntireState();
  }
  SortCheck();
  return back;
}

// A record is removed by overwriting its line code with the two letters of the state. Read as a
// number, two capital letters lie far above the line codes, so the record no longer belongs to the
// line.
void MultMgr::DeleteAllButEntireState() {
  const std::vector<std::string> list = Territories();
  // Decoding an otherwise empty record yields the state letters as a line code, the same number
  // that ChangeOrDeleteTerritories gets from DecodeInt16.
  const formats::TerritoryFactorRecord stateMark = [&] {
    std::array<std::uint8_t, 384> bytes{};
    bytes[0] = static_cast<std::uint8_t>(stateCode_[0]);
    bytes[1] = static_cast<std::uint8_t>(stateCode_[1]);
    return formats::TerritoryFactorRecord::Decode(bytes);
  }();
  for (const std::string& t : list) {
    if (t == kEntireState) continue;
    // The first pass takes the record found under fleet_ and the second the non-fleet record. The
    // second applies to commercial auto alone, as other lines have one record per territory.
    for (FleetStatus fleet : {fleet_, FleetStatus::kNonFleet}) {
      if (fleet == FleetStatus::kNonFleet && lineCode_ != formats::kCommercialAutoLineCode) break;
      if (auto loaded = files_->LoadTerritoryFactors(fileName_, lineCode_, fleet, t)) {
        loaded->record.lineCode = stateMark.lineCode;
        files_->WriteTerritoryRecord(fileName_, loaded->recordNumber, loaded->record);
      }
      if (fleet == FleetStatus::kNonFleet) break;
    }
  }
  SortCheck();
}

// Change gives a record another territory number; delete overwrites its line code. The list is
// read afresh in every round, because the sort after each change can move records.
bool MultMgr::ChangeOrDeleteTerritories(bool change) {
  bool back = false;
  for (;;) {
    std::vector<std::string> list = Territories();
    if (list.empty()) {
      SetWord('c', LineText());
      p_.hintSlot1 = slot::kPressReturn;
      ShowHeaderLineAndAsk(slot::kNoTerritories);
      return false;
    }
    lists_.territories = list;
    // The prompt's number of choices follows the current list, which shrinks with each deletion.
    p_.promptTable.PT(slot::kTerritoryChoice, common::PT_COUNT) =
        static_cast<std::int16_t>(list.size());
    SetWord('c', LineText());
    SetWord('x', change ? "Change" : "Delete");
    answers_.territoryChoice = 0;
    p_.hintSlot2 = slot::kWhenDone;
    ShowHeaderLineAndAsk(slot::kTerritoryChoice);
    if (LeftWithF1() || LeftWithF2()) {
      back = LeftWithF1();
      break;
    }
    const int choice = answers_.territoryChoice;
    // The choice was set to 0 before the prompt, so this also catches an answer that picked
    // nothing, before it becomes an index.
    if (choice < 1 || choice > static_cast<int>(list.size())) continue;
    const std::string old = list[static_cast<std::size_t>(choice - 1)];
    std::optional<LoadedTerritory> loaded =
        files_->LoadTerritoryFactors(fileName_, lineCode_, fleet_, old);
    if (!loaded) continue;
    bool deleteOthers = false;
    formats::TerritoryFactorRecord record = loaded->record;
    if (change) {
      SetWord('y', "Territory");
      answers_.territoryText.clear();
      ShowHeaderLineAndAsk(slot::kTerritoryNumber);
      if (LeftWithF1() || LeftWithF2()) continue;
      const std::optional<std::string> territory = TerritoryNumber(p_.answerText);
      if (!territory) continue;
      // With just one territory there is nothing else to delete, so changing it to 000 needs no
      // confirmation.
      if (*territory == kEntireState && list.size() > 1) {
        if (!AskEntireState()) continue;
        deleteOthers = true;
      }
      // The old number is itself in the list, so typing it again is reported as existing and
      // changes nothing.
      if (std::find(list.begin(), list.end(), *territory) != list.end()) {
        SetWord('x', *territory);
        p_.hintSlot1 = slot::kPressReturn;
        ShowHeaderLineAndAsk(slot::kTerritoryExists);
        continue;
      }
      record.territory = *territory;
    } else {
      std::array<std::uint8_t, 2> code{static_cast<std::uint8_t>(stateCode_[0]),
                                       static_cast<std::uint8_t>(stateCode_[1])};
      record.lineCode = formats::DecodeInt16(code.data());
    }
    // A fleet record's non-fleet partner is found by its key, never by place.
    std::optional<LoadedTerritory> partner;
    if (lineCode_ == formats::kCommercialAutoLineCode && record.fleetCode == formats::kFleetCode) {
      partner = files_->LoadTerritoryFactors(fileName_, lineCode_, FleetStatus::kNonFleet, old);
    }
    files_->WriteTerritoryRecord(fileName_, loaded->recordNumber, record);
    // The non-fleet partner gets the same number or the same deletion mark, so the pair stays
    // together. A partner left behind would still carry the old territory.
    if (partner) {
      partner->record.territory = record.territory;
      partner->record.lineCode = record.lineCode;
      files_->WriteTerritoryRecord(fileName_, partner->recordNumber, partner->record);
    }
    SortCheck();
    if (deleteOthers) DeleteAllButEntireState();
  }
  SortCheck();
  return back;
}

// ---- the display flag, Delete -------------------------------------------------

void MultMgr::AskAllowDisplay(bool afterCreate) {
  std::optional<formats::MultiplierRevisionHeader> header = files_->ReadRevisionHeader(fileName_);
  if (!header) return;
  // A revision just created offers 1 as the answer, while an edited one offers what its header
  // holds. F1 or F2 leaves the stored flag as it is.
  answers_.displayFlag = afterCreate ? 1 : header->allowDisplayFlag;
  if (afterCreate) p_.headerTitle = "Loss Cost Multipliers";
  ShowHeaderLineAndAsk(slot::kAllowDisplay);
  if (LeftWithF1() || LeftWithF2()) return;
  // Only 1 or 2 is ever stored; any answer other than 2 counts as 1.
  header->allowDisplayFlag = answers_.displayFlag == 2 ? 2 : 1;
  files_->WriteRevisionHeader(fileName_, *header);
}

// Removes the index entry first and the file second. True means that a revision was chosen, even
// if the user then declined or the deletion failed; false means that the user backed out or had no
// revision to choose.
bool MultMgr::DeleteMultipliers() {
  step_ = step::kDelete;
  p_.headerTitle = "Delete Loss Cost Multipliers";
  for (;;) {
    if (!SelectStateFromIndex(false)) return false;
    for (;;) {
      if (!SelectCompany()) break;
      if (!SelectRevision("Deleting")) {
        // An empty list means that there is nothing to delete for this choice. Otherwise the user
        // just backed out and gets the company question again.
        if (stateRevisions_.empty()) return false;
        continue;
      }
      step_ = step::kDelete;
      revisionDate_ = SlashedDate(chosenRevision_.entry.effectiveDate);
      fileName_ = formats::MultiplierRevisionFileName(
          stateCode_, chosenRevision_.entry.effectiveDate, userCode_, companyNumber_);
      headerLine_ =
          stateName_ + " " + revisionDate_ + " " + CompanyName(companyNumber_).substr(0, 25);
      ShowHeader();
      ShowHeaderLine();
      common::MoveCursor(console_.screen(), 6, 1);
      Colour(5);
      Print("Loss Cost Multiplier Revision " + revisionDate_ + " is being deleted");
      Colour(0);
      common::MoveCursor(console_.screen(), 8, 1);
      Ask(slot::kAreYouSure);
      if (LeftWithF1() || p_.answerText != "1") {
        p_.answerText = p_.keyText1;
        return true;
      }
      // The record may have moved since the list was read (another
      // station's sort): only the entry that still names this revision goes.
      if (!files_->BlankIndexEntry(chosenRevision_.recordNumber, chosenRevision_.entry)) {
        ShowHeader();
        PrintAt(6, 1,
                "The revision's index entry has changed since it was chosen; nothing was deleted.");
        common::MoveCursor(console_.screen(), 8, 1);
        Ask(slot::kPressReturn);
        return true;
      }
      const int status = files_->DeleteRevisionFile(fileName_);
      // An error counts only if the file is still there. One that was already missing has reached
      // the wanted state, so no message is shown.
      if (status != 0 && files_->RevisionExists(fileName_)) {
        ShowHeader();
        PrintAt(6, 1,
                "The file " + fileName_ + " could not be deleted (DOS error " +
                    std::to_string(status) + ").");
        common::MoveCursor(console_.screen(), 8, 1);
        Ask(slot::kPressReturn);
      }
      return true;
    }
    if (lists_.states.size() == 1) return false;
  }
}

}  // namespace zq::multipliers

namespace zq::multipliers {

// Walks through 65 numbered questions, 0 to 64, and asks those that belong to the chosen line.
// Answers go into premiums_, where later questions can depend on them, and are saved to the header
// when the walk ends.
void MultMgr::EditMinimumPremiums() {
  if (const auto header = files_->ReadRevisionHeader(fileName_))
    premiums_ = header->minimumPremiums;
  const std::filesystem::path rqmp = platform::HostPath(drivePrefix_[0] + "RQMP");
  for (;;) {
    p_.hintSlot2 = slot::kWhenDone;
    ShowHeaderLineAndAsk(slot::kLineMenu);
    if (LeftWithF1() || LeftWithF2()) return;
    const int line = answers_.lineChoice;
    SetWord('c', std::string(kLineTexts[static_cast<std::size_t>(std::clamp(line, 0, 9))]));
    SetWord('Z', "Option");
    int number = 1;
    int i = 0;
    int loadedGroup = -1;
    std::vector<RatingQuestion> section;
    bool back = false;
    bool done = false;
    std::string refusal;
    std::vector<int> askedSlots;  // for F1: the slots shown, in order
    while (i >= 0 && i <= 64) {
      // Questions are read in groups of five. Question 13 belongs to group 10 and is entry 3 of
      // it, and the file is read again only when the walk enters another group.
      const int group = i / 5 * 5;
      if (group != loadedGroup) {
        section.clear();  // a fresh buffer for every load
        std::error_code ec;
        if (std::filesystem::is_regular_file(rqmp, ec)) {
          if (auto read = ParseRatingQuestions(platform::ReadTextLines(rqmp), group, refusal)) {
            section = std::move(*read);
          }
        }
        // Five entries are guaranteed even if the file is missing or the group is short, so the
        // index i % 5 stays valid.
        section.resize(5);
        loadedGroup = group;
        if (!refusal.empty()) break;
      }
      const RatingQuestion& q = section[static_cast<std::size_t>(i % 5)];
      if (!q.asked || q.lineChoice != line) {
        // A skipped question is passed in the direction of travel. Going forward here after F1
        // would return the user to the question just left.
        i += back ? -1 : 1;
        continue;
      }
      const int target = q.target % 100;
      // The sign picks the test: 12 asks the question if premium 12 equals the condition value,
      // -12 if it differs, and 0 sets no condition.
      const int conditionSlot = std::abs(q.conditionSlot) % 100;
      bool conditionMet = true;
      if (q.conditionSlot > 0) conditionMet = premiums_[conditionSlot] == q.conditionValue;
      if (q.conditionSlot < 0) conditionMet = premiums_[conditionSlot] != q.conditionValue;
      if (!conditionMet) {
        // A question that does not apply gets 0, so an earlier answer to it is neither saved nor
        // seen by later conditions.
        premiums_[target] = 0;
        i += back ? -1 : 1;
        continue;
      }
      // 0 counts as no answer yet, so the question starts from its default.
      if (premiums_[target] == 0) premiums_[target] = static_cast<std::int16_t>(q.defaultValue);
      // A target above 100 is filled in without being asked: 123 puts the default into premium 23
      // and moves on.
      if (q.target > 100) {
        i += back ? -1 : 1;
        continue;
      }
      common::PromptTable& t = p_.promptTable;
      t.Text(slot::kPremiumQuestion) =
          "\\2\\c Question " + std::to_string(number) + "\\0\\ \\ " + q.text;
      // The prompt refers to the premium itself, so the answer goes straight into the array and
      // the next question's condition already sees it.
      t.PT(slot::kPremiumQuestion, common::PT_ANSWER) = t.ReferVariable(&premiums_[target]);
      if (q.choiceCount > 0) {
        // The choices are copied into a member because the prompt table refers to them, while
        // section is emptied when the next group is read.
        lists_.premiumChoices = q.choices;
        t.PT(slot::kPremiumQuestion, common::PT_CHOICES) = t.ReferItems(lists_.premiumChoices);
        t.PT(slot::kPremiumQuestion, common::PT_COUNT) = static_cast<std::int16_t>(q.choiceCount);
      } else {
        t.PT(slot::kPremiumQuestion, common::PT_CHOICES) = 0;
        t.PT(slot::kPremiumQuestion, common::PT_COUNT) =
            q.choiceCount == 0 ? std::int16_t{32767} : static_cast<std::int16_t>(q.choiceCount);
      }
      p_.hintSlot2 = slot::kWhenDone;
      ShowHeaderLineAndAsk(slot::kPremiumQuestion);
      if (LeftWithF2()) {
        done = true;
        break;
      }
      if (LeftWithF1()) {
        back = true;
        if (number > 1) --number;
        // F1 at question 0 ends the walk, as does stepping back over skipped questions until i
        // falls below 0. back stays set in both cases, so neither is taken for a line without
        // questions.
        if (i == 0) break;
        --i;
        continue;
      }
      back = false;
      ++number;
      ++i;
    }
    // An unreadable question file leads back to the line menu past the save below, so the header
    // is not touched.
    if (!refusal.empty()) {
      ShowHeader();
      PrintAt(6, 1, refusal);
      common::MoveCursor(console_.screen(), 8, 1);
      Ask(slot::kPressReturn);
      continue;
    }
    // If number is still 1 and neither F1 nor F2 was pressed, the walk showed no question for this
    // line.
    if (!done && !back && number == 1) {
      p_.hintSlot1 = slot::kPressReturn;
      ShowHeaderLineAndAsk(slot::kNoQuestions);
      continue;
    }
    // The header is read again just before the write, so only the premiums change and its dates
    // and flags stay as they are on disk. F1, F2 and the end of the questions all save.
    if (auto header = files_->ReadRevisionHeader(fileName_)) {
      header->minimumPremiums = premiums_;
      files_->WriteRevisionHeader(fileName_, *header);
    }
  }
}

}  // namespace zq::multipliers
