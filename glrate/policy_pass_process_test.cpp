// The whole road as separate processes on the sample installation: the
// quote program starts GLRA1 for the stored quote, the pass refreshes the
// policy work file and chains back, and the quote program reads the
// refreshed file from the descriptor it received as file number 2.
#include <gtest/gtest.h>

#include "fixtures/sample_installation.hpp"
#include "formats/policy_work_file.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "platform/environment.hpp"
#include "platform/program_runner.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

class PolicyPassProcessTest : public SampleProcessTest {};

TEST_F(PolicyPassProcessTest, ReceiverReadsTheRefreshedPolicyOnFileNumber2) {
  const std::filesystem::path policyPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  const std::vector<std::uint8_t> stored = platform::ReadWholeFile(policyPath);
  ASSERT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 1 >QUOTE.LOG"), 0);
  const std::string log = ReadText(sample_.HostPath("C:\\ZQ\\QUOTE.LOG"));

  // The file on disk is refreshed: the current revision in its header, the
  // class refresh done, every line moved by transaction 5.
  const std::vector<std::uint8_t> refreshed = platform::ReadWholeFile(policyPath);
  ASSERT_NE(refreshed, stored);
  const formats::PolicyWorkFile policy = formats::DecodePolicyWorkFile(refreshed, true);
  EXPECT_EQ(policy.header.revisionId, "GL0194");
  EXPECT_EQ(policy.header.headerInts[31], 1);

  // The receiver got it open as file number 2 and read those records.
  EXPECT_NE(log.find("  open file #2      G01.001, record length 640, " +
                     std::to_string(policy.RecordCount()) + " records, read/write\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  refreshed policy  G01.001, rated under revision GL0194"), std::string::npos)
      << log;
  // Subline 2 takes the increased-limits factors of limits 300 / 600 from
  // tables 1 to 3 of the sample's index table; the entered -1 stays.
  EXPECT_NE(log.find("    subline 2 owners/contractors protective: 3 Reinstated, 1 active lines, "
                     "increased-limits factors 1.350 1.150 -1.000\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("    line 4 (record 8, subline 2)  class 41624  4 Unchanged"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("classRefreshDone 1"), std::string::npos) << log;
}

TEST_F(PolicyPassProcessTest, DamagedRecordLateInThePolicyEndsThePassWithBothFilesUnchanged) {
  const std::filesystem::path policyPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  const std::filesystem::path regionPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSampleRegionFileName));
  std::vector<std::uint8_t> bytes = platform::ReadWholeFile(policyPath);
  // The last coverage line (record 8) gets a line number past the table.
  bytes[7 * 640 + 2] = 0xFF;
  bytes[7 * 640 + 3] = 0x00;
  platform::ReplaceFile(policyPath, bytes);
  const std::vector<std::uint8_t> region = platform::ReadWholeFile(regionPath);
  EXPECT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 1 >QUOTE.LOG"), 1);
  EXPECT_EQ(platform::ReadWholeFile(policyPath), bytes);
  EXPECT_EQ(platform::ReadWholeFile(regionPath), region);
}

TEST_F(PolicyPassProcessTest, ReadOnlyPolicyOrRegionFileEndsThePassWithBothFilesUnchanged) {
  const std::filesystem::path policyPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  const std::filesystem::path regionPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSampleRegionFileName));
  const std::vector<std::uint8_t> policy = platform::ReadWholeFile(policyPath);
  const std::vector<std::uint8_t> region = platform::ReadWholeFile(regionPath);
  namespace fs = std::filesystem;
  for (const fs::path& readOnly : {policyPath, regionPath}) {
    SCOPED_TRACE(readOnly.filename().string());
    // Read-only is kept as the missing write permission: a rename over the
    // file would still go through, and so would a write by root.
    fs::permissions(readOnly,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(platform::RunCommandLine("C:QUOTE.EXE .001 1 >QUOTE.LOG"), 1);
    EXPECT_EQ(platform::ReadWholeFile(policyPath), policy);
    EXPECT_EQ(platform::ReadWholeFile(regionPath), region);
    EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::owner_write, fs::perms::none);
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
  }
}

TEST_F(PolicyPassProcessTest, QuoteProgramRefusesABadArgumentBeforeItWritesZqp) {
  const std::filesystem::path zqpPath = sample_.HostPath("C:\\ZQ\\ZQP");
  const std::filesystem::path policyPath =
      sample_.HostPath("D:\\" + std::string(fixtures::kSamplePolicyFileName));
  const std::vector<std::uint8_t> zqp = platform::ReadWholeFile(zqpPath);
  const std::vector<std::uint8_t> policy = platform::ReadWholeFile(policyPath);
  for (const char* arguments : {".0/2", "..\\.002", ".002 abc", ".002 99999", ".002 1x",
                                ".002 1 GL\\GLRA1.EXE", ".002 1 GLRA1.EXE EXTRA"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(platform::RunCommandLine(std::string("C:QUOTE.EXE ") + arguments + " >QUOTE.LOG"), 1);
    EXPECT_EQ(platform::ReadWholeFile(zqpPath), zqp);
    EXPECT_EQ(platform::ReadWholeFile(policyPath), policy);
  }
}

}  // namespace
}  // namespace zq::glrate
