// Loading the revisions of an identified disk, one record after another.
#include <cctype>

#include "formats/coding.hpp"
#include "formats/revision_disk.hpp"
#include "formats/revision_list.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "revload/revision_loader.hpp"

namespace zq::revload {
namespace {

// A revision id from a disk: letters and digits, and the "-" of the
// experience-rating ids ("EX-..."); blanks pad it.
bool IsPlainRevisionId(std::string_view id) {
  const std::string trimmed = formats::TrimRight(id);
  if (trimmed.empty()) return false;
  for (const char c : trimmed) {
    if (c != '-' && !formats::IsPlainCode(std::string_view(&c, 1))) return false;
  }
  return true;
}

// A state from a disk: two blanks (countrywide), "++" or two letters or digits.
bool IsPlainState(std::string_view state) {
  return state == "  " || state == "++" || (state.size() == 2 && formats::IsPlainCode(state));
}

}  // namespace

void RevisionLoader::LoadDisk() {
  constexpr int kCounter = formats::ParameterFile::kRevisionCounter;
  for (;;) {
    const std::int64_t current = zqp_.Integer(kCounter);
    if (current > descriptionFile_.RecordCount()) break;
    const formats::RevisionRecord record =
        formats::RevisionRecord::Decode(descriptionFile_.Get(current));
    LoadRevision(record);
    zqp_.SetInteger(kCounter, static_cast<std::int16_t>(zqp_.Integer(kCounter) + 1));
  }
  FinishDisk();
}

void RevisionLoader::LoadRevision(const formats::RevisionRecord& record) {
  constexpr int kCounter = formats::ParameterFile::kRevisionCounter;
  step_ = 1;
  const std::string state = formats::ListStateCode(record.stateCode);
  if (!IsPlainState(record.stateCode.substr(0, 2)) || !IsPlainRevisionId(record.revisionId)) {
    Say("  Revision refused: its state or revision id is not a plain code");
    return;
  }
  // The 99-revisions warning, for the first record of a disk only.
  if (zqp_.Integer(kCounter) == 1 && state != "CW") {
    int all = 0;
    int programCodeOne = 0;
    formats::CountStateRevisions(platform::HostPath(Data(std::string(formats::kRevisionListName))),
                                 state, all, programCodeOne);
    if (all >= 99 || (programCodeOne >= 18 && 2 * programCodeOne + all >= 135)) {
      Ask(prompt::kTooManyRevisions, false);
    }
  }
  lastRevisionId_ = record.revisionId;
  zqp_.SetInteger(formats::ParameterFile::kCurrentProgramCode, record.programCode);
  step_ = 2;
  Say("Reading in ", false);
  if (!statusText_.empty()) {
    formats::AppendLogLine(platform::HostPath(Program(std::string(formats::kRevisionGroupLogName))),
                           formats::RevisionLogLine(state, record.programCode, record.revisionId));
  }
  if (state == "CW") {
    Say("System Files " + record.revisionId);
  } else {
    Say(state + "  Revision " + record.revisionId);
  }
}

void RevisionLoader::FinishDisk() {
  step_ = 90;
  identificationHandler_ = false;
  descriptionFile_.Close();
}

}  // namespace zq::revload
