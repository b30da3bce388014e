/*
 * Runs the loader from its command line to an exit status. StartUp turns the command line, ZQWORK
 * and ZQP into members that the later steps share: the drive prefixes, the work record, the
 * parameter file and the prompt parameters. MainLoop then identifies one disk after another until
 * the loop setting or a command line ends the run. Endings travel as exceptions: LoaderEnd stops
 * in Run, while LoaderRestart passes through it to RunRevisionLoader, which starts over with a new
 * object.
 */
#include "revload/revision_loader.hpp"

#include <array>

#include "common/console/prompt_text.hpp"
#include "common/console/screen_header.hpp"
#include "common/console/screen_output.hpp"
#include "common/files/dos_services.hpp"
#include "common/files/locks.hpp"
#include "formats/coding.hpp"
#include "formats/system_batch_file.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/text_file.hpp"

namespace zq::revload {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

// Program data: the program directories of program codes 1 to 58.
struct ProgramDirectoryEntry {
  int programCode;
  std::string_view directory;
};
// The array size is written out, so a new row needs the count raised with it. A count that is too
// high would add rows with code 0 and an empty directory.
constexpr std::array<ProgramDirectoryEntry, 13> kProgramDirectoryTable = {{
    {1, "PROP"},
    {2, "PROP"},
    {3, "PROP"},
    {4, "INLANDM"},
    {5, "CRIME"},
    {6, "GLASS"},
    {7, "GL"},
    {8, "AUTO"},
    {9, "WORKCOMP"},
    {10, "GARAGE"},
    {52, "QUILMARE"},
    {55, "QUILMARE"},
    {56, "BOP"},
}};
constexpr std::array<ProgramDirectoryEntry, 2> kLaterProgramDirectories = {{
    {57, "KDV"},
    {58, "TRV"},
}};

constexpr std::string_view kTitle = "New Program Disk";

}  // namespace

// Searches the two tables in turn: 7 gives "GL" from the first, 58 falls through to the second and
// gives "TRV", and 11 is in neither and gives an empty text.
std::string ProgramDirectory(int programCode) {
  for (const auto& e : kProgramDirectoryTable) {
    if (e.programCode == programCode) return std::string(e.directory);
  }
  for (const auto& e : kLaterProgramDirectories) {
    if (e.programCode == programCode) return std::string(e.directory);
  }
  return {};
}

RevisionLoader::RevisionLoader(platform::Console& console, std::string commandLine)
    : console_(console), driver_(console), commandLine_(std::move(commandLine)) {
  // The highest slot is 121 and kSlots is 122; a slot added above that needs kSlots raised too.
  p_.promptTable = common::PromptTable(prompt::kSlots);
}

// Two try blocks are needed because ErrorHandler does not return: an exception it throws from
// inside the inner handler can be caught only by an enclosing try. LoaderRestart matches neither
// block and goes on to the caller.
int RevisionLoader::Run() {
  try {
    try {
      StartUp();
      MainLoop();
    } catch (const DosError& e) {
      ErrorHandler(e.code(), e.what());
    }
  } catch (const LoaderEnd& end) {
    return end.status;
  }
  return platform::kExitNormal;
}

// A new loader is built for each pass, so flags, prefixes and open files of one archive do not
// leak into the next; the archive name is the one thing handed on.
int RunRevisionLoader(platform::Console& console, const std::string& commandLine) {
  std::string previousArchive;
  try {
    for (;;) {
      RevisionLoader loader(console, commandLine);
      loader.SetPreviousArchive(previousArchive);
      try {
        return loader.Run();
      } catch (const LoaderRestart&) {
        // The inner try sits inside the loader's scope, so the object still exists here and can be
        // asked for its archive.
        previousArchive = loader.esdArchive();
      }
    }
  } catch (const platform::ScriptExhausted&) {
    return platform::kExitScriptRanOut;
  } catch (const ControlBreak&) {
    return platform::kExitErrorHandler;
  }
}

// ---------------------------------------------------------------- start-up

