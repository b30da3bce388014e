/*
 * Runs command lines from parsing through name resolution to the finished child process, with real
 * host programs standing behind DOS names. The fixture copies echo, false and env into a temporary
 * directory mapped as drive C, so a test reads the effect of a run back from the redirected output
 * file. The archive tests register a fake extractor through SetArchiveRunner, and the fixture
 * takes it out again after each test. Files that are program and archive at once are made by
 * appending an end record to a copy of /bin/echo.
 */
#include "platform/program_runner.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/chain.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

// The bytes are returned as they stand, with no line-end conversion, so expected texts must hold
// the bare "\n" that the host programs write.
std::string ReadText(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(CommandLineTest, SplitsProgramArgumentsAndRedirection) {
  struct Case {
    const char* line;
    CommandLine expected;
  };
  // Runs of blanks count as one, and the target may touch the ">" or stand apart from it: "  GLRA1
  // >>  RUN.LOG" gives program GLRA1, no arguments, target RUN.LOG and append set. The program
  // name stays as written; ".EXE" is added at resolution, not here.
  const Case cases[] = {
      {"C:\\ZQ\\REVLOAD.EXE ESD", {"C:\\ZQ\\REVLOAD.EXE", {"ESD"}, "", false}},
      {"A:GL0194.EXE -o @FLE.LST WORKCOMP\\ >GL0194.NY",
       {"A:GL0194.EXE", {"-o", "@FLE.LST", "WORKCOMP\\"}, "GL0194.NY", false}},
      {"  GLRA1   >>  RUN.LOG", {"GLRA1", {}, "RUN.LOG", true}},
      {"X.EXE -o @FLE.LST >NUL", {"X.EXE", {"-o", "@FLE.LST"}, "NUL", false}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.line), c.expected) << c.line;
  // A line of blanks counts as empty, and "<" is refused even when a file name follows it.
  for (const char* bad : {"", "   ", "X.EXE >", "X.EXE <IN"}) {
    EXPECT_EQ(CodeOf([&] { ParseCommandLine(bad); }), dos_error::kIllegalFunctionCall) << bad;
  }
}

class RunnerTest : public ::testing::Test {
 protected:
  // The drive map is the process's own, so current drive and directory are set anew for each test.
  // Names relative to the drive, such as C:GL0194.NY, are then looked up at the root of the
  // temporary directory.
  void SetUp() override {
    Drives().MapDrive('C', dir_.path());
    Drives().SetCurrentDrive('C');
    Drives().ChangeDirectory("C:\\");
    std::filesystem::create_directories(dir_.path() / "BIN");
    Install("/bin/echo", "ECHO.EXE");
    Install("/bin/false", "FALSE.EXE");
    Install("/usr/bin/env", "ENV.EXE");
  }
  // An extractor left registered would outlive its test and break those that expect an archive to
  // fail with kFileNotFound.
  void TearDown() override { SetArchiveRunner(nullptr); }
  // A copy carries the permissions of its source, so the installed file can be executed without a
  // further step.
  void Install(const char* from, const char* name) {
    std::filesystem::copy_file(from, dir_.path() / "BIN" / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  TempDir dir_;
};

TEST_F(RunnerTest, RunsWithArgumentsAndRedirectsOutput) {
  // The two blanks between the words do not reach the output: echo gets two arguments and joins
  // them with one blank.
  EXPECT_EQ(RunCommandLine("C:\\BIN\\ECHO.EXE hello  world >OUT.TXT"), 0);
  EXPECT_EQ(ReadText(dir_.path() / "OUT.TXT"), "hello world\n");
  // A name without extension is the .EXE; names match without regard to case.
  EXPECT_EQ(RunCommandLine("c:\\bin\\echo again >>out.txt"), 0);
  EXPECT_EQ(ReadText(dir_.path() / "OUT.TXT"), "hello world\nagain\n");
  // The status of the child comes back unchanged: false ends with 1, and that is no DosError.
  EXPECT_EQ(RunCommandLine("C:\\BIN\\FALSE"), 1);
  EXPECT_EQ(RunCommandLine("C:\\BIN\\ECHO quiet >NUL"), 0);
}

TEST_F(RunnerTest, ChildSeesTheDriveMapButNoHandOver) {
  // These stand for a hand-over this process itself received; RunProgram has to keep them from the
  // child.
  SetEnvironment(kSharedBlockVariable, "7");
  SetEnvironment(kOpenFilesVariable, "2:8:640");
  EXPECT_EQ(RunCommandLine("C:\\BIN\\ENV >ENV.TXT"), 0);
  // Removed before the checks, so that a failed one leaves no hand-over in the environment for
  // later tests.
  UnsetEnvironment(kSharedBlockVariable);
  UnsetEnvironment(kOpenFilesVariable);
  const std::string env = ReadText(dir_.path() / "ENV.TXT");
  // The closing "\n" makes the whole value match, not just the beginning of a longer path.
  EXPECT_NE(env.find("ZQ_DRIVE_C=" + dir_.path().string() + "\n"), std::string::npos);
  EXPECT_EQ(env.find("ZQ_SHARED_BLOCK_FD"), std::string::npos);
  EXPECT_EQ(env.find("ZQ_OPEN_FILES"), std::string::npos);
}

TEST_F(RunnerTest, RefusesBadNamesMissingProgramsAndNonPrograms) {
  EXPECT_EQ(CodeOf([] { RunCommandLine("C:\\BIN\\*.EXE"); }), dos_error::kBadFileName);
  EXPECT_EQ(CodeOf([] { RunCommandLine("C:\\BIN\\NOSUCH.EXE"); }), dos_error::kFileNotFound);
  // ".." stays at the drive's root: nothing outside the drive is reached.
  EXPECT_EQ(CodeOf([] { RunCommandLine("C:\\..\\..\\BIN\\ECHO.EXE >OUT2.TXT"); }), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "OUT2.TXT"));
  // A script or an archive is not a program of the system.
  {
    std::ofstream script(dir_.path() / "BIN" / "TRICK.EXE");
    script << "#!/bin/sh\ntouch /tmp/zq-should-not-exist\n";
  }
  // With its execute bits set the script could be started by the host, so the refusal must come
  // from its content and not from its permissions.
  std::filesystem::permissions(dir_.path() / "BIN" / "TRICK.EXE",
                               std::filesystem::perms::owner_all);
  EXPECT_EQ(CodeOf([] { RunCommandLine("C:\\BIN\\TRICK.EXE"); }), dos_error::kFileNotFound);
  EXPECT_FALSE(IsSystemProgram(dir_.path() / "BIN" / "TRICK.EXE"));
  EXPECT_TRUE(IsSystemProgram(dir_.path() / "BIN" / "ECHO.EXE"));
  // Neither a directory nor a pipe by a program's name is one, and the pipe
  // is not waited on.
  std::filesystem::create_directory(dir_.path() / "BIN" / "DIR.EXE");
  // A plain open of a pipe for reading blocks until a writer comes. None does here, so a check
  // that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((dir_.path() / "BIN" / "PIPE.EXE").c_str(), 0700), 0);
  EXPECT_FALSE(IsSystemProgram(dir_.path() / "BIN" / "DIR.EXE"));
  EXPECT_FALSE(IsSystemProgram(dir_.path() / "BIN" / "PIPE.EXE"));
}

// ArchiveRunner is a plain function pointer and cannot capture, so the fake leaves what it
// received in a global.
std::vector<std::string> gArchiveArguments;
// Writes to the descriptor it is given, which shows that the runner opened the redirection target
// beforehand. The unusual status 50 shows that the extractor's own result is passed on; 1 means
// the write failed.
int FakeExtractor(const std::filesystem::path& archive, const std::vector<std::string>& arguments,
                  int outputDescriptor) {
  gArchiveArguments = arguments;
  const std::string line = "extracting " + archive.filename().string() + "\n";
  return ::write(outputDescriptor, line.data(), line.size()) > 0 ? 50 : 1;
}

TEST_F(RunnerTest, ArchivesGoToTheExtractorAndAreNeverExecuted) {
  {
    std::ofstream archive(dir_.path() / "GL0194.NY", std::ios::binary);
    archive << "PK\x03\x04 not a program";
  }
  EXPECT_EQ(CodeOf([] { RunCommandLine("C:GL0194.NY -o @FLE.LST >GL.LOG"); }),
            dos_error::kFileNotFound);
  SetArchiveRunner(&FakeExtractor);
  EXPECT_EQ(RunCommandLine("C:GL0194.NY -o @FLE.LST WORKCOMP\\ >GL.LOG"), 50);
  EXPECT_EQ(gArchiveArguments, (std::vector<std::string>{"-o", "@FLE.LST", "WORKCOMP\\"}));
  EXPECT_EQ(ReadText(dir_.path() / "GL.LOG"), "extracting GL0194.NY\n");
}

TEST_F(RunnerTest, AnArchiveBehindAProgramStubIsStillNeverExecuted) {
  // A real program with a ZIP archive's end record behind it.
  const std::filesystem::path stub = dir_.path() / "GL0295.NY";
  std::filesystem::copy_file("/bin/echo", stub);
  {
    std::ofstream archive(stub, std::ios::binary | std::ios::app);
    // The elements not named are zero, among them the last two bytes, the comment length. The
    // record therefore claims to end exactly where the file does.
    const char endRecord[22] = {'P', 'K', 5, 6};
    archive.write(endRecord, sizeof endRecord);
  }
  EXPECT_FALSE(IsSystemProgram(stub));
  // Had the stub been executed, echo would have ended with 0 and no error would be seen.
  EXPECT_EQ(CodeOf([] { RunCommandLine("C:GL0295.NY ran >GL.LOG"); }), dos_error::kFileNotFound);
  EXPECT_EQ(CodeOf([] { ResolveSystemProgram("C:GL0295.NY"); }), dos_error::kFileNotFound);
  SetArchiveRunner(&FakeExtractor);
  EXPECT_EQ(RunCommandLine("C:GL0295.NY -o @FLE.LST >GL.LOG"), 50);
  EXPECT_EQ(ReadText(dir_.path() / "GL.LOG"), "extracting GL0295.NY\n");
  // An end record that does not reach the end of the file is no archive's.
  const std::filesystem::path program = dir_.path() / "BIN" / "PK.EXE";
  std::filesystem::copy_file("/bin/echo", program);
  {
    std::ofstream file(program, std::ios::binary | std::ios::app);
    const char endRecord[22] = {'P', 'K', 5, 6};
    file.write(endRecord, sizeof endRecord);
    file << "and more";
  }
  EXPECT_TRUE(IsSystemProgram(program));
}

TEST_F(RunnerTest, TheEndRecordIsFoundWhereverItCanStandBehindTheProgram) {
  // What follows /bin/echo: filler, then the end record with its comment.
  struct Case {
    std::size_t filler;
    std::size_t comment;
    std::size_t after;  // bytes behind the comment the record does not count
    bool archive;
  };
  const Case cases[] = {
      {0, 300, 0, true},          // a comment
      {100000, 0, 0, true},       // far behind the image
      {100000, 65535, 0, true},   // the longest comment
      {10, 200, 1, false},        // a byte more than the comment
      {100000, 40000, 3, false},  // likewise far behind the image
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new name for each case, since copy_file without an option fails on an existing target.
    const std::filesystem::path file = dir_.path() / ("ZIP" + std::to_string(n++) + ".EXE");
    std::filesystem::copy_file("/bin/echo", file);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << std::string(c.filler, 'x');
    // The last two bytes hold the comment length, low byte first: 300 is 0x012C and is stored as
    // 0x2C, 0x01. With the longest comment, 65535, the record begins 22 + 65535 = 65557 bytes
    // before the end of the file.
    const char endRecord[22] = {'P',
                                'K',
                                5,
                                6,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                static_cast<char>(c.comment & 0xFF),
                                static_cast<char>(c.comment >> 8)};
    out.write(endRecord, sizeof endRecord);
    // In the case {10, 200, 1} the record announces 200 bytes but 201 follow, so it does not reach
    // the end and the file still counts as a program.
    out << std::string(c.comment + c.after, 'c');
    // Closed before the check, as bytes still in the stream's buffer would be missing from the
    // file.
    out.close();
    EXPECT_EQ(IsSystemProgram(file), !c.archive) << file;
  }
}

}  // namespace
}  // namespace zq::platform
