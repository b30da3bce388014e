// Loading the revisions of an identified disk, one record after another.

#include "common/files/dos_services.hpp"
#include "common/files/locks.hpp"
#include "formats/coding.hpp"
#include "formats/revision_disk.hpp"
#include "formats/revision_list.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/text_file.hpp"
#include "revload/config_sys.hpp"
#include "revload/revision_loader.hpp"

namespace zq::revload {
namespace {

// A revision id from a disk: letters and digits, and the "-" of the
// experience-rating ids ("EX-..."); blanks pad it.
bool IsPlainRevisionId(std::string_view id) {
  const std::string trimmed = platform::TrimRight(id, platform::kBlanksAndZeros);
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

std::string Upper(std::string text) {
  text = platform::AsciiUpper(text);
  return text;
}

}  // namespace

void RevisionLoader::LoadDisk() {
  constexpr int kCounter = formats::ParameterFile::kRevisionCounter;
  for (;;) {
    const std::int64_t current = zqp_.Integer(kCounter);
    if (current > descriptionFile_.RecordCount()) break;
    CompletePendingExtraction();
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
  const std::string id = platform::TrimRight(record.revisionId, platform::kBlanksAndZeros);
  const bool single = work_.installationType() == 2;
  const bool boot = single && id.find("BOOT") != std::string::npos;
  if (single && id.find("INIT") != std::string::npos) {
    // CONFIG.SYS of the installation: the root of its program drive.
    const int fixed = FixConfigSys(prefixes_[0] + "\\CONFIG.SYS");
    if (fixed == config_status::kUnreadable)
      Say("  CONFIG.SYS cannot be read; it is left as it is");
    if (fixed == config_status::kNotWritten) Say("  CONFIG.SYS cannot be written");
  }
  if (platform::TrimRight(id, platform::kBlanksAndZeros).size() >= 6 &&
      Upper(id.substr(0, 6)) == "NONREV") {
    // Files only: nothing is recorded, and the run ends here.
    if (compressedSource_) {
      ExtractRevision(record, "");
    } else {
      CopyRevisionFiles(record, "");
    }
    HandOverToShell();
  }
  if (boot) {
    std::string root = "\\ ";
    common::ChangeDirectory(root);
  }
  if (state == "CW") {
    Say("System Files " + record.revisionId);
  } else {
    Say(state + "  Revision " + record.revisionId);
  }
  step_ = 3;
  // The files of a boot revision go to the root; the system directory is
  // current again before the list or any system file is touched.
  const std::string target = TargetDirectory(record);
  bool installed = false;
  try {
    installed =
        compressedSource_ ? ExtractRevision(record, target) : CopyRevisionFiles(record, target);
  } catch (...) {
    if (boot) ReturnToSystemDirectory();
    throw;
  }
  if (boot) ReturnToSystemDirectory();
  step_ = 4;
  const bool tools = record.description.starts_with("ccc");
  if (installed && !tools) {
    const std::int64_t entry = RecordRevision(record);
    if (!compressedSource_ && consolidationSlot_ != 0) Consolidate(record, entry, target);
  }
  // A countrywide utility revision: the utility list is built anew.
  const char kind = compressedSource_ ? record.FileName(1)[0] : record.revisionId[0];
  if (installed && state == "CW" && kind == 'U') RebuildUtilityList();
}

void RevisionLoader::RebuildUtilityList() {
  std::vector<std::string> lines;
  bool any = false;
  for (const std::string& name : common::MatchingFileNames(Program("*.UTL"))) {
    if (name == "ZQKELV.UTL" || name == "ZQUSER.UTL") continue;
    any = true;
    for (std::string& line : platform::ReadTextLines(platform::HostPath(Program(name)))) {
      lines.push_back(std::move(line));
    }
  }
  if (!any) return;
  const std::string list = Program("ZQKELV.UTL");
  int clear = common::dos_attribute::kReadOnly;
  common::ClearFileAttributes(list, clear);
  platform::ReplaceTextFile(platform::HostPath(list), lines);
  int attributes = DataAttributes();
  common::SetDataFileAttributes(list, attributes);
}

std::string RevisionLoader::TargetDirectory(const formats::RevisionRecord& record) {
  const std::string id = platform::TrimRight(record.revisionId, platform::kBlanksAndZeros);
  const int code = record.programCode;
  const bool needs = (code == 9 && !id.empty() &&
                      std::string_view("CRDTI").find(id[0]) != std::string_view::npos) ||
                     (code == 52 && !id.starts_with("BKTS0")) || (code >= 55 && code <= 58);
  if (record.description.starts_with("ccc")) {
    std::string tools = "ZQTOOLS ";
    Say("ZQTOOLS\\ directory");
    if (common::MakeDirectory(tools) == common::directory_status::kRefused) {
      Say(" Error creating ZQTOOLS directory");
    }
    return "ZQTOOLS\\";
  }
  if (code == 8) {
    const std::string sibling = SiblingDirectory(record);
    if (!IsSiblingRevision(record)) {
      // This system's own revision of the code: a sibling directory of the
      // same name is gone before its files go to the current directory.
      RemoveSiblingDirectory(sibling);
      return {};
    }
    std::string bemo = Program("\\BEMO ");
    common::MakeDirectory(bemo);
    std::string make = Program(sibling) + " ";
    Say("  Directory " + sibling);
    if (common::MakeDirectory(make) == common::directory_status::kRefused) Say("  MD Error");
    common::LocksMakeDirectory(prefixes_[5] + "INSTALL.LOK");
    return sibling + "\\";
  }
  if (!needs) return {};
  const std::string directory = ProgramDirectory(code);
  std::string make = Program(directory) + " ";
  Say(" Directory " + directory + "\\");
  if (common::MakeDirectory(make) == common::directory_status::kRefused) {
    Say(" Error creating " + directory + "\\ directory");
  }
  return directory + "\\";
}

void RevisionLoader::FinishDisk() {
  step_ = 90;
  // A revision that brought a company profile makes it the one in force.
  if (zqp_.Integer(formats::ParameterFile::kProfileInstalled) == 1) {
    ReadCompanyProfile();
    zqp_.SetInteger(formats::ParameterFile::kProfileInstalled, 0);
  }
  identificationHandler_ = false;
  CompletePendingExtraction();
  descriptionFile_.Close();
  if (zqp_.Integer(formats::ParameterFile::kWorkFileDirty) == 1) SaveWorkFile();
  WriteParameterFile();
}

}  // namespace zq::revload
