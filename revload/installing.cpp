// Putting one revision's files in place: copied from a plain disk or
// extracted from its archive, then recorded in the revision list; only
// then are the files of the revision it replaces deleted, so a failure
// never loses an installed revision nor lists one that is not there.
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <cctype>
#include <filesystem>
#include <utility>

#include "common/files/block_copy.hpp"
#include "common/files/dos_attributes.hpp"
#include "common/files/dos_services.hpp"
#include "common/files/locks.hpp"
#include "formats/coding.hpp"
#include "formats/consolidation_mark.hpp"
#include "formats/revision_disk.hpp"
#include "formats/revision_list.hpp"
#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/program_runner.hpp"
#include "platform/text_file.hpp"
#include "revload/directory_text.hpp"
#include "revload/file_copy.hpp"
#include "revload/revision_loader.hpp"
#include "revload/run_length.hpp"

namespace zq::revload {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

// A name without a blank comes back whole, since find gives npos; one that starts with a blank
// becomes empty, which the slot loops below skip.
std::string CutAtBlank(const std::string& name) { return name.substr(0, name.find(' ')); }

// The protected-file patterns: "?" any one character but a dot or the end,
// "*" everything up to the next dot or the end; letter case counts.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  std::size_t n = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    const char c = pattern[p];
    if (c == '*') {
      while (n < name.size() && name[n] != '.') ++n;
    } else if (c == '?') {
      if (n >= name.size() || name[n] == '.') return false;
      ++n;
    } else {
      if (n >= name.size() || name[n] != c) return false;
      ++n;
    }
  }
  // Characters left over in the name mean no match: "ZQ" does not cover "ZQP".
  return n == name.size();
}

bool StartsWithOneOf(const std::string& text, std::string_view letters) {
  return !text.empty() && letters.find(text[0]) != std::string_view::npos;
}

}  // namespace

bool RevisionLoader::MatchesProtectedFile(const std::string& name) const {
  for (const std::string& pattern : protectedPatterns_) {
    if (MatchesPattern(pattern, name)) return true;
  }
  return false;
}

// Looks in the revision list for an earlier file of the same state and program whose name holds
// the word, and copies it to the new name. With no list or no earlier name it returns 0 and leaves
// copied false. Once a source is chosen copied is true even if the copy then fails, so a caller
// has to look at both results.
int RevisionLoader::CarryForward(const formats::RevisionRecord& record, const std::string& word,
                                 const std::string& name, bool& copied) {
  copied = false;
  const std::string list = Data(std::string(formats::kRevisionListName));
  if (!Exists(list)) return 0;
  const std::string state = formats::ListStateCode(record.stateCode);
  std::string best;
  const platform::RecordFile file =
      platform::RecordFile::Open(platform::HostPath(list), formats::RevisionRecord::kRecordSize,
                                 platform::OpenMode::kReadOnly);
  for (std::int64_t r = 1; r <= file.RecordCount(); ++r) {
    const formats::RevisionRecord entry = formats::RevisionRecord::Decode(file.Get(r));
    if (entry.stateCode != state || entry.programCode != record.programCode) continue;
    if (!entry.fileList[0].empty() && entry.fileList[0][0] == 'A') continue;
    // The first whole name of the 16 that holds the word.
    std::string found;
    for (const std::string& slot : entry.fileList) {
      if (slot.find(word) != std::string::npos) {
        found = platform::TrimRight(slot);
        break;
      }
    }
    // The name comes from a stored record and may become part of a path, so anything but a plain
    // name is passed over.
    if (found.empty() || !platform::IsPlainDosName(found)) continue;
    // Plain string order picks the nearest earlier name: for NY03.UMV, with NY01.UMV, NY02.UMV and
    // NY04.UMV listed, best ends as NY02.UMV. The strict comparison keeps a file from being chosen
    // as its own source.
    if (found < name && found > best) best = found;
  }
  if (best.empty()) return 0;
  copied = true;
  Say("  Copying file " + name + " from " + best);
  const int status = CopyFileKeepDate(Program(best), Program(name));
  if (status == 0) {
    int attributes = DataAttributes();
    common::SetDataFileAttributes(Program(name), attributes);
  }
  return status;
}

