// Diskettes of multiplier revisions: one revision copied to the source
// drive, and the revisions of a diskette loaded into LOSSCOST under the
// local company whose NAIC code they carry.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/console/screen_output.hpp"
#include "common/files/block_copy.hpp"
#include "common/files/dos_services.hpp"
#include "common/files/locks.hpp"
#include "multipliers/multmgr.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/record_file.hpp"

namespace zq::multipliers {
namespace {

// A choice in LoadDiskette counts within its page, from 1 to at most 10, not within the whole
// list.
constexpr int kPageSize = 10;

// One diskette file as its header describes it. Entries that are not usable are kept, so they
// appear in the list and are refused only when chosen.
struct DisketteRevision {
  std::string fileName;
  std::string display;  // MM/DD/YY, the state, the company
  std::string stateCode;
  std::string mmddyy;
  std::string naic;
  std::string companyName;
  bool usable = false;  // a state of the table and a date of six digits
};

bool SixDigits(std::string_view text) {
  // The length test is needed as well: all_of is true for an empty text.
  return text.size() == 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return platform::IsAsciiDigit(c); });
}

// Blanks throughout or zero bytes throughout count as blank, and so does an empty code; a mixture
// of the two does not.
bool BlankCode(std::string_view code) {
  return std::all_of(code.begin(), code.end(), [](char c) { return c == ' '; }) ||
         std::all_of(code.begin(), code.end(), [](char c) { return c == '\0'; });
}

}  // namespace

// Three nested choices: state, company, revision. Leaving one goes back to the one before it, and
// leaving the state list returns false. True means that a copy was tried; disketteFile_ is set
// only if it succeeded, and AskAllowDisplayOnDiskette relies on that.
bool MultMgr::CreateDiskette() {
  step_ = step::kCreateDiskette;
  p_.headerTitle = "Create Loss Cost Multiplier Diskette";
  disketteFile_.clear();
  for (;;) {
    if (!SelectStateFromIndex(false)) return false;
    for (;;) {
      if (!SelectCompany()) break;
      for (;;) {
        if (!SelectRevision("Creating")) break;
        step_ = step::kCreateDiskette;
        revisionDate_ = SlashedDate(chosenRevision_.entry.effectiveDate);
        fileName_ = platform::TrimRight(chosenRevision_.entry.fileName, platform::kBlanksAndZeros);
        headerLine_ =
            stateName_ + " " + revisionDate_ + " " + CompanyName(companyNumber_).substr(0, 25);
        ShowHeader();
        ShowHeaderLine();
        common::MoveCursor(console_.screen(), 6, 1);
        Colour(1);
        Print("Copying revision from " + drivePrefix_[2] + fileName_ + " to " + drivePrefix_[4] +
              fileName_);
        Colour(0);
        common::MoveCursor(console_.screen(), 8, 1);
        Ask(slot::kPressReturn);
        // F1 goes back to the revision list with nothing copied.
        if (LeftWithF1()) continue;
        const std::string source = files_->RevisionPath(fileName_);
        const std::string target = drivePrefix_[4] + platform::CheckedDosName(fileName_);
        const int status = common::CopyFile(source, target);
        if (status != common::copy_status::kCopied) {
          // The copy is written beside its name and renamed when whole: a
          // failed one leaves nothing on the diskette.
          ShowHeader();
          PrintAt(6, 1,
                  "The revision could not be copied to " + drivePrefix_[4] + " (status " +
                      std::to_string(status) + ").");
          common::MoveCursor(console_.screen(), 8, 1);
          Ask(slot::kPressReturn);
          p_.answerText = p_.keyText1;
          // Returns true although the copy failed; disketteFile_ is still empty, so the display
          // question is skipped.
          return true;
        }
        disketteFile_ = target;
        return true;
      }
      // With no second company to choose, leaving the revision list goes straight back to the
      // states, and with a single state it ends the whole selection.
      if (lists_.companies.size() <= 1) break;
    }
    if (lists_.states.size() == 1) return false;
  }
}

void MultMgr::AskAllowDisplayOnDiskette() {
  if (disketteFile_.empty()) return;
  const std::filesystem::path host = platform::HostPath(disketteFile_);
  platform::RecordFile file = platform::RecordFile::Open(
      host, formats::MultiplierRevisionHeader::kRecordSize, platform::OpenMode::kUpdateExisting);
  formats::MultiplierRevisionHeader header = formats::MultiplierRevisionHeader::Decode(file.Get(1));
  // Any stored value other than 2 is offered as 1, so a header holding 0 starts the question at 1.
  answers_.displayFlag = header.allowDisplayFlag == 2 ? 2 : 1;
  ShowHeaderLineAndAsk(slot::kAllowDisplay);
  // Leaving with either key comes before the write, so the header on the diskette keeps its old
  // flag.
  if (LeftWithF1() || LeftWithF2()) return;
  header.allowDisplayFlag = answers_.displayFlag == 2 ? 2 : 1;
  file.Put(1, header.Encode());
  file.Close();
  int attributes = networkKind_ == 3 ? 129 : 128;
  common::SetDataFileAttributes(disketteFile_, attributes);
}

