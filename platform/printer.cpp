/*
 * Appends listing lines to a host file that is either the printer's spool or a file named by the
 * caller. Open makes that choice and keeps it in printer_, which later decides whether a failure
 * in PrintLine or Close is reported as a printer error or as the file's own. An object can be
 * opened again after use, since Open first closes what it held.
 */
#include "platform/printer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/file_calls.hpp"

namespace zq::platform {

std::string PrinterSpoolPath() {
  std::string name = EnvironmentValue("ZQ_PRINTER_SPOOL");
  if (name.empty()) name = "LPT1.PRN";
  // A setting names a file on the work drive, never a path elsewhere.
  return EnvironmentValue("ZQD") + CheckedDosName(name);
}

PrinterOutput::~PrinterOutput() {
  // A destructor must not throw, so the result is dropped here; a caller that needs to know of a
  // failed close calls Close itself.
  if (fd_ >= 0) file_calls::Close(fd_);
}

void PrinterOutput::Open(std::string_view device) {
  // Close names the old device in its errors through printer_ and path_, so it runs before they
  // are overwritten.
  Close();
  printer_ = device == "LPT1:";
  path_ = printer_ ? PrinterSpoolPath() : std::string(device);
  std::string host;
  try {
    host = HostPath(path_).string();
  } catch (const DosError&) {
    if (printer_)
      throw DosError(dos_error::kDeviceFault, "the printer's spool " + path_ + " is on no drive");
    throw;
  }
  fd_ = ::open(host.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int err = errno;
    if (printer_) {
      throw DosError(dos_error::kDeviceFault, "the printer's spool " + host + " cannot be opened");
    }
    ThrowErrno(err, "open", host);
  }
}

void PrinterOutput::PrintLine(std::string_view text) {
  if (fd_ < 0) throw DosError(dos_error::kBadFileNumber, "no listing output is open");
  std::string line(text);
  line += "\r\n";
  const int err = file_calls::WriteAll(
      fd_, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(line.data()),
                                         line.size()));
  if (err == 0) return;
  if (printer_) {
    throw DosError(err == ENOSPC ? dos_error::kOutOfPaper : dos_error::kDeviceTimeout,
                   "the printer's spool " + path_ + " cannot be written");
  }
  ThrowErrno(err, "write", path_);
}

void PrinterOutput::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before the close, so that after a failure the destructor does not close a number that
  // may already belong to another file.
  fd_ = -1;
  if (file_calls::Close(fd) != 0) {
    const int err = errno;
    if (printer_)
      throw DosError(dos_error::kDeviceTimeout,
                     "the printer's spool " + path_ + " cannot be closed");
    ThrowErrno(err, "close", path_);
  }
}

}  // namespace zq::platform