// Takes the slots in order, because a slot can decide what happens to the next one. A file that is
// neither optional nor copied ends the method with a DosError, not with a false result; files of
// earlier slots stay where they were put.
bool RevisionLoader::CopyRevisionFiles(const formats::RevisionRecord& record,
                                       const std::string& target) {
  const std::string id = record.revisionId;
  const std::string state = formats::ListStateCode(record.stateCode);
  // Zero means that no .OOM file has been copied yet. One copied from slot 3 sets this to 3, and
  // slot 4 is then passed over. The loop tests for zero first, as 0 + 1 would otherwise skip slot
  // 1.
  consolidationSlot_ = 0;
  for (int k = 1; k <= 16; ++k) {
    const std::string name = CutAtBlank(record.FileName(k));
    if (name.empty()) continue;
    // The file the parts build is not on the disk.
    if (consolidationSlot_ != 0 && k == consolidationSlot_ + 1) continue;
    if (!platform::IsPlainDosName(name)) {
      Say("  " + name + " refused: no plain file name");
      continue;
    }
    // The id is not trimmed in this method, so it is compared with its padding to six characters;
    // ExtractRevision trims it first and compares with the bare "ZQ".
    if (id == "ZQ    " && k == 1) {
      // The system revision names the return program; ZQP and ZQ.BAT follow it.
      zqp_.SetString(5, name);
      Say("  Creating Batch File");
      WriteParameterAndBatchFiles();
    }
    // This skip has to follow the system-revision step: slot 1 of a ZQ revision must still give
    // its name to the parameter file even when the file itself is not copied.
    if (record.programCode == 0 && state != "CW" && k == 1) continue;
    const std::string destination =
        (record.programCode == 8 && k <= 2) ? Program(name) : Program(target + name);
    const bool optional = name.find(".ENV") != std::string::npos ||
                          name.find(".SEC") != std::string::npos ||
                          name.find(".PRO") != std::string::npos;
    bool copied = false;
    // Protection applies only to a file that is already there; otherwise it is copied like the
    // rest. A kept file counts as copied, so that an optional one is entered in the work record
    // below and not reported as absent.
    if (MatchesProtectedFile(name) && Exists(destination)) {
      Say("  " + name + " on hard disk not changed");
      copied = true;
    } else if (const std::string word = name.find(".UMV") != std::string::npos   ? ".UMV"
                                        : name.find(".UM2") != std::string::npos ? ".UM2"
                                                                                 : "";
               !word.empty() && [&] {
                 // The status alone cannot decide, because CarryForward also returns 0 when it
                 // found nothing to carry.
                 bool carried = false;
                 const int status = CarryForward(record, word, name, carried);
                 if (carried && status != 0) {
                   Say("   Copy error" +
                       formats::FormatParameterInteger(static_cast<std::int16_t>(status)));
                 }
                 // A carried copy that failed leaves the disk's file to be copied.
                 return carried && status == 0;
               }()) {
      continue;
    } else {
      std::string to = destination;
      // Only the target changes here; the source is still read under the name in the slot.
      if (id == "INIT  " && name.starts_with("PXD")) to = Program("INSTALL.EXE");
      Say("  Copying file " + name);
      int clear = common::dos_attribute::kReadOnly;
      int status = 0;
      // The length test guards the look at index 5. TKELVC01.EXE has its C there, so it is
      // expanded instead of copied, and the read-only attribute is cleared on the expanded name,
      // which is the file that gets written.
      if (name.starts_with("TKELV") && name.size() > 5 && name[5] == 'C') {
        to = Program(target + formats::ExpandedTkelvName(name));
        common::ClearFileAttributes(to, clear);
        status = ExpandRunLengthFile(Source(name), to);
      } else {
        common::ClearFileAttributes(to, clear);
        // A missing source is given the block copy's status for it, so that the mapping below
        // turns it into a file-not-found error.
        status = Exists(Source(name)) ? CopyFileKeepDate(Source(name), to)
                                      : common::copy_status::kSourceNotOpened;
      }
      copied = status == 0;
      if (copied) {
        int attributes = DataAttributes();
        common::SetDataFileAttributes(to, attributes);
        if (name.find(".OOM") != std::string::npos && consolidationSlot_ == 0) {
          consolidationSlot_ = k;
        }
      } else if (!optional) {
        // The revision is not installed: its list entry and the files of the
        // revision it would replace stay as they are.
        Say("   Copy error" + formats::FormatParameterInteger(static_cast<std::int16_t>(status)));
        // The copy status becomes a DOS error code: a source that was not opened is file not
        // found, a short write is disk full, and whatever else comes back is a path/file access
        // error.
        const int code = status == common::copy_status::kSourceNotOpened ? dos_error::kFileNotFound
                         : status == common::copy_status::kShortWrite
                             ? dos_error::kDiskFull
                             : dos_error::kPathFileAccessError;
        throw DosError(code, "copy of " + name + " failed");
      }
    }
    if (optional) {
      // The extension fixes the place in the work record: .ENV is 0, .SEC is 1 and .PRO is 2. The
      // same number picks the message for an absent file.
      const int slot = name.find(".ENV") != std::string::npos   ? 0
                       : name.find(".SEC") != std::string::npos ? 1
                                                                : 2;
      if (copied) {
        std::string padded = name;
        padded.resize(12, ' ');
        work_.systemFileNames[slot] = padded;
        // The name is so far only in memory; this flag says so until SaveWorkFile has written the
        // record and set it back to 0.
        zqp_.SetInteger(formats::ParameterFile::kWorkFileDirty, 1);
        if (slot == 0) zqp_.SetInteger(formats::ParameterFile::kProfileInstalled, 1);
      } else {
        static constexpr const char* kOptional[] = {"   Optional Company", "   Optional Security",
                                                    "   Optional Producer"};
        Say(std::string(kOptional[slot]) + p_.dictionary.Word(27));
      }
    }
  }
  // An experience revision's generation file stands in slot 2.
  if (id.starts_with("EX-")) UpdateExperience(CutAtBlank(record.FileName(2)), target);
  return true;
}

