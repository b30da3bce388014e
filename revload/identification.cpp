// Finding out what the source holds: the description file of a plain disk
// (ID) or a compressed one (CID), the shipment named by STATUS, and in
// download mode the next archive of the ESD subdirectory.

#include "common/files/dos_services.hpp"
#include "common/files/locks.hpp"
#include "formats/coding.hpp"
#include "formats/revision_disk.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/exit_status.hpp"
#include "platform/program_runner.hpp"
#include "revload/revision_loader.hpp"

namespace zq::revload {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

// The state code of an archive's extension, when it is one of the list's
// codes (the countrywide archive is "*.++", or "*.CW").
bool IsArchiveName(const std::string& name) {
  if (!platform::IsPlainDosName(name)) return false;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return false;
  const std::string code = platform::AsciiUpper(name.substr(dot + 1));
  if (code.size() != 2) return false;
  const int index = formats::RevisionStateIndex(code);
  return index < static_cast<int>(formats::kRevisionStateTable.size());
}

constexpr std::string_view kTitle = "New Program Disk";

}  // namespace

void RevisionLoader::IdentifyRevisionDisk() {
  for (;;) {
    if (esdMode_) LoadFromEsd();
    SetColour(0);
    identificationHandler_ = true;
    bool again = false;
    for (;;) {
      try {
        if (!FindDescriptionFile()) {
          // No description file: with a command line the run ends; without
          // one the user puts the disk in (any key) or gives up (F1).
          if (commandLineGiven_) {
            p_.dictionary.SetWord(27 + ('t' - 'a'), "New Program");
            p_.dictionary.SetWord(27 + ('d' - 'a'), prefixes_[4]);
            Ask(prompt::kNoRevisions);
            return;
          }
          p_.dictionary.SetWord(27 + ('t' - 'a'), "New Program");
          p_.dictionary.SetWord(27 + ('d' - 'a'), prefixes_[4]);
          p_.headerTitle = std::string(kTitle);
          if (Ask(prompt::kPutDisk) == "|1") return;
          again = true;
          break;
        }
        OpenDisk();
        LoadDisk();
        return;
      } catch (const DosError& e) {
        if (!identificationHandler_ ||
            (e.code() != dos_error::kPermissionDenied && e.code() != dos_error::kDiskNotReady)) {
          throw;
        }
        descriptionFile_.Close();
        ShowHeader(std::string(kTitle));
        Say("Disk Drive Not Ready");
        Say("");
        p_.dictionary.SetWord(27 + ('t' - 'a'), "New Program");
        p_.dictionary.SetWord(27 + ('d' - 'a'), "");
        p_.promptSlot = prompt::kPutDisk;
        p_.hintSlot1 = prompt::kKeyPrompt;
        driver_.Ask(p_);
        if (p_.answerText == "|1") return;
        console_.screen().Clear();
        ShowHeader(std::string(kTitle));
      }
    }
    if (!again) return;
  }
}

bool RevisionLoader::FindDescriptionFile() {
  const std::string id = Source(std::string(formats::kPlainDescriptionName));
  if (Exists(id) && std::filesystem::file_size(platform::HostPath(id)) > 0) {
    descriptionName_ = id;
    compressedSource_ = false;
    return true;
  }
  const std::string cid = Source(std::string(formats::kCompressedDescriptionName));
  if (Exists(cid)) {
    descriptionName_ = cid;
    compressedSource_ = true;
    return true;
  }
  return false;
}

void RevisionLoader::OpenDisk() {
  descriptionFile_ = platform::RecordFile::Open(platform::HostPath(descriptionName_),
                                                formats::RevisionRecord::kRecordSize,
                                                platform::OpenMode::kReadOnly);
  constexpr int kCounter = formats::ParameterFile::kRevisionCounter;
  if (zqp_.Flag(formats::ParameterFile::kLoadInProgressFlag)) {
    const std::int64_t pending = zqp_.Integer(kCounter);
    if (pending >= 1 && pending <= descriptionFile_.RecordCount()) {
      pendingRecord_ = formats::RevisionRecord::Decode(descriptionFile_.Get(pending));
    }
    zqp_.SetInteger(kCounter, static_cast<std::int16_t>(zqp_.Integer(kCounter) + 1));
  } else {
    zqp_.SetInteger(kCounter, 1);
  }
  const std::string status = Source(std::string(formats::kStatusFileName));
  if (!Exists(status)) {
    statusText_.clear();
  } else if (zqp_.Integer(kCounter) == 1) {
    std::string text = formats::ReadStatusText(platform::HostPath(status)).value_or("");
    if (!formats::IsPrintableText(text)) {
      Say("  STATUS file refused: it holds control characters");
      text.clear();
    }
    statusText_ = text;
    if (!statusText_.empty()) {
      formats::AppendLogLine(
          platform::HostPath(Program(std::string(formats::kRevisionGroupLogName))),
          formats::ShipmentLine(statusText_, descriptionFile_.RecordCount()));
    }
  }
}

void RevisionLoader::LoadFromEsd() {
  const std::string directory = prefixes_[4];
  // Only an archive of a known state code is loaded, never a left-over CID
  // or any other file; the layer's order of names decides which comes first.
  std::string archive;
  for (const std::string& name : common::MatchingFileNames(directory + "*.*")) {
    if (IsArchiveName(name)) {
      archive = name;
      break;
    }
  }
  if (archive.empty()) throw LoaderEnd{platform::kExitNormal};
  if (archive == previousArchive_) {
    // The archive of the run before is still there: its removal failed, and
    // loading it again would never end.
    Say(archive + " is still in the ESD subdirectory after it was loaded; it is not loaded again");
    throw LoaderEnd{platform::kExitErrorHandler};
  }
  esdArchive_ = archive;
  Say("Loading " + archive + " from the ESD subdirectory");
  // A CID of an earlier archive must never be taken for this one's.
  const std::string cid = directory + std::string(formats::kCompressedDescriptionName);
  if (Exists(cid) && common::DeleteFile(cid) != 0) {
    Say("Error unpacking CID from file");
    throw LoaderEnd{platform::kExitErrorHandler};
  }
  int code = 0;
  try {
    code = platform::RunCommandLine(directory + archive + " -o " + directory + " CID >NUL");
  } catch (const DosError&) {
    code = -1;
  }
  if (code != 0) {
    // The archive is not loaded, and neither is anything of an earlier one.
    Say("Error unpacking CID from file");
    if (Exists(cid)) common::DeleteFile(cid);
    throw LoaderEnd{platform::kExitErrorHandler};
  }
}

}  // namespace zq::revload
