// The output devices of a listing: "SCRN:" is the screen; "LPT1:", the
// printer, writes to a spool file on the work drive (ZQD). The spool's name
// is a setting: ZQ_PRINTER_SPOOL, a plain DOS file name, "LPT1.PRN" when
// unset. A printer that cannot take the
// output fails as the runtime's printer did: error 25 (device fault) when
// the spool cannot be opened, 27 (out of paper) when the disk under it is
// full, 24 (device timeout) for any other failed write.
#pragma once

#include <string>
#include <string_view>

namespace zq::platform {

// The DOS path of the printer's spool file; DosError 64 for a setting that
// is no plain file name.
std::string PrinterSpoolPath();

// A device or file opened for output as a listing writes it: text lines
// ended by CR LF, appended.
class PrinterOutput {
 public:
  PrinterOutput() = default;
  PrinterOutput(const PrinterOutput&) = delete;
  PrinterOutput& operator=(const PrinterOutput&) = delete;
  ~PrinterOutput();

  // "LPT1:" opens the printer's spool; any other name is a file (a DOS
  // path) opened for appending. DosError 25 for a printer that cannot be
  // opened, the file's own error for a file.
  void Open(std::string_view device);
  bool IsPrinter() const { return printer_; }
  // DosError 24 or 27 (printer) or the file's error when the write fails.
  void PrintLine(std::string_view text);
  void Close();

 private:
  int fd_ = -1;
  bool printer_ = false;
  std::string path_;
};

}  // namespace zq::platform