// In download mode the archive chosen by LoadFromEsd is used whatever the state. Otherwise the
// first plain name with the state as its extension wins; for the countrywide state "++" is tried
// before "CW", whichever of the two was asked for. An empty result means that there is no archive.
std::string RevisionLoader::FindArchive(const std::string& state) {
  if (esdMode_) return esdArchive_;
  std::vector<std::string> codes = {state};
  if (state == "CW" || state == "++") codes = {"++", "CW"};
  for (const std::string& code : codes) {
    for (const std::string& name : common::MatchingFileNames(prefixes_[4] + "*." + code)) {
      if (platform::IsPlainDosName(name)) return name;
    }
  }
  return {};
}

// Sorts the revision's names into two lists, writes them out for the archive and builds one
// command for each list that is not empty. The commands are then run here and finished by
// CompleteExtraction, or handed to the menu shell, in which case this method does not return.
// False means that the revision must not be recorded.
bool RevisionLoader::ExtractRevision(const formats::RevisionRecord& record,
                                     const std::string& target) {
  std::vector<std::string> general;
  std::vector<std::string> product;
  const std::string id = platform::TrimRight(record.revisionId, platform::kBlanksAndZeros);
  const bool workComp = record.programCode == 9 && StartsWithOneOf(id, "CRDTI");
  for (int k = 1; k <= 16; ++k) {
    const std::string name = CutAtBlank(record.FileName(k));
    if (name.empty()) continue;
    if (!platform::IsPlainDosName(name)) {
      Say("  " + name + " refused: no plain file name");
      continue;
    }
    if (id == "ZQ" && k == 1) zqp_.SetString(5, name);
    if (name.find(".UMV") != std::string::npos || name.find(".UM2") != std::string::npos) {
      bool carried = false;
      const int status = CarryForward(
          record, name.find(".UMV") != std::string::npos ? ".UMV" : ".UM2", name, carried);
      if (carried && status != 0) {
        Say("   Copy error" + formats::FormatParameterInteger(static_cast<std::int16_t>(status)));
      }
      // A carried file stays off the lists, so the archive is not asked for it. If the carry
      // failed, the name goes on to the lists and the archive supplies the file.
      if (carried && status == 0) continue;
    }
    const std::string destination =
        (record.programCode == 8 && k <= 2) ? Program(name) : Program(target + name);
    // Leaving the name off the lists is what protects the file, since the archive overwrites
    // whatever they name.
    if (MatchesProtectedFile(name) && Exists(destination)) {
      Say("  " + name + " on hard disk not changed");
      continue;
    }
    // For program 57, R10A.EXE goes to the general list and P57.EXE to the product list. A
    // WORKCOMP revision puts all its names in the product list, so its general list stays empty.
    const bool toProduct = workComp || (record.programCode >= 56 && record.programCode <= 58 &&
                                        !name.starts_with("R10"));
    (toProduct ? product : general).push_back(name);
  }
  // This waits for the end of the loop because slot 1 has to put its name into parameter string 5
  // before the files are written.
  if (id == "ZQ") {
    Say("  Creating Batch File");
    WriteParameterAndBatchFiles();
  }
  const std::string archive = FindArchive(formats::ListStateCode(record.stateCode));
  if (archive.empty()) {
    Say("  No archive for the revision on the disk");
    return false;
  }
  const std::string fle = Program("FLE.LST");
  const std::string fle1 = Program("FLE1.LST");
  // Both lists are written even when empty: CompleteExtraction reads them by name, and a list left
  // by an earlier run would otherwise be taken for this revision's.
  platform::ReplaceTextFile(platform::HostPath(fle), general);
  platform::ReplaceTextFile(platform::HostPath(fle1), product);
  // The log has a name of its own on the work drive.
  const std::string log = Work("ZQUNPACK.LOG");
  const std::string src = prefixes_[4] + archive;
  // The commands name the lists without a path, so they count on running in the directory where
  // the lists were just written.
  std::vector<std::string> commands;
  const std::string dir = target;  // below the current directory, with its backslash
  if (!product.empty()) {
    commands.push_back(src + " -o @FLE1.LST " + (workComp ? std::string("WORKCOMP\\") : dir) +
                       " >" + log);
  }
  if (!general.empty()) {
    const bool toTarget = !workComp && !(record.programCode >= 56 && record.programCode <= 58);
    commands.push_back(src + " -o @FLE.LST" + (toTarget && !dir.empty() ? " " + dir : "") + " >" +
                       log);
  }
  // The archive writes over what its lists name: those targets lose their
  // read-only attribute first, whoever runs the commands (not for tools).
  if (!record.description.starts_with("ccc")) {
    // The directories chosen here have to agree with those in the commands above, or the attribute
    // would be cleared on files the archive does not write.
    const bool ownDirectory = !(record.programCode >= 56 && record.programCode <= 58);
    const auto clear = [&](const std::vector<std::string>& list, const std::string& directory) {
      for (const std::string& name : list) {
        std::string path = Program(directory + name);
        int mask = common::dos_attribute::kReadOnly;
        common::ClearFileAttributes(path, mask);
      }
    };
    clear(general, workComp || !ownDirectory ? std::string() : dir);
    clear(product, workComp ? std::string("WORKCOMP\\") : dir);
  }
  // With the menu shell running (KELVERR set, no command line) the shell
  // runs the archive and starts the loader again, which completes it.
  const std::string kelverr = commandLineEmpty_ ? platform::EnvironmentValue("KELVERR") : "";
  // DeferExtraction leaves by an exception, so the commands below run only when no shell takes
  // them over.
  if (!kelverr.empty()) DeferExtraction(record, archive, commands);
  // With every file carried or protected there are no commands, and the code stays 0, which
  // completes the revision. A command that fails ends the loop, so a later success cannot hide its
  // code.
  int code = 0;
  for (const std::string& command : commands) {
    Say("  Loading new revision");
    try {
      code = platform::RunCommandLine(command);
    } catch (const DosError& e) {
      code = e.code();
    }
    if (code != 0) break;
  }
  return CompleteExtraction(record, target, code);
}

