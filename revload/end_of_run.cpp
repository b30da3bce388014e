// The end of a run: the revision list sorted, download mode's archive moved
// aside, the hand-over to the installer, the return program or the menu
// shell, and the error handler.
#include <cctype>
#include <cstdio>

#include "common/files/block_copy.hpp"
#include "common/files/dos_services.hpp"
#include "common/files/locks.hpp"
#include "common/files/record_loader.hpp"
#include "common/files/record_sorter.hpp"
#include "formats/coding.hpp"
#include "formats/revision_disk.hpp"
#include "formats/revision_list.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/program_runner.hpp"
#include "platform/text_file.hpp"
#include "revload/revision_loader.hpp"

namespace zq::revload {
namespace {

using platform::DosError;
constexpr std::string_view kTitle = "New Program Disk";

std::string Number(int n) { return formats::FormatParameterInteger(static_cast<std::int16_t>(n)); }

}  // namespace

// A missing list is nothing to sort, and a list already in order is not rewritten.
void RevisionLoader::CheckRevisionListSorted() {
  const std::string list = Data(std::string(formats::kRevisionListName));
  if (!Exists(list)) return;
  if (!formats::IsRevisionListSorted(platform::HostPath(list))) SortRevisionList();
}

// Feeds the list's used records to the record sorter, which writes them to a second file; that
// file is read back, given a fresh header and put in the list's place. The list itself is only
// read until ReplaceFile, so the returns before that leave it intact.
void RevisionLoader::SortRevisionList() {
  const std::string list = Program(std::string(formats::kRevisionListName));
  const std::string sorted = Program(std::string(formats::kRevisionListSortName));
  const auto listHost = platform::HostPath(list);
  const std::uint64_t length = std::filesystem::file_size(listHost);

  // Room for the sorted copy and its runs.
  const common::DiskFreeSpace space = common::GetDiskFreeSpace(prefixes_[0]);
  // The cluster count can arrive as a negative number when it exceeds 32767; adding 65536 restores
  // it, so -1 becomes 65535.
  std::int64_t clusters = space.availableClusters;
  if (clusters < 0) clusters += 65536;
  const std::int64_t available =
      clusters * std::int64_t{space.bytesPerSector} * std::int64_t{space.sectorsPerCluster};
  // The sort needs twice the list's length plus 4096 bytes: a list of 25600 bytes asks for 55296
  // free. With less, the user is told and the list stays unsorted.
  if (available < static_cast<std::int64_t>(2 * length + 4096)) {
    p_.headerTitle = std::string(kTitle);
    Ask(prompt::kDiskFullSort);
    p_.answerText = "|1";
    return;
  }
  ShowHeader(std::string(kTitle));
  SayIn(5, "Please Standby");
  Say("Sorting the Revision File...");
  Say("");
  SetColour(0);

  common::SortControl control;
  control.recordLength = static_cast<std::int16_t>(formats::RevisionRecord::kRecordSize);
  control.keyLength = 10;
  control.allowDuplicates = 1;
  // The list stays as it was, to be sorted at the next check; nothing of
  // the sort is left beside it.
  const auto failed = [&](int status) {
    common::DeleteFile(sorted);
    Say("Error in Sorting --- " + std::to_string(status));
    WaitForKey();
  };
  // sortOperation carries the command in and the status out, 0 meaning success. It has to be set
  // again before each call, because the previous call has overwritten it.
  control.sortOperation = common::sort_operation::kStart;
  common::RecordSortCommand(control, sorted);
  if (control.sortOperation != 0) return failed(control.sortOperation);
  // A record of zero bytes sorts first and becomes the new header.
  const std::string zero(formats::RevisionRecord::kRecordSize, '\0');
  control.sortOperation = common::sort_operation::kAdd;
  common::RecordSortCommand(control, zero);
  if (control.sortOperation != 0) return failed(control.sortOperation);

  common::LoaderFileTexts texts{list, ""};
  common::LoaderControl loader;
  loader.recordLength = static_cast<std::int32_t>(formats::RevisionRecord::kRecordSize);
  // The list is read in blocks of at most 32 records, so its length does not decide how much
  // memory this loop takes.
  loader.capacity = 32;
  loader.skipNumberCheck = 1;
  std::vector<std::string> block;
  for (;;) {
    const int status = common::LoadMatchingRecords(texts, loader, block, {});
    // A full block and the end of the file are the two normal results. Anything else ends the
    // sort, and the loader's file is closed first.
    if (status != common::loader_status::kArrayFull &&
        status != common::loader_status::kEndOfFile) {
      common::CloseLoaderFile(loader);
      return failed(status);
    }
    for (std::int32_t i = 0; i < loader.matchedCount; ++i) {
      const std::string& record = block[static_cast<std::size_t>(i)];
      if (record[0] == ' ' && record[1] == ' ') continue;  // the header and free slots
      control.sortOperation = common::sort_operation::kAdd;
      // The sorter was told a fixed record length, so a longer text from the loader is cut to it.
      common::RecordSortCommand(control, std::string_view(record).substr(0, zero.size()));
      if (control.sortOperation != 0) {
        common::CloseLoaderFile(loader);
        return failed(control.sortOperation);
      }
    }
    // Tested after the records are added, because the block that reaches the end of the file can
    // still hold records. Leaving earlier would drop them from the list.
    if (status == common::loader_status::kEndOfFile) break;
  }
  common::CloseLoaderFile(loader);
  control.sortOperation = common::sort_operation::kFinish;
  common::RecordSortCommand(control, "");
  if (control.sortOperation != 0) return failed(control.sortOperation);

  // The header of the sorted list; the list is replaced by rename, never
  // deleted first.
  const auto sortedHost = platform::HostPath(sorted);
  std::vector<std::uint8_t> bytes = platform::ReadWholeFile(sortedHost);
  std::vector<formats::RevisionRecord> entries;
  const std::size_t size = formats::RevisionRecord::kRecordSize;
  // Starts one record in, to pass over the zero record at the front. A sorted file of three
  // records thus gives two entries for the header.
  for (std::size_t at = size; at + size <= bytes.size(); at += size) {
    entries.push_back(formats::RevisionRecord::Decode(formats::Bytes(bytes.data() + at, size)));
  }
  const auto header = formats::BuildRevisionListHeader(entries).Encode();
  // The header overwrites the zero record in place, so the entries behind it do not move. Without
  // that record the first entry would be lost here.
  std::copy(header.begin(), header.end(), bytes.begin());
  try {
    platform::ReplaceFile(listHost, bytes);
  } catch (const platform::DosError& e) {
    return failed(e.code());
  }
  common::DeleteFile(sorted);
  int attributes = work_.networkKind() == 3 ? 129 : 128;
  common::SetDataFileAttributes(list, attributes);
}

// Does not return to its caller: each way out is a thrown LoaderRestart or LoaderEnd. The list is
// checked before the ways part, so they all leave it looked after.
void RevisionLoader::EndOfRun() {
  // ErrorHandler shows step_ beside the error code, which tells a failure in this stage (100) from
  // one in the hand-over (110).
  step_ = 100;
  CheckRevisionListSorted();
  if (esdMode_) {
    // May itself throw LoaderEnd when the backup copy fails, so the restart is reached only with
    // the archive moved aside or with no archive named.
    DeleteFromEsd();
    throw LoaderRestart{};
  }
  if (commandLineGiven_) {
    // Back to the installer that started the loader ("L:" on DOS).
    throw LoaderEnd{platform::kExitNormal};
  }
  HandOverToShell();
}

// Starts nothing: it leaves a line such as "RUN " and the command in QWH. for whoever reads it
// after the loader has ended. The file is placed by Work when ZQD is found in the environment,
// else by Program.
void RevisionLoader::AppendHandOver(const std::string& command) {
  const std::string path = platform::FindEnvironment("ZQD") ? Work("QWH.") : Program("QWH.");
  formats::AppendLogLine(platform::HostPath(path), "RUN " + command);
}

// Runs the command as a child and ends the loader with the child's status. The console is finished
// first, so the loader's screen is closed before the child or the error line writes to the
// terminal.
void RevisionLoader::RunInPlace(const std::string& command) {
  console_.Finish();
  // This value survives only when the command cannot be started; the loader then ends with the
  // error handler's status.
  int status = platform::kExitErrorHandler;
  try {
    status = platform::RunCommandLine(command);
  } catch (const DosError& e) {
    std::fprintf(stderr, "REVLOAD: cannot run %s: %s\n", command.c_str(), e.what());
  }
  throw LoaderEnd{status};
}

// Acts only for installation type 3 with network kind 1 or 3 on a remote drive; in other cases it
// returns without touching a lock.
void RevisionLoader::ReleaseInstallationLock(bool fallback) {
  const bool network = work_.installationType() == 3 &&
                       (work_.networkKind() == 1 || work_.networkKind() == 3) &&
                       common::IsRemoteDrive(prefixes_[0]) != 0;
  if (!network) return;
  std::string lock = prefixes_[5];
  // With fallback set, a lock prefix that is empty or does not begin with a letter gives way to
  // the program prefix. The test for empty must come first, as the next one reads the first
  // character.
  if (fallback && (lock.empty() || !platform::IsAsciiLetter(lock[0]))) {
    lock = prefixes_[0];
  }
  common::LocksMakeDirectory(lock + "ZQ.LOK");
  common::RemoveLock(lock, "INSTALL.LOK", work_.networkKind());
}

// Picks the next program in a fixed order: the return program when the install state is 4, else
// back to DOS after a first installation, else INSTALL.EXE. Under the menu shell the choice is
// written down for it; without the shell the program is run from here. Each path ends in a throw,
// so code placed after the call is not reached.
void RevisionLoader::HandOverToShell() {
  step_ = 110;
  const bool shell =
      !platform::EnvironmentValue("KELVERR").empty() && Exists(Program("REVLOAD.EXE"));
  const bool handBack = zqp_.installState() == 4;
  const bool first = firstInstallMarker_ == "NEW";
  // The return program comes from ZQP: a plain name only.
  std::string returnProgram = platform::TrimRight(zqp_.returnProgram(), platform::kBlanksAndZeros);
  // Checked before either use below, since the name is joined to the program path and then run or
  // written as a command. Trailing blanks and zero bytes are trimmed first, so padding does not
  // make a good name fail.
  if (handBack && !platform::IsPlainDosName(returnProgram)) {
    throw DosError(platform::dos_error::kBadFileName, "Bad file name " + returnProgram);
  }
  if (shell) {
    if (handBack) {
      AppendHandOver(Program(returnProgram));
      ReleaseInstallationLock(false);
    } else if (first) {
      ReleaseInstallationLock(true);
      SaveWorkFile();
      p_.headerTitle = std::string(kTitle);
      Ask(prompt::kBackInDos, false);
      if (work_.installationType() == 2) {
        std::string root = "\\ ";
        common::ChangeDirectory(root);
      }
    } else {
      // The installation lock is left alone on this path, unlike the two above.
      AppendHandOver(Program("INSTALL.EXE"));
    }
    throw LoaderEnd{platform::kExitNormal};
  }
  if (handBack) RunInPlace(Program(returnProgram));
  if (first) {
    p_.headerTitle = std::string(kTitle);
    Ask(prompt::kBackInDos, false);
    throw LoaderEnd{platform::kExitNormal};
  }
  RunInPlace(Program("INSTALL.EXE"));
}

// Keeps a copy of the archive under BACKUP, then deletes the original and the compressed
// description. With no archive name there is nothing to do, and without this test the paths below
// would name the directory itself.
void RevisionLoader::DeleteFromEsd() {
  if (esdArchive_.empty()) return;
  const std::string esd = prefixes_[4];
  Say("Deleting " + esdArchive_ + " from the ESD subdirectory");
  std::string backup = esd + "BACKUP ";
  common::MakeDirectory(backup);
  // No result of making the directory is examined above; if it is unusable, this copy's status
  // tells.
  const int copied = common::CopyFile(esd + esdArchive_, esd + "BACKUP\\" + esdArchive_);
  if (copied != common::copy_status::kCopied) {
    // The archive stays until a copy of it is kept.
    Say("Error " + std::to_string(copied) + " copying " + esdArchive_ + " to ESD\\BACKUP");
    throw LoaderEnd{platform::kExitErrorHandler};
  }
  common::DeleteFile(esd + esdArchive_);
  common::DeleteFile(esd + std::string(formats::kCompressedDescriptionName));
}

// Shows the code and the current step, then always ends the loader by throwing LoaderEnd. It must
// work even when the failure came before the prompts were loaded, hence the two ways of preparing
// the screen.
void RevisionLoader::ErrorHandler(int code, const std::string& message) {
  platform::Screen& screen = console_.screen();
  if (promptsReady_) {
    const std::string title = p_.headerTitle;
    ShowHeader("Error Handler");
    // Puts back the title that was set when the error struck, so "Error Handler" does not stay in
    // the prompt data.
    p_.headerTitle = title;
  } else {
    // The prompt data has supplied no colours yet, so the ones needed for the messages are set by
    // hand.
    p_.colours[0] = 7;
    p_.colours[1] = 15;
    p_.colours[5] = 15;
    screen.SetColor(7, 0);
    screen.Clear();
    // Before the prompts are set up the error is named in words too.
    Say(message);
  }
  SayIn(0, "Error code", false);
  SayIn(1, " JX", false);
  Say(Number(code) + "/" + Number(step_));
  SayIn(0, "");
  // The screen is presented before the throw, since nothing after it in this method runs.
  console_.Present();
  throw LoaderEnd{platform::kExitErrorHandler};
}

}  // namespace zq::revload
