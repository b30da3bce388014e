// REVLOAD: installs rating revisions from a revision disk (a source drive
// that stands for the diskette) or from the download subdirectory ESD. One
// object holds what the loader keeps for its whole run; its parts live in
// the files named after them (start-up and main loop here, the disk's
// identification, the loading of each revision, the end of the run).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/console/screen_driver.hpp"
#include "formats/company_profile.hpp"
#include "formats/parameter_file.hpp"
#include "formats/revision_record.hpp"
#include "formats/work_file.hpp"
#include "platform/record_file.hpp"
#include "platform/screen.hpp"
#include "revload/load_output.hpp"
#include "revload/screen_driver_with_editor.hpp"

namespace zq::revload {

// Slots of the loader's prompt table.
namespace prompt {
inline constexpr int kKeyPrompt = 67;
inline constexpr int kInsertDisk2 = 77;
inline constexpr int kPutDisk = 78;
inline constexpr int kAnotherDisk = 79;
inline constexpr int kBackInDos = 85;
inline constexpr int kNoRevisions = 90;
inline constexpr int kDiskFullSort = 106;
inline constexpr int kTooManyRevisions = 121;
inline constexpr int kSlots = 122;
}  // namespace prompt

// Program data: the directory of each program code below the program
// drive's current directory; empty for a code without one.
std::string ProgramDirectory(int programCode);

// The loader ends (the status is the program's exit status).
struct LoaderEnd {
  int status = 0;
};
// Download mode goes on with the next archive: the loader starts again.
struct LoaderRestart {};

// The whole program: runs the loader, again for each archive of download
// mode, and gives the exit status (3 when a key script ran out, 1 after the
// three-key break).
int RunRevisionLoader(platform::Console& console, const std::string& commandLine);

class RevisionLoader {
 public:
  RevisionLoader(platform::Console& console, std::string commandLine);
  RevisionLoader(const RevisionLoader&) = delete;
  RevisionLoader& operator=(const RevisionLoader&) = delete;

  // Start-up and the main loop, through to the end of the run: the exit status.
  int Run();

  // What a run leaves to look at (tests).
  const formats::ParameterFile& parameters() const { return zqp_; }
  const std::string& sourcePrefix() const { return prefixes_[4]; }
  const std::string& workDrivePrefix() const { return workPrefix_; }
  // Download mode: the archive this run loaded, and the one of the run
  // before (a restart must not find it again).
  const std::string& esdArchive() const { return esdArchive_; }
  void SetPreviousArchive(std::string name) { previousArchive_ = std::move(name); }
  bool commandLineGiven() const { return commandLineGiven_; }
  bool esdMode() const { return esdMode_; }
  bool firstInstallation() const { return firstInstallMarker_ == "NEW"; }
  bool compressedSource() const { return compressedSource_; }

 private:
  // Start-up and the main loop.
  void StartUp();
  void ReadWorkFile();
  void SetUpProgramData();
  void MainLoop();

  // Identification of the disk (identification.cpp).
  void IdentifyRevisionDisk();
  void LoadFromEsd();
  // True when a description file was found and opened; false when the user
  // gave up (F1) or no revisions were found.
  bool FindDescriptionFile();
  void OpenDisk();

  // Loading (loading.cpp).
  void LoadDisk();
  void LoadRevision(const formats::RevisionRecord& record);
  void FinishDisk();
  // Installing one revision's files (installing.cpp): true when every file
  // the revision needs is in place.
  bool CopyRevisionFiles(const formats::RevisionRecord& record, const std::string& target);
  bool ExtractRevision(const formats::RevisionRecord& record, const std::string& target);
  std::string FindArchive(const std::string& state);
  [[noreturn]] void DeferExtraction(const formats::RevisionRecord& record,
                                    const std::string& archive,
                                    const std::vector<std::string>& commands);
  // After an extraction with its exit code: true when the files are in place.
  bool CompleteExtraction(const formats::RevisionRecord& record, const std::string& target,
                          int code);
  // The restarted loader finishes the extraction the shell ran.
  void CompletePendingExtraction();
  // The subdirectory (with its backslash) that receives the revision's
  // files, made when missing; empty for the current directory.
  std::string TargetDirectory(const formats::RevisionRecord& record);
  // The record of ZQREV that holds the revision's entry.
  std::int64_t RecordRevision(const formats::RevisionRecord& record);
  // Program code 8 whose file list begins with neither "O" nor "J": the
  // sibling product's revision, whose files go to \BEMO\<state><id>.
  static bool IsSiblingRevision(const formats::RevisionRecord& record);
  // "\BEMO\" + state + revision id (a plain 8.3 name); DosError 76 when
  // the disk's state and id make no plain name.
  static std::string SiblingDirectory(const formats::RevisionRecord& record);
  // Empties the directory (a DOS path below the program drive) and removes it.
  void RemoveSiblingDirectory(const std::string& directory);
  // Experience-rating files and multi-part files (experience_and_parts.cpp):
  // the generation file's update, and the join of the parts once the entry
  // of a disk that brought one is written. `target` is the revision's
  // subdirectory with its backslash, or empty.
  void UpdateExperience(const std::string& generationName, const std::string& target);
  void Consolidate(const formats::RevisionRecord& record, std::int64_t entryRecord,
                   const std::string& target);
  LoadContext Context(const std::string& target) const;
  LoadOutput Output();
  void DeleteOldFiles(const formats::RevisionRecord& old);
  bool MatchesProtectedFile(const std::string& name) const;
  // Copies the latest earlier version of a ".UMV" or ".UM2" file that the
  // list names for the state and program code in place of the disk's;
  // `copied` tells whether there was one. The copy's status.
  int CarryForward(const formats::RevisionRecord& record, const std::string& word,
                   const std::string& name, bool& copied);
  int DataAttributes() const { return work_.networkKind() == 3 ? 129 : 128; }
  void SaveWorkFile();
  // The company profile named by work-record name 0: its settings 10 to 16
  // stand for the work record's.
  void ReadCompanyProfile();
  // ZQKELV.UTL from every other utility list of the program directory.
  void RebuildUtilityList();