// Leaves the extraction to the shell and ends the loader. At the next start OpenDisk sees the flag
// and fetches the pending record by the revision counter, and CompletePendingExtraction does the
// rest.
void RevisionLoader::DeferExtraction(const formats::RevisionRecord& record,
                                     const std::string& archive,
                                     const std::vector<std::string>& commands) {
  descriptionFile_.Close();
  AppendHandOver(Program("REVLOAD.EXE"));
  for (const std::string& command : commands) AppendHandOver(command);
  // The key has fixed places: the archive in characters 1-12, the id in 13-18 and the state from
  // 19. X.NY for ZQ in NY is "X.NY", eight blanks, "ZQ", four blanks, "NY".
  std::string key = archive;
  key.resize(12, ' ');
  std::string id = record.revisionId;
  id.resize(6, ' ');
  key += id + formats::ListStateCode(record.stateCode);
  zqp_.SetFlag(formats::ParameterFile::kLoadInProgressFlag, true);
  zqp_.SetString(0, key);
  // The flag and the key have to be on disk before the throw, because the next start knows of the
  // pending extraction only through them.
  WriteParameterFile();
  Say("  Loading new revision");
  throw LoaderEnd{platform::kExitNormal};
}

// The common end of both routes, whether the commands ran here or in the shell. It works from the
// record and the list files alone, as nothing else outlives a restart. Only a true result lets
// CompletePendingExtraction record the revision.
bool RevisionLoader::CompleteExtraction(const formats::RevisionRecord& record,
                                        const std::string& target, int code) {
  if (code > 0) {
    // Nothing of the revision is recorded: the list and the files of the
    // revision it would replace stay as they were. The log and the lists
    // are kept for a look at what failed.
    Say("Decompression Error: " + std::to_string(code));
    Say("");
    if (code == 50) Say(" Disk Full ");
    Say("Press Return to Continue");
    WaitForKey();
    return false;
  }
  const std::string id = platform::TrimRight(record.revisionId, platform::kBlanksAndZeros);
  const bool workComp = record.programCode == 9 && StartsWithOneOf(id, "CRDTI");
  // A list that does not exist reads as empty, so the loops below simply have nothing to do.
  const auto names = [&](const std::string& list) {
    const auto host = platform::HostPath(Program(list));
    std::error_code ec;
    return std::filesystem::exists(host, ec) ? platform::ReadTextLines(host)
                                             : std::vector<std::string>{};
  };
  const bool sibling = IsSiblingRevision(record);
  if (sibling) {
    // The sibling product runs on the system's own BASIC run-time.
    std::string basrun = Program("BASRUN.EXE");
    int clear = common::dos_attribute::kReadOnly;
    common::ClearFileAttributes(basrun, clear);
    const int status = CopyFileKeepDate(basrun, Program(target + "BASRUN.EXE"));
    if (status != 0) {
      Say("   Copy error" + formats::FormatParameterInteger(static_cast<std::int16_t>(status)) +
          " BASRUN.EXE");
    }
  }
  // The names were checked when the list was written, but they are now read back from disk,
  // perhaps in a later run, and are checked again before they enter a path.
  for (const std::string& name : names("FLE.LST")) {
    if (!platform::IsPlainDosName(name)) continue;
    int attributes = DataAttributes();
    if (sibling && (name == "VELOX01.EXE" || name == "PYRAM00.EXE")) {
      // These two belong in the program directory; the sibling's copy goes
      // only once the program directory's is in place.
      std::string to = Program(name);
      int clear = common::dos_attribute::kReadOnly;
      common::ClearFileAttributes(to, clear);
      const int status = CopyFileKeepDate(Program(target + name), to);
      if (status != 0) {
        Say("   Copy error" + formats::FormatParameterInteger(static_cast<std::int16_t>(status)) +
            " " + name);
        // Without a good copy in the program directory the sibling's file is not deleted, so one
        // copy remains.
        continue;
      }
      common::SetDataFileAttributes(to, attributes);
      common::DeleteFile(Program(target + name));
      continue;
    }
    common::SetDataFileAttributes(Program(target + name), attributes);
  }
  for (const std::string& name : names("FLE1.LST")) {
    if (!platform::IsPlainDosName(name)) continue;
    int attributes = DataAttributes();
    common::SetDataFileAttributes(Program((workComp ? std::string("WORKCOMP\\") : target) + name),
                                  attributes);
  }
  // An experience revision's generation file is the one named ...REV.
  if (id.starts_with("EX-")) {
    // The length test comes first because substr throws beyond the end. ECWVUX02.REV has 12
    // characters, with REV from index 9.
    for (const std::string& name : names("FLE.LST")) {
      if (name.size() == 12 && name.substr(9) == "REV") UpdateExperience(name, target);
    }
  }
  // The lists go last, after the loops above have read them.
  common::DeleteFile(Work("ZQUNPACK.LOG"));
  common::DeleteFile(Program("FLE.LST"));
  common::DeleteFile(Program("FLE1.LST"));
  return true;
}

