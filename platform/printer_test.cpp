/*
 * Runs PrinterOutput against a real directory mapped as drive W:, first for the spool's name and
 * contents, then for the error codes. Failed writes are produced with FileFaultInjection, while
 * failed opens come from real obstacles such as a directory in the spool's place.
 */
#include "platform/printer.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_error_testing.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/file_calls.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Drives().MapDrive('W', dir_.path());
    Drives().ChangeDirectory("W:\\");
    SetEnvironment("ZQD", "W:");
    UnsetEnvironment("ZQ_PRINTER_SPOOL");
  }
  void TearDown() override { UnsetEnvironment("ZQ_PRINTER_SPOOL"); }
  TempDir dir_;
};

TEST_F(PrinterTest, TheSpoolIsOnTheWorkDriveAndLinesAreAppended) {
  EXPECT_EQ(PrinterSpoolPath(), "W:LPT1.PRN");
  {
    PrinterOutput out;
    out.Open("LPT1:");
    EXPECT_TRUE(out.IsPrinter());
    out.PrintLine("first");
    out.PrintLine("\f");
    out.Close();
  }
  PrinterOutput again;
  again.Open("LPT1:");
  again.PrintLine("second");
  again.Close();
  const std::vector<std::uint8_t> bytes = ReadWholeFile(dir_.path() / "LPT1.PRN");
  // The form feed is a line like any other and gets its own CR LF. The second object's line stands
  // behind the first's because Open appends.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\n\f\r\nsecond\r\n");
  SetEnvironment("ZQ_PRINTER_SPOOL", "SPOOL.TXT");
  EXPECT_EQ(PrinterSpoolPath(), "W:SPOOL.TXT");
  SetEnvironment("ZQ_PRINTER_SPOOL", "..\\SPOOL.TXT");
  EXPECT_EQ(CodeOf([] { PrinterSpoolPath(); }), dos_error::kBadFileName);
}

TEST_F(PrinterTest, APrinterThatCannotTakeTheOutputFailsWithThePrinterErrors) {
  // The spool's name is a directory: the printer cannot be opened.
  std::filesystem::create_directory(dir_.path() / "LPT1.PRN");
  PrinterOutput out;
  EXPECT_EQ(CodeOf([&] { out.Open("LPT1:"); }), dos_error::kDeviceFault);
  SetEnvironment("ZQD", "Q:");  // an unmapped work drive
  // The drive lookup fails before any file is opened, and Open turns that error into the
  // printer's.
  EXPECT_EQ(CodeOf([&] { out.Open("LPT1:"); }), dos_error::kDeviceFault);
  SetEnvironment("ZQD", "W:");
  SetEnvironment("ZQ_PRINTER_SPOOL", "SPOOL.TXT");
  // The same object opens normally after two failures, since a failed Open leaves no descriptor
  // behind.
  out.Open("LPT1:");
  {
    // Each injection starts its count afresh, so 1 means the next write.
    FileFaultInjection full(FileCall::kWrite, 1, ENOSPC);
    EXPECT_EQ(CodeOf([&] { out.PrintLine("x"); }), dos_error::kOutOfPaper);
  }
  {
    FileFaultInjection broken(FileCall::kWrite, 1, EIO);
    EXPECT_EQ(CodeOf([&] { out.PrintLine("x"); }), dos_error::kDeviceTimeout);
  }
  // A file is a file: its own errors.
  PrinterOutput file;
  // Opening creates a missing file but not a missing directory.
  EXPECT_EQ(CodeOf([&] { file.Open("W:NODIR\\X.PRT"); }), dos_error::kFileNotFound);
}

}  // namespace
}  // namespace zq::platform
