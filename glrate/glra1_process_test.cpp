// The programs as separate processes: the quote program starts GLRA1 for
// the sample's stored quote, GLRA1 chains back to it, and the quote program
// prints what it received.
#include <gtest/gtest.h>

#include "fixtures/sample_installation.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

// Each test starts the programs through RunCommandLine and judges them by exit status, redirected
// log, screen transcript and files left on the sample's drives.
class Glra1ProcessTest : public SampleProcessTest {};

TEST_F(Glra1ProcessTest, QuoteStartsThePassWhichChainsBackWithBlockAndBothFiles) {
  ASSERT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 4 >QUOTE.LOG"), 0);
  const std::string log = ReadText(sample_.HostPath("C:\\ZQ\\QUOTE.LOG"));
  EXPECT_NE(log.find("QUOTE: stored quote .001, hand-over mode 4; starting GLRA1.EXE\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("QUOTE: received the chain from the re-rating pass\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("  revision id       GL0194\n"), std::string::npos) << log;
  // Mode 4 on a stored policy sets hand-over values 1 and 2. Values 3 and 4 would be -1 under
  // transaction 3, so the zeros also show that this quote is another transaction.
  EXPECT_NE(log.find("  hand-over values  handOver1 1, handOver2 1, handOver3 0, handOver4 0, "
                     "classRefreshDone 1\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  open file #2      G01.001, record length 640, 12 records, read/write\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  open file #4      NY010194.LO1, record length 384, 2 records, read only\n"),
            std::string::npos)
      << log;
  // The pass showed its start-up screen before it chained.
  EXPECT_NE(ReadText(dir_.path() / "transcript").find("Please Standby"), std::string::npos);
}

TEST_F(Glra1ProcessTest, MissingZqpShowsTheErrorScreenAndEndsWithStatus1) {
  // The file must go before the pass starts. Error 53 is BASIC's "File not found", and the number
  // after the slash is the step that failed.
  std::filesystem::remove(sample_.HostPath("C:\\ZQ\\ZQP"));
  EXPECT_EQ(platform::RunCommandLine("C:GLRA1.EXE >GLRA1.LOG"), 1);
  const std::string transcript = ReadText(dir_.path() / "transcript");
  EXPECT_NE(transcript.find("QVT Error code 53 / 400\n\nProgram error\n\nPress Return to Continue"),
            std::string::npos)
      << transcript;
  // The start-up text is expected here too, so the failure has to come after that screen is drawn.
  EXPECT_NE(transcript.find("Please Standby"), std::string::npos);
  // The failed run must not create the file it looked for, or a later run would find an empty one.
  EXPECT_FALSE(std::filesystem::exists(sample_.HostPath("C:\\ZQ\\ZQP")));
}

TEST_F(Glra1ProcessTest, AKeysFileThatIsNotThereEndsWithStatus1AndNothingWritten) {
  const std::filesystem::path policyPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  // The bytes are read before either program runs, so the comparison at the end covers both runs
  // together.
  const std::vector<std::uint8_t> policy = platform::ReadWholeFile(policyPath);
  // The path lies in the test's own temporary directory, where nothing of that name is made.
  platform::SetEnvironment("ZQ_KEYS", (dir_.path() / "no-such-keys").string());
  EXPECT_EQ(platform::RunCommandLine("C:GLRA1.EXE >GLRA1.LOG"), 1);
  EXPECT_EQ(platform::RunCommandLine("C:CONTEST.EXE >CONTEST.LOG"), 1);
  EXPECT_EQ(platform::ReadWholeFile(policyPath), policy);
}

}  // namespace
}  // namespace zq::glrate