// Finishes what DeferExtraction began, and does nothing unless the flag is set and OpenDisk found
// the record. KELVERR is read as the exit code of the shell's extraction.
void RevisionLoader::CompletePendingExtraction() {
  if (!zqp_.Flag(formats::ParameterFile::kLoadInProgressFlag) || !pendingRecord_) return;
  // Taking the record out of the member keeps a second call from completing the same revision
  // again.
  const formats::RevisionRecord record = *std::exchange(pendingRecord_, std::nullopt);
  const std::string value =
      platform::TrimRight(platform::EnvironmentValue("KELVERR"), platform::kBlanksAndZeros);
  const int code = static_cast<int>(platform::BasicValue(value));
  if (CompleteExtraction(record, TargetDirectory(record), code)) {
    RecordRevision(record);
    zqp_.SetString(0, "");
  }
  // The flag is cleared after a failure too, so the next start does not try to complete the same
  // extraction. The key is emptied only after a success.
  zqp_.SetFlag(formats::ParameterFile::kLoadInProgressFlag, false);
  WriteParameterFile();
}

// Writes the revision into the list, over the entry it matches if there is one, and then removes
// the files of the revision it replaced. Returns the number of the record written.
std::int64_t RevisionLoader::RecordRevision(const formats::RevisionRecord& record) {
  const std::string list = Data(std::string(formats::kRevisionListName));
  int clear = common::dos_attribute::kReadOnly;
  common::ClearFileAttributes(list, clear);
  Say("  Updating list of revisions");
  std::optional<formats::RevisionRecord> old;
  std::int64_t entryRecord = 0;
  {
    platform::RecordFile file =
        platform::RecordFile::Open(platform::HostPath(list), formats::RevisionRecord::kRecordSize,
                                   platform::OpenMode::kUpdate);
    const formats::RevisionListPlace place = formats::FindRevisionListPlace(file, record);
    const bool consolidation = formats::IsConsolidationRevision(record);
    formats::RevisionRecord entry = formats::MakeRevisionListEntry(record, nullptr);
    if (place.matched) {
      const formats::RevisionRecord stored =
          formats::RevisionRecord::Decode(file.Get(place.record));
      // The stored entry is kept before its record is overwritten, since its names are needed for
      // the deletion. A consolidation revision that meets an entry not yet consolidated takes the
      // record over, but old stays empty and no files are deleted.
      if (!consolidation || formats::IsConsolidatedEntry(stored)) {
        old = stored;
        entry = formats::MakeRevisionListEntry(record, &stored.description);
      }
    }
    formats::WriteRevisionListEntry(file, place.record, entry);
    entryRecord = place.record;
  }
  int attributes = DataAttributes();
  common::SetDataFileAttributes(list, attributes);
  // The deletion must follow the write. DeleteOldFiles spares names found in the list, so the new
  // entry has to be there to protect shared files, and the old one has to be gone or it would
  // protect its own.
  if (old) {
    Say("  Deleting old revision");
    DeleteOldFiles(*old);
  }
  return entryRecord;
}