void RevisionLoader::StartUp() {
  // A command line of one character counts as none, everywhere.
  const std::string trimmed = platform::TrimRight(commandLine_, platform::kBlanksAndZeros);
  commandLine_ = trimmed;
  // Both "" and "X" set this flag, but commandLine_ keeps the "X". Later code must therefore test
  // the flag and not whether the text is empty.
  commandLineEmpty_ = commandLine_.size() <= 1;
  esdMode_ = platform::AsciiUpper(commandLine_) == "ESD";
  platform::Screen& screen = console_.screen();
  // Checked before any file is touched, because download mode takes its work drive from ZQD and
  // not from the command line.
  if (esdMode_ && platform::EnvironmentValue("ZQD").empty()) {
    screen.Clear();
    Say("You must have the ZQD set in the Environment");
    Say("before you load revisions from ESD.");
    throw LoaderEnd{platform::kExitNormal};
  }
  commandLineGiven_ = !commandLineEmpty_ && !esdMode_;
  // "C: B:" gives "C:" here. Without a command line, and in download mode, the first two
  // characters of ZQD are used.
  workPrefix_ = commandLineGiven_ ? commandLine_.substr(0, 2)
                                  : platform::EnvironmentValue("ZQD").substr(0, 2);
  if (workPrefix_.empty()) firstInstallMarker_ = "NEW";
  // Must come after workPrefix_ is set, which it uses to find ZQWORK, and before the
  // protected-file list, whose path needs the prefixes it reads.
  ReadWorkFile();

  zqp_ = formats::ParameterFile::Read(platform::HostPath(Work("ZQP")));
  // An install state of 0 counts only without a command line: "C:" with state 0 leaves the marker
  // as it was.
  if (commandLineEmpty_ && zqp_.installState() == 0) firstInstallMarker_ = "NEW";

  if (!zqp_.Flag(formats::ParameterFile::kLoadInProgressFlag)) {
    ShowHeader(std::string(kTitle));
    Standby();
  }

  // The protected-file list.
  if (!prefixes_[4].empty()) {
    // A first installation reads the list from the source drive; once a load is in progress the
    // program directory's list is used, even if the marker says "NEW". The prefix is empty when no
    // work record was read, and then there is no list.
    const bool fromSource =
        firstInstallMarker_ == "NEW" && !zqp_.Flag(formats::ParameterFile::kLoadInProgressFlag);
    const std::string list = fromSource ? Source("ZQVOLA") : Program("ZQVOLA");
    protectedPatterns_.clear();
    if (Exists(list)) {
      platform::TextItemReader reader(platform::ReadTextLines(platform::HostPath(list)));
      while (!reader.AtEnd()) {
        std::string item = platform::TrimRight(reader.ReadItem(), platform::kBlanksAndZeros);
        if (!item.empty()) protectedPatterns_.push_back(std::move(item));
      }
    }
  }

  // F1 types "|1" and a return, which is the answer MainLoop compares with after its question.
  for (int f = 1; f <= 3; ++f) console_.SetFunctionKeyText(f, "|" + std::to_string(f) + "\r");
  SetUpProgramData();
}

// Fills work_ and the prefixes from the first record of ZQWORK. When the file is missing or empty
// it returns early, leaving the prefixes empty and haveWorkRecord_ false.
void RevisionLoader::ReadWorkFile() {
  const std::string name = Work("ZQWORK");
  const auto host = platform::HostPath(name);
  std::error_code ec;
  const bool present = std::filesystem::is_regular_file(host, ec);
  const auto size = present ? std::filesystem::file_size(host, ec) : 0;
  if (!present || size == 0) {
    // A first installation: the installer makes the work file again.
    firstInstallMarker_ = "NEW";
    if (present) common::DeleteFile(name);
    return;
  }
  const platform::RecordFile file = platform::RecordFile::Open(
      host, formats::SystemWorkRecord::kRecordSize, platform::OpenMode::kReadOnly);
  work_ = formats::SystemWorkRecord::Decode(file.Get(1));
  haveWorkRecord_ = true;
  // Entries count from 1 and prefixes_ from 0, so entry 5 becomes prefixes_[4], the source.
  for (int entry = 1; entry <= 6; ++entry) {
    prefixes_[static_cast<std::size_t>(entry - 1)] = work_.DrivePrefix(entry);
  }
  // The command line may replace the recorded source: "C: B:" has five characters and its last two
  // give "B:", while "C:" is too short and keeps the record's drive. With program prefix "C:",
  // download mode gives "C:.\ESD\".
  if (esdMode_) {
    prefixes_[4] = prefixes_[0] + ".\\ESD\\";
  } else if (commandLine_.size() > 4) {
    prefixes_[4] = commandLine_.substr(commandLine_.size() - 2);
  }
  std::string drive = prefixes_[0];
  common::SelectDrive(drive);
  for (int i = 0; i < 6; ++i) p_.colours[static_cast<std::size_t>(i)] = work_.colourAttributes[i];
  for (std::size_t i = 0; i < p_.frameCharacters.size(); ++i) {
    p_.frameCharacters[i] = work_.frameCharacters[static_cast<long long>(i)];
  }
}

