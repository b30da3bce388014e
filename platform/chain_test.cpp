/*
 * Tests the chain end to end with this test binary on both sides. The fixture copies the running
 * executable to RECV.EXE on a temporary drive C. A forked child chains to that copy, whose
 * start-up code writes what it received to a report file and exits, and the parent compares the
 * report. The other tests call ChainTo and ReceiveHandOver directly, for a program that cannot be
 * found, a plain start and damaged lists.
 */
#include "platform/chain.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

// This test program is also the receiver of the chain: started with
// ZQ_CHAIN_TEST_REPORT set, it reports what it received and ends before any
// test runs.
const bool gReceiver = [] {
  // This runs while static objects are initialised, before main. In an ordinary run the variable
  // is empty and the tests go on as usual.
  const std::string report = EnvironmentValue("ZQ_CHAIN_TEST_REPORT");
  if (report.empty()) return false;
  std::ofstream out(report);
  try {
    HandOver handOver = ReceiveHandOver();
    out << "block "
        << (handOver.block ? std::string(handOver.block->begin(), handOver.block->end())
                           : std::string("none"))
        << "\n";
    for (ReceivedFile& f : handOver.files) {
      const std::vector<std::uint8_t> first = f.file.Get(1);
      out << "file " << f.fileNumber << " length " << f.file.RecordLength() << " records "
          << f.file.RecordCount() << " writable " << f.file.Writable() << " first "
          << static_cast<int>(first[0]) << "\n";
    }
    out << "variables " << FindEnvironment(kSharedBlockVariable).has_value()
        << FindEnvironment(kOpenFilesVariable).has_value() << "\n";
    out << "drive " << EnvironmentValue("ZQ_DRIVE_C") << "\n";
  } catch (const DosError& e) {
    out << "error " << e.code() << "\n";
  }
  // _Exit runs no destructors and flushes nothing, so the report must be closed by hand to reach
  // the disk.
  out.close();
  std::_Exit(0);
}();

class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The link leads to the program now running, so the copy contains the receiver above.
    std::filesystem::copy_file("/proc/self/exe", dir_.path() / "RECV.EXE");
    Drives().MapDrive('C', dir_.path());
    Drives().SetCurrentDrive('C');
    Drives().ChangeDirectory("C:\\");
  }
  std::string Report() {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(dir_.path() / "REPORT");
    return std::string(bytes.begin(), bytes.end());
  }
  TempDir dir_;
};

TEST_F(ChainTest, ReceiverGetsTheBlockAndTheOpenFilesByNumber) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Set in the child alone, so the parent stays an ordinary test run. The variable passes
    // through exec to the copy.
    SetEnvironment("ZQ_CHAIN_TEST_REPORT", (dir_.path() / "REPORT").string());
    // Two records filled with 7 here and one of 384 nines below give the counts and first bytes
    // expected in the report.
    RecordFile policy = RecordFile::Open(dir_.path() / "GAB001", 640, OpenMode::kUpdate);
    std::vector<std::uint8_t> record(640, 7);
    policy.Put(1, record);
    policy.Put(2, record);
    // The temporary stream is destroyed at the end of the statement, so the bytes are in the file
    // before it is opened as records.
    std::ofstream(dir_.path() / "NY010194.LO1") << std::string(384, '\x09');
    RecordFile multipliers =
        RecordFile::Open(dir_.path() / "NY010194.LO1", 384, OpenMode::kReadOnly);
    const HandedOverFile files[] = {{2, &policy}, {4, &multipliers}};
    const std::string block = "shared values";
    try {
      ChainTo("C:RECV.EXE",
              std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()), files);
    } catch (...) {
    }
    // Reached only when ChainTo has thrown. The status 99 fails the parent's check, and leaving at
    // once keeps the child from running the remaining tests.
    std::_Exit(99);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Report(),
            "block shared values\n"
            "file 2 length 640 records 2 writable 1 first 7\n"
            "file 4 length 384 records 1 writable 0 first 9\n"
            "variables 00\n"
            "drive " +
                dir_.path().string() + "\n");
}

TEST_F(ChainTest, MissingProgramFailsBeforeAnythingIsHandedOver) {
  try {
    ChainTo("C:NOSUCH.EXE", {}, {});
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos_error::kFileNotFound);
  }
  // The program is looked up before the variables are set, so a failed search leaves none.
  EXPECT_FALSE(FindEnvironment(kSharedBlockVariable).has_value());
  try {
    ChainTo("C:..\\ETC\\*", {}, {});
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos_error::kBadFileName);
  }
}

TEST(ReceiveTest, StartedWithoutChainReceivesNothing) {
  // The test process may have been started with these set, so they are removed first.
  UnsetEnvironment(kSharedBlockVariable);
  UnsetEnvironment(kOpenFilesVariable);
  HandOver handOver = ReceiveHandOver();
  EXPECT_FALSE(handOver.block.has_value());
  EXPECT_TRUE(handOver.files.empty());
  EXPECT_EQ(handOver.File(2), nullptr);
}

TEST(ReceiveTest, DamagedListsAreBadFileNumber) {
  // In order: no colons, a descriptor that is not a number, a missing length, file number 0,
  // length 0, a descriptor expected to be closed, and one file number twice, where only the second
  // entry fails.
  for (const char* list :
       {"2", "2:x:640", "2:3", "0:3:640", "2:3:0", "2:987:640", "2:1:640,2:1:640"}) {
    SetEnvironment(kOpenFilesVariable, list);
    try {
      ReceiveHandOver();
      ADD_FAILURE() << list;
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), dos_error::kBadFileNumber) << list;
    }
    EXPECT_FALSE(FindEnvironment(kOpenFilesVariable).has_value());
  }
}

}  // namespace
}  // namespace zq::platform