// Deletes the files of a replaced revision except those that are protected or still listed. An
// empty directory means the program directory itself.
void RevisionLoader::DeleteOldFiles(const formats::RevisionRecord& old) {
  const std::string id = platform::TrimRight(old.revisionId, platform::kBlanksAndZeros);
  std::string directory;
  if ((old.programCode == 52 && !id.starts_with("BKTS0")) || old.programCode == 55 ||
      (old.programCode == 9 && StartsWithOneOf(id, "CDRTI"))) {
    directory = ProgramDirectory(old.programCode) + "\\";
  }
  // The sibling directory is the new revision's too (same state and id): only
  // what nothing needs goes, and the directory with it once it is empty.
  const bool sibling = IsSiblingRevision(old);
  if (sibling) directory = SiblingDirectory(old) + "\\";
  // Names any live entry of a revision list still needs.
  std::vector<std::string> live;
  for (const std::string& listName : common::MatchingFileNames(Data("ZQREV*.*"))) {
    // The pattern also finds names such as ZQREVX.DAT; only ZQREV with or without an extension is
    // read as a revision list.
    if (listName != "ZQREV" && !listName.starts_with("ZQREV.")) continue;
    const auto host = platform::HostPath(Data(listName));
    const platform::RecordFile file = platform::RecordFile::Open(
        host, formats::RevisionRecord::kRecordSize, platform::OpenMode::kReadOnly);
    for (std::int64_t r = 1; r <= file.RecordCount(); ++r) {
      const auto bytes = file.Get(r);
      // A record with a blank first byte is not a live entry, so its names hold nothing back.
      if (bytes[0] == ' ') continue;
      // The 192 bytes from offset 46 are the 16 file names of 12 characters each.
      live.emplace_back(reinterpret_cast<const char*>(bytes.data() + 46), 192);
    }
  }
  for (const std::string& slot : old.fileList) {
    const std::string name = CutAtBlank(slot);
    // Only plain names are ever deleted, and never AUTOEXEC.BAT.
    if (name.empty() || !platform::IsPlainDosName(name)) continue;
    if (name.find("AUTOEXEC.BAT") != std::string::npos) continue;
    // A system revision writes ZQ.BAT before it is recorded: the one there
    // now is the new revision's, whatever the old one's list says.
    if (id == "ZQ" && name == "ZQ.BAT") continue;
    // A value of 4 in this parameter lifts the protection, and protected files are then deleted
    // like the others.
    if (zqp_.Integer(formats::ParameterFile::kDeleteProtectedFiles) != 4 &&
        MatchesProtectedFile(name)) {
      continue;
    }
    bool needed = false;
    // Names starting with QW are not looked up, so they are deleted even if an entry still lists
    // them. For the rest only the name counts: an entry whose file lies in another directory keeps
    // this one too.
    if (!name.starts_with("QW")) {
      std::string padded = name;
      padded.resize(12, ' ');
      for (const std::string& names : live) {
        // Padding to 12 makes this a comparison of whole slots, so A.EXE is not found inside
        // BA.EXE. Slot k starts at 12 * k, the last one at 180.
        for (std::size_t k = 0; k < 16 && !needed; ++k) needed = names.substr(12 * k, 12) == padded;
      }
    }
    if (needed) continue;
    common::DeleteFile(Program(directory + name));
  }
  if (sibling) {
    int status = 0;
    std::string path = Program(SiblingDirectory(old)) + " ";
    RemoveDirectory(status, path);
  }
}