void RevisionLoader::SetUpProgramData() {
  using namespace common;
  EscapeClassTable classes;
  // The default has to be laid down first, since the following lines overwrite parts of it. Digits
  // 6 to 9 stay literal because the colour range stops at 5.
  for (int c = 1; c <= 128; ++c) classes.classes[c] = ESC_LITERAL;
  for (int c = '0'; c <= '5'; ++c) classes.classes[c] = ESC_COLOUR;
  for (int c = 'A'; c <= 'Z'; ++c) classes.classes[c] = ESC_WORD;
  for (int c = 'a'; c <= 'z'; ++c) classes.classes[c] = ESC_VALUE;
  classes.classes['^'] = ESC_LINE_UP;
  classes.classes[' '] = ESC_NEW_LINE;
  classes.classes['@'] = ESC_CURSOR;
  classes.classes['.'] = ESC_STAY;
  p_.escapeClasses = classes;
  p_.dictionary = PromptDictionary::WithProgramWords();

  PromptTable& t = p_.promptTable;
  const auto message = [&](int slot, std::string text, std::int16_t type) {
    t.SetSlot(slot, std::move(text), {}, nullptr, 0, nullptr, type, 0);
  };
  message(prompt::kKeyPrompt, "\\0\\J \\1Return \\0to continue      \\.", PROMPT_MESSAGE);
  message(prompt::kInsertDisk2, "\\0Please \\1Insert\\0 Installation Disk \\1#2\\0",
          PROMPT_MESSAGE);
  message(prompt::kPutDisk, "\\0Please put \\1\\t Disk \\0in drive \\d", PROMPT_MESSAGE);
  // The question stores its choice straight in the work record: 1 for Yes, 2 for No. The slot
  // holds pointers into this object, so the loader must stay in place while the table is in use.
  std::int16_t* loop = &work_.settings[formats::SystemWorkRecord::kDiskLoopControlSetting];
  t.SetSlot(prompt::kAnotherDisk, "\\0Do You Want To \\1Load Another Disk\\0?", loop, &yesNo_, 2,
            nullptr, PROMPT_CHOICE, 0);
  message(prompt::kBackInDos, "You are now back in \\1DOS.", PROMPT_DISPLAY);
  message(prompt::kNoRevisions, "\\0No Revisions Found on \\1\\t Disk \\0in drive \\d",
          PROMPT_MESSAGE);
  message(prompt::kDiskFullSort, "\\0Disk Full - Cannot sort revision file.", PROMPT_MESSAGE);
  // An escape takes one character, so "\199" is colour 1 followed by the text "99", and a
  // backslash with a blank starts a new line.
  message(prompt::kTooManyRevisions,
          "\\ \\1WARNING:\\0 \\199\\0 Revisions exist for this state.\\ "
          "         Use Install to \\1Delete\\0 un-necessary revisions.\\ \\ "
          "\\0\\J \\1Return \\0to continue      \\.\\ \\ ",
          PROMPT_MESSAGE);
  // Set last, so an error raised earlier in start-up finds it still false.
  promptsReady_ = true;
}

// ---------------------------------------------------------------- main loop

void RevisionLoader::MainLoop() {
  auto& settings = work_.settings;
  constexpr int kLoop = formats::SystemWorkRecord::kDiskLoopControlSetting;
  for (;;) {
    IdentifyRevisionDisk();
    if (commandLineEmpty_) {
      zqp_.SetFlag(formats::ParameterFile::kLoadInProgressFlag, false);
      // A blank, as the loader wrote it, reads back as an empty text.
      zqp_.SetString(0, "");
      p_.headerTitle = std::string(kTitle);
      const std::string last = platform::TrimRight(lastRevisionId_, platform::kBlanksAndZeros);
      if (last == "ZQ") {
        settings[kLoop] = 2;
      } else if (last != "INIT") {
        // The question starts from this setting and offers two choices, so a stored value such as
        // 0 or 7 is first brought to 1, Yes.
        if (settings[kLoop] != 1 && settings[kLoop] != 2) settings[kLoop] = 1;
        // F1 comes back as "|1" and counts as No. An ordinary answer has already reached the
        // setting through the slot's pointer.
        if (Ask(prompt::kAnotherDisk, false) == "|1") settings[kLoop] = 2;
        ShowHeader(std::string(kTitle));
        Standby();
      } else {
        Ask(prompt::kInsertDisk2);
        // Overwrites a 2 that the setting may still hold, which would end the run before disk 2 is
        // read.
        settings[kLoop] = 1;
        ShowHeader(std::string(kTitle));
        Standby();
      }
    }
    // A command line such as "C:" ends the run after a single disk, whatever the setting holds.
    if (settings[kLoop] == 2 || !commandLineEmpty_) EndOfRun();
  }
}

// ---------------------------------------------------------------- screen

void RevisionLoader::SetColour(int i) {
  common::SetForeground(console_.screen(), common::Colour(p_.colours, i));
}