// Gathers the file names, reads each header, then lets the user pick revisions page by page until
// they leave. Each pick is matched to a local company, copied under a local name, indexed, and its
// header rewritten for that company. The result tells whether at least one revision was copied
// during this call, even if a later copy failed.
bool MultMgr::LoadDiskette() {
  step_ = step::kLoadDiskette;
  p_.headerTitle = "Load Loss Cost Multiplier Diskette";
  const std::string source = drivePrefix_[4];
  if (companyCount_ == 0) {
    ShowHeader();
    PrintAt(6, 1, "No company is defined in the company profile: no revision can be loaded.");
    common::MoveCursor(console_.screen(), 8, 1);
    Ask(slot::kPressReturn);
    return false;
  }
  std::vector<std::string> names;
  {
    common::FindBuffer buffer;
    int mode = 1;
    std::string pattern = source + "*.L" + userCode_ + "? ";
    std::string found;
    // A drive that is not mapped leaves the list empty and so ends in the same message as an empty
    // diskette.
    if (platform::Drives().IsMapped(platform::AsciiUpper(source[0]))) {
      for (;;) {
        common::FindFile(mode, pattern, found, buffer);
        if (mode != common::find_status::kFound) break;
        names.push_back(found);
        // FindFile returns its status in mode, so mode must be set again before each further
        // search: 1 starts the search, 2 continues it with the same buffer.
        mode = 2;
      }
    }
  }
  // Loading works under user code "O": the first file found must be one.
  if (names.empty() || names.front().size() < 11 || names.front().substr(8, 3) != ".LO") {
    SetWord('c', source);
    ShowHeader();
    p_.hintSlot1 = slot::kPressReturn;
    Ask(slot::kNoRevisionsOnDrive);
    return false;
  }
  std::vector<DisketteRevision> revisions;
  for (const std::string& name : names) {
    if (name.size() < 11 || name.substr(8, 3) != std::string(".L") + userCode_) continue;
    DisketteRevision r;
    r.fileName = name;
    const std::filesystem::path host = platform::HostPath(source + name);
    platform::RecordFile file = platform::RecordFile::Open(
        host, formats::MultiplierRevisionHeader::kRecordSize, platform::OpenMode::kReadOnly);
    // A file shorter than one header record is left out of the list without a message.
    if (file.Lof() < formats::MultiplierRevisionHeader::kRecordSize) continue;
    const formats::MultiplierRevisionHeader h =
        formats::MultiplierRevisionHeader::Decode(file.Get(1));
    r.stateCode = formats::UpperStateCode(h.stateCode);
    r.mmddyy = UnslashedDate(h.effectiveDate);
    r.naic = h.naicCodes;
    r.companyName = h.companyName;
    // The state and date become part of a file name: only a state of the
    // table and a date of six digits may.
    r.usable = formats::MultiplierStateIndex(r.stateCode) >= 0 && SixDigits(r.mmddyy) &&
               ValidateDate(h.effectiveDate);
    r.display = h.effectiveDate.substr(0, 8) + "  " + h.stateCode.substr(0, 2) + "  " +
                platform::TrimRight(h.companyName.substr(0, 25), platform::kBlanksAndZeros);
    revisions.push_back(std::move(r));
  }
  // Files may have been found and all of them skipped. Leaving here also keeps the page count at 1
  // or more, which the modulo below needs.
  if (revisions.empty()) {
    SetWord('c', source);
    ShowHeader();
    p_.hintSlot1 = slot::kPressReturn;
    Ask(slot::kNoRevisionsOnDrive);
    return false;
  }
  // Rounds up: 23 revisions give (23 + 9) / 10 = 3 pages.
  const int pages = (static_cast<int>(revisions.size()) + kPageSize - 1) / kPageSize;
  int page = 0;
  bool loaded = false;
  for (;;) {
    lists_.diskRevisions.clear();
    const int first = page * kPageSize;
    // The last page may be short: with 23 revisions, page 2 starts at 20 and holds min(10, 3) = 3.
    const int count = std::min<int>(kPageSize, static_cast<int>(revisions.size()) - first);
    for (int i = 0; i < count; ++i) {
      lists_.diskRevisions.push_back(revisions[static_cast<std::size_t>(first + i)].display);
    }
    p_.promptTable.PT(slot::kLoadRevision, common::PT_COUNT) = static_cast<std::int16_t>(count);
    answers_.loadChoice = 0;
    p_.hintSlot2 = slot::kWhenDone;
    if (pages > 1) p_.hintSlot1 = slot::kNextPage;
    ShowHeaderAndAsk(slot::kLoadRevision);
    if (LeftWithF2()) return loaded;
    if (LeftWithF1()) {
      // F1 turns one page back, and on the first page it leaves.
      if (page == 0) return loaded;
      --page;
      continue;
    }
    const int choice = answers_.loadChoice;
    if (choice < 1 || choice > count || p_.answerText.empty()) {
      // An answer that picks nothing turns the page, wrapping from the last to the first; with a
      // single page the same list is shown again.
      page = (page + 1) % pages;
      continue;
    }
    // The choice is turned into an index of the whole list: page 1, choice 3 gives 10 + 3 - 1 =
    // 12.
    const DisketteRevision& r = revisions[static_cast<std::size_t>(first + choice - 1)];
    if (!r.usable) {
      ShowHeader();
      PrintAt(6, 1, "The revision " + r.fileName + " names no state or date a file may carry;");
      PrintAt(7, 1, "it is not loaded.");
      common::MoveCursor(console_.screen(), 9, 1);
      Ask(slot::kPressReturn);
      continue;
    }
    // The local company with the diskette's NAIC and second code.
    int company = 0;
    for (int c = 1; c <= companyCount_; ++c) {
      const std::string code = CompanyNaic(c);
      // Without this, a diskette with a blank code would match the first local company whose code
      // is blank too.
      if (BlankCode(code)) continue;
      if (code == r.naic) {
        company = c;
        break;
      }
    }
    if (company == 0) {
      ShowHeader();
      PrintAt(6, 1, "The Loss Cost Multiplier diskette is for: ");
      PrintAt(7, 1, platform::TrimRight(r.companyName, platform::kBlanksAndZeros));
      PrintAt(7, 55, "NAIC Code: " + r.naic);
      common::MoveCursor(console_.screen(), 9, 1);
      p_.promptTable.PT(slot::kCompanyChoice, common::PT_COUNT) =
          static_cast<std::int16_t>(lists_.companies.size());
      answers_.companyNumber = 0;
      Ask(slot::kCompanyChoice);
      if (LeftWithF1() || LeftWithF2()) continue;
      // An answer of 0 becomes company 1, and one that is too high becomes the last company. The
      // early return for no companies guarantees that the upper bound is at least 1.
      company = std::clamp<int>(answers_.companyNumber, 1, companyCount_);
    }
    // The local name is built from the header's state and date and the local company, not from the
    // name on the diskette.
    const std::string target =
        formats::MultiplierRevisionFileName(r.stateCode, r.mmddyy, userCode_, company);
    // Asked before the copy, since afterwards the file exists in either case.
    const bool replaces = files_->RevisionExists(target);
    if (replaces) {
      ShowHeader();
      PrintAt(5, 1, "Loss Cost Multiplier Revision already exists for ");
      PrintAt(7, 1, r.display);
      PrintAt(9, 1, "Press ");
      Colour(1);
      Print("F1 ");
      Colour(0);
      Print("to Cancel");
      common::MoveCursor(console_.screen(), 11, 1);
      Ask(slot::kPressReturn);
      if (LeftWithF1()) continue;
    }
    // Written beside the local file and renamed over it when whole: a full
    // disk never costs the revision that is there.
    const int status = common::CopyFile(source + r.fileName, files_->RevisionPath(target));
    if (status != common::copy_status::kCopied) {
      ShowHeader();
      if (status == common::copy_status::kShortWrite) {
        // The text is put into the prompt slot for this one question and cleared again afterwards.
        p_.promptTable.Text(slot::kDiskFull) = "\\1Disk Full\\0\\ \\0Press \\1F1\\0 to cancel";
        p_.hintSlot1 = slot::kPressReturn;
        Ask(slot::kDiskFull);
        p_.promptTable.Text(slot::kDiskFull).clear();
      } else {
        PrintAt(6, 1, "The revision could not be copied (status " + std::to_string(status) + ").");
        common::MoveCursor(console_.screen(), 8, 1);
        Ask(slot::kPressReturn);
      }
      p_.answerText = p_.keyText1;
      // A failed copy ends the loading, but revisions loaded earlier in this call are still
      // reported.
      return loaded;
    }
    // A replaced revision keeps its entry; one that had none gets one.
    bool indexed = false;
    for (const IndexedEntry& e : files_->ReadIndex().entries) {
      // An entry whose state is two blanks does not count, even if it names the same file.
      if (e.entry.stateCode.substr(0, 2) != "  " &&
          platform::TrimRight(e.entry.fileName, platform::kBlanksAndZeros) == target) {
        indexed = true;
      }
    }
    if (!replaces || !indexed) {
      formats::MultiplierIndexEntry entry;
      entry.stateCode = r.stateCode;
      entry.effectiveDate = r.mmddyy;
      entry.fileName = target;
      files_->AddIndexEntry(entry);
    }
    // The copy still carries the diskette's company. Name, code and number are replaced by the
    // local company's, which matters when the user chose a company with another code. If no header
    // comes back, the copy stays as it is.
    std::optional<formats::MultiplierRevisionHeader> header = files_->ReadRevisionHeader(target);
    if (header) {
      header->companyName = CompanyName(company);
      header->naicCodes = CompanyNaic(company);
      header->companyNumber = static_cast<std::int16_t>(company);
      files_->WriteRevisionHeader(target, *header);
    }
    loaded = true;
  }
}

}  // namespace zq::multipliers