// Program 8 is a sibling unless its first file name starts with O or J; an empty first name counts
// as a sibling, and testing for it first guards the look at first[0].
bool RevisionLoader::IsSiblingRevision(const formats::RevisionRecord& record) {
  if (record.programCode != 8) return false;
  const std::string first = record.FileName(1);
  return first.empty() || (first[0] != 'O' && first[0] != 'J');
}

// Joins state and trimmed id into one directory name: NY and AB12 give \BEMO\NYAB12. A result that
// is not a plain DOS name throws, so no path is built from it.
std::string RevisionLoader::SiblingDirectory(const formats::RevisionRecord& record) {
  const std::string name = formats::ListStateCode(record.stateCode) +
                           platform::TrimRight(record.revisionId, platform::kBlanksAndZeros);
  if (!platform::IsPlainDosName(name)) {
    throw DosError(dos_error::kPathNotFound, "no plain sibling directory name: " + name);
  }
  return "\\BEMO\\" + name;
}

// Unlike DeleteOldFiles, this empties the directory without asking the revision lists or the
// protected patterns. The files go first because a directory must be empty to be removed.
void RevisionLoader::RemoveSiblingDirectory(const std::string& directory) {
  std::error_code ec;
  if (!std::filesystem::is_directory(platform::HostPath(Program(directory)), ec)) return;
  for (const std::string& name : common::MatchingFileNames(Program(directory + "\\????????.???"))) {
    common::DeleteFile(Program(directory + "\\" + name));
  }
  int status = 0;
  std::string path = Program(directory) + " ";
  RemoveDirectory(status, path);
}