void RevisionLoader::ShowHeader(const std::string& title) {
  p_.headerTitle = title;
  int length = 0;
  common::ShowScreenHeader(console_.screen(), p_.frameCharacters, title, length, p_.headerRow,
                           p_.colours);
}

void RevisionLoader::Standby() {
  SayIn(5, "Please Standby");
  SetColour(0);
}

void RevisionLoader::Say(const std::string& text, bool lineEnd) {
  platform::Screen& screen = console_.screen();
  common::PutText(screen, text);
  if (lineEnd) common::EndLine(screen);
}

void RevisionLoader::SayIn(int colour, const std::string& text, bool lineEnd) {
  SetColour(colour);
  Say(text, lineEnd);
}

// Draws the header again with the title last shown, or kTitle when there is none yet. Questions
// with their own choices pass keyPrompt as false, so that the key hint is not requested.
std::string RevisionLoader::Ask(int slot, bool keyPrompt) {
  ShowHeader(p_.headerTitle.empty() ? std::string(kTitle) : p_.headerTitle);
  p_.promptSlot = static_cast<std::int16_t>(slot);
  if (keyPrompt) p_.hintSlot1 = prompt::kKeyPrompt;
  driver_.Ask(p_);
  return p_.answerText;
}

void RevisionLoader::WaitForKey() {
  p_.promptSlot = prompt::kKeyPrompt;
  driver_.Ask(p_);
}

// ---------------------------------------------------------------- files

bool RevisionLoader::Exists(const std::string& dosPath) const {
  platform::DriveMap& drives = platform::Drives();
  const platform::DosPath abs = drives.Absolute(dosPath);
  std::error_code ec;
  // A drive whose directory is gone is a drive that is not ready.
  if (!std::filesystem::is_directory(drives.Root(abs.drive), ec)) {
    throw DosError(dos_error::kDiskNotReady, "Disk not ready " + std::string(1, abs.drive) + ":");
  }
  // The drive was checked first, so false here means that the drive is there and the file is not.
  // With an error code passed in, a failed lookup gives false and does not throw.
  return std::filesystem::is_regular_file(drives.HostPath(abs), ec);
}

void RevisionLoader::WriteParameterFile() { zqp_.Write(platform::HostPath(Work("ZQP"))); }

void RevisionLoader::WriteSystemBatchFile() {
  const bool single = work_.installationType() == 2;
  // On a single machine the files are looked for in \ZQ whatever the
  // current directory.
  const auto found = [&](const std::string& name) {
    // With program prefix "C:", a single machine looks for "C:\ZQ\MENU.BAT"; others look for
    // "C:MENU.BAT", which depends on the current directory.
    return Exists(single ? prefixes_[0] + "\\ZQ\\" + name : Program(name));
  };
  formats::SystemBatchSettings s;
  s.programDrive = prefixes_[0];
  s.workDrive = prefixes_[3];
  s.singleMachine = single;
  s.user1 = found("ZQUSER1.BAT");
  s.user2 = found("ZQUSER2.BAT");
  s.user3 = found("ZQUSER3.BAT");
  s.menuShell = found("QW.EXE");
  s.menu = found("MENU.BAT");
  s.returnProgram = platform::TrimRight(zqp_.returnProgram(), platform::kBlanksAndZeros);
  // This name has no directory of its own when the prefix is a bare drive, so the current
  // directory decides which ZQ.BAT is written. WriteParameterAndBatchFiles relies on that to write
  // a second one in the root.
  const std::string batch = Program("ZQ.BAT");
  int clear = common::dos_attribute::kReadOnly;
  // ZQ.BAT may carry the read-only attribute from an earlier network run, so it is cleared before
  // the file is replaced.
  common::ClearFileAttributes(batch, clear);
  platform::ReplaceTextFile(platform::HostPath(batch), formats::SystemBatchLines(s));
}

void RevisionLoader::WriteParameterAndBatchFiles() {
  WriteParameterFile();
  WriteSystemBatchFile();
  if (work_.installationType() == 2) {
    std::string root = "\\ ";
    common::ChangeDirectory(root);
    try {
      WriteSystemBatchFile();
    } catch (...) {
      // The directory is restored before the error goes on, because what handles it may write
      // files by names that depend on the current directory.
      ReturnToSystemDirectory();
      throw;
    }
    ReturnToSystemDirectory();
  } else if (work_.installationType() == 3) {
    // The two values differ in bit 0x01, the DOS read-only attribute, which network kind 3 gets.
    int attributes = work_.networkKind() == 3 ? 0x81 : 0x80;
    common::SetFileAttributes(Program("ZQ.BAT"), attributes);
  }
}

void RevisionLoader::ReturnToSystemDirectory() {
  std::string system = "\\ZQ ";
  common::ChangeDirectory(system);
}

}  // namespace zq::revload