  // End of run and error handler (end_of_run.cpp).
  [[noreturn]] void EndOfRun();
  [[noreturn]] void HandOverToShell();
  void ReleaseInstallationLock(bool fallback);
  void AppendHandOver(const std::string& command);
  [[noreturn]] void RunInPlace(const std::string& command);
  void DeleteFromEsd();
  void CheckRevisionListSorted();
  void SortRevisionList();
  [[noreturn]] void ErrorHandler(int code, const std::string& message);

  // Screen.
  void ShowHeader(const std::string& title);
  void Standby();
  void Say(const std::string& text, bool lineEnd = true);
  void SayIn(int colour, const std::string& text, bool lineEnd = true);
  // Asks a slot under the header; the answer text ("|1" for F1).
  std::string Ask(int slot, bool keyPrompt = true);
  void SetColour(int i);
  // The key prompt where the cursor stands, under what is shown.
  void WaitForKey();

  // Paths: a prefix and a name; true when the file is there (DosError 71
  // when its drive is not ready).
  bool Exists(const std::string& dosPath) const;
  std::string Program(const std::string& name) const { return prefixes_[0] + name; }
  std::string Data(const std::string& name) const { return prefixes_[2] + name; }
  std::string Work(const std::string& name) const { return workPrefix_ + name; }
  std::string Source(const std::string& name) const { return prefixes_[4] + name; }
  void WriteParameterFile();
  // ZQP with ZQ.BAT beside it (and in the root directory of a single machine).
  void WriteParameterAndBatchFiles();
  void WriteSystemBatchFile();
  // On a single machine: back to \ZQ, the current directory of the program
  // drive, after a step in the root directory, whether the step got through
  // or not (the error handler writes ZQP into the current directory).
  void ReturnToSystemDirectory();

  platform::Console& console_;
  ScreenDriverWithEditor driver_;
  common::ScreenDriverParameters p_;
  bool promptsReady_ = false;

  std::string commandLine_;
  bool commandLineGiven_ = false;
  bool commandLineEmpty_ = true;
  bool esdMode_ = false;
  std::string workPrefix_;
  std::string firstInstallMarker_;
  formats::SystemWorkRecord work_;
  bool haveWorkRecord_ = false;
  formats::CompanyProfileRecord profile_;
  bool haveProfile_ = false;
  std::vector<std::string> prefixes_ = std::vector<std::string>(6);
  formats::ParameterFile zqp_;
  std::vector<std::string> protectedPatterns_;
  std::vector<std::string> yesNo_ = {"Yes", "No"};
  std::int16_t diskLoopAnswer_ = 1;

  // The disk.
  platform::RecordFile descriptionFile_;
  std::string descriptionName_;
  bool compressedSource_ = false;
  std::string statusText_;
  std::string esdArchive_;  // the archive of download mode being loaded
  std::string previousArchive_;
  std::string lastRevisionId_;
  // The revision whose extraction the shell ran before this start.
  std::optional<formats::RevisionRecord> pendingRecord_;
  int step_ = 0;
  // The ".OOM" slot of the revision the copy brought a part of; 0 when none.
  int consolidationSlot_ = 0;
  bool identificationHandler_ = false;
};

}  // namespace zq::revload