void RevisionLoader::SaveWorkFile() {
  if (!haveWorkRecord_) return;
  platform::RecordFile file = platform::RecordFile::Open(platform::HostPath(Work("ZQWORK")),
                                                         formats::SystemWorkRecord::kRecordSize,
                                                         platform::OpenMode::kUpdateExisting);
  file.Put(1, work_.Encode());
  file.Close();
  // Cleared only after the write and the close, so an exception from either leaves the record
  // marked as unsaved.
  zqp_.SetInteger(formats::ParameterFile::kWorkFileDirty, 0);
}

// Loads the company profile named in the work record and copies its settings 10 to 16 over those
// of the work record. Without a work record, a plain name or a regular file it returns early and
// both stay as they were.
void RevisionLoader::ReadCompanyProfile() {
  if (!haveWorkRecord_) return;
  const std::string name = platform::TrimRight(work_.companyProfileFileName(), " ");
  if (name.empty() || !platform::IsPlainDosName(name)) return;
  const std::string path = Data(name);
  int clear = common::dos_attribute::kReadOnly;
  common::ClearFileAttributes(path, clear);
  const auto host = platform::HostPath(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return;
  platform::RecordFile file = platform::RecordFile::Open(
      host, formats::CompanyProfileRecord::kRecordSize, platform::OpenMode::kReadOnly);
  // The profile is decoded from two records, 1 and 2; an empty file is not decoded and leaves
  // haveProfile_ unchanged.
  if (file.Lof() > 0) {
    profile_ = formats::CompanyProfileRecord::Decode(file.Get(1), file.Get(2));
    haveProfile_ = true;
  }
  file.Close();
  int attributes = DataAttributes();
  common::SetDataFileAttributes(path, attributes);
  if (!haveProfile_) return;
  for (int s = 10; s <= 16; ++s) {
    work_.settings[s] = profile_.Setting(s);
  }
}

}  // namespace zq::revload
