// QUOTE.EXE: the quote program stand-in. Started without a chain it takes
// a stored quote (its policy work and region files are in place), writes
// the quote values of ZQP and runs the re-rating pass:
//
//   QUOTE [suffix [handOverMode [pass]]]     (defaults: ZQP's suffix, 1, GLRA1.EXE)
//
// When the pass chains to it, it prints what it received: the hand-over
// values, the open files under their numbers and the revision id.
#include <iostream>
#include <string>

#include "formats/parameter_file.hpp"
#include "formats/work_file.hpp"
#include "glrate/rater_shared_block.hpp"
#include "platform/chain.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/program_runner.hpp"
#include "platform/record_file.hpp"

namespace {

using namespace zq;

// Takes blanks off the end only; a text of nothing but blanks becomes empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Shows the shared block and the open files independently of each other: a chain may bring files
// without a block or a block without files, and what is absent is named as such.
void PrintReceived(platform::HandOver& handOver) {
  std::cout << "QUOTE: received the chain from the re-rating pass\n";
  if (!handOver.block) {
    std::cout << "  no shared block\n";
  } else {
    const glrate::RaterSharedBlock b = glrate::RaterSharedBlock::Decode(*handOver.block);
    std::cout << "  revision id       " << Trimmed(b.revisionId) << "\n"
              << "  hand-over values  handOver1 " << b.handOver1() << ", handOver2 "
              << b.handOver2() << ", handOver3 " << b.handOver3() << ", handOver4 " << b.handOver4()
              << ", classRefreshDone " << b.classRefreshDone() << "\n"
              << "  transaction code  " << b.transactionCode << "\n"
              << "  policy files      " << b.policyFileName << ", " << b.regionFileName << "\n"
              << "  loss-cost rating  " << b.lossCostFlag
              << " (revision marks it: " << b.lossCostRevision << ", multiplier file "
              << Trimmed(b.multiplierFileName) << ")\n";
  }
  if (handOver.files.empty()) std::cout << "  no open files\n";
  for (platform::ReceivedFile& f : handOver.files) {
    // A record file made from a descriptor has just a /proc/self/fd path, so the real name is
    // asked of the descriptor.
    const std::string target = platform::DescriptorTarget(f.file.Descriptor());
    std::cout << "  open file #" << f.fileNumber << "      "
              << std::filesystem::path(target).filename().string() << ", record length "
              << f.file.RecordLength() << ", " << f.file.RecordCount() << " records, "
              << (f.file.Writable() ? "read/write" : "read only") << "\n";
  }
}

// Finds the program drive in the work file, updates ZQP, then runs the pass and waits for it. The
// exit status of the pass becomes that of this program.
int StartPass(int argc, char** argv) {
  // The value is put directly before the file names, so it must bring its own colon or backslash:
  // "C:" gives "C:ZQWORK".
  const std::string workDrive = platform::EnvironmentValue("ZQD");
  platform::RecordFile workFile = platform::RecordFile::Open(
      platform::HostPath(workDrive + "ZQWORK"), formats::SystemWorkRecord::kRecordSize,
      platform::OpenMode::kReadOnly);
  const formats::SystemWorkRecord work = formats::SystemWorkRecord::Decode(workFile.Get(1));
  workFile.Close();
  const std::string programDrive = work.DrivePrefix(formats::SystemWorkRecord::kProgramDriveEntry);

  const std::filesystem::path zqpPath = platform::HostPath(workDrive + "ZQP");
  formats::ParameterFile zqp = formats::ParameterFile::Read(zqpPath);
  // Without an argument the suffix already stored in ZQP stays, and the message below shows
  // whichever holds.
  if (argc > 1) zqp.SetString(0, argv[1]);
  zqp.SetInteger(formats::ParameterFile::kLineOfBusiness, 7);
  // A mode that is no number makes stoi throw; main reports it, and ZQP has not been written by
  // then.
  zqp.SetInteger(formats::ParameterFile::kHandOverMode,
                 static_cast<std::int16_t>(argc > 2 ? std::stoi(argv[2]) : 1));
  // Written before the pass is started, so that the new values are on disk when it runs.
  zqp.Write(zqpPath);

  const std::string pass = platform::CheckedDosName(argc > 3 ? argv[3] : "GLRA1.EXE");
  std::cout << "QUOTE: stored quote " << zqp.quoteSuffix() << ", hand-over mode "
            << zqp.handOverMode() << "; starting " << pass << "\n";
  // The child writes to the same output. Text still buffered here would otherwise appear behind
  // the child's.
  std::cout.flush();
  const int status = platform::RunCommandLine(programDrive + pass);
  if (status != platform::kExitNormal) {
    std::cout << "QUOTE: " << pass << " ended with exit status " << status << "\n";
  }
  return status;
}

}  // namespace

// The program plays two parts, told apart by the shared block variable alone: when it is present a
// chain is received and printed, otherwise the pass is started and any arguments are used.
// Arguments are ignored on a chain.
int main(int argc, char** argv) {
  try {
    if (platform::FindEnvironment(platform::kSharedBlockVariable)) {
      platform::HandOver handOver = platform::ReceiveHandOver();
      PrintReceived(handOver);
      return platform::kExitNormal;
    }
    return StartPass(argc, argv);
  } catch (const platform::DosError& e) {
    // A DosError also has a runtime error number, printed beside its text; other exceptions have
    // the text alone. Both end with the same exit status.
    std::cerr << "QUOTE: " << e.what() << " (error " << e.code() << ")\n";
    return platform::kExitErrorHandler;
  } catch (const std::exception& e) {
    std::cerr << "QUOTE: " << e.what() << "\n";
    return platform::kExitErrorHandler;
  }
}
