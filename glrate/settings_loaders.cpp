// The settings loaders of the pass: ZQWORK record 1, the company profile
// and ZQP, into the shared block.
#include "formats/company_profile.hpp"
#include "formats/parameter_file.hpp"
#include "formats/work_file.hpp"
#include "glrate/rater_pass.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

// The pass reads positions 1-475 of ZQWORK record 1.
constexpr std::uint64_t kWorkFileBytesRead = 475;

}  // namespace

// Reads ZQWORK from the work drive into the shared block. It must run before
// ReadCompanyProfileRecords, which opens the file whose name is stored in the last step here.
void RaterPass::LoadWorkFile() {
  Step(150);
  const std::string dosName = block_.workDrive() + "ZQWORK";
  // Opened for reading: a missing ZQWORK is error 53 and nothing is made.
  platform::RecordFile file = platform::RecordFile::Open(platform::HostPath(dosName),
                                                         formats::SystemWorkRecord::kRecordSize,
                                                         platform::OpenMode::kReadOnly);
  const std::uint64_t length = file.Lof();
  // An empty file gets the same error code as a missing one. A file of 1 to 474 bytes is reported
  // as input past the end instead, so nothing from a partly written record reaches the block.
  if (length == 0) throw DosError(dos_error::kFileNotFound, "ZQWORK is empty: " + dosName);
  if (length < kWorkFileBytesRead) {
    throw DosError(dos_error::kInputPastEnd, "ZQWORK is cut short: " + dosName);
  }
  const formats::SystemWorkRecord work = formats::SystemWorkRecord::Decode(file.Get(1));
  file.Close();
  for (int i = 0; i <= 9; ++i) block_.settings[static_cast<std::size_t>(i)] = work.settings[i];
  for (int i = 0; i < 6; ++i) {
    block_.colourAttributes[static_cast<std::size_t>(i)] = work.colourAttributes[i];
  }
  for (int i = 0; i < 14; ++i) {
    block_.frameCharacters[static_cast<std::size_t>(i)] = work.frameCharacters[i];
  }
  for (int k = 0; k < 9; ++k)
    block_.packedStrings[static_cast<std::size_t>(k)] = work.PackedString(k);
  // DrivePrefix counts from 1 while the block's array counts from 0: prefix 1 goes to element 0
  // and prefix 6 to element 5. PackedString above counts from 0 on both sides.
  for (int k = 0; k < 6; ++k) {
    block_.drivePrefixes[static_cast<std::size_t>(k)] = work.DrivePrefix(k + 1);
  }
  block_.profileFileName = work.systemFileNames[0];
}

void RaterPass::ReadCompanyProfileRecords() {
  Step(230);
  // The name comes from ZQWORK: a plain DOS name or error 64.
  const std::string dosName = block_.dataDrive() + platform::CheckedDosName(block_.profileFileName);
  platform::RecordFile file = platform::RecordFile::Open(platform::HostPath(dosName),
                                                         formats::CompanyProfileRecord::kRecordSize,
                                                         platform::OpenMode::kReadOnly);
  if (file.Lof() == 0) {
    throw DosError(dos_error::kFileNotFound, "company profile is empty: " + dosName);
  }
  // The profile is spread over two records, and Decode needs both at once, so both are fetched
  // before the file is closed.
  const formats::CompanyProfileRecord profile =
      formats::CompanyProfileRecord::Decode(file.Get(1), file.Get(2));
  file.Close();
  // Continues the settings array where LoadWorkFile stops: that fills elements 0 to 9, this 10 to
  // 20. Setting takes the same index as the block, so there is no offset to apply.
  for (int i = 10; i <= 20; ++i) block_.settings[static_cast<std::size_t>(i)] = profile.Setting(i);
  for (int k = 0; k < 11; ++k) {
    block_.profileNames[static_cast<std::size_t>(k)] = profile.profileNames[k];
  }
  for (int k = 0; k < 4; ++k) {
    block_.profileCodes[static_cast<std::size_t>(k)] = profile.profileCodes[k];
  }
  for (int c = 0; c < 6; ++c) {
    block_.companyCodes[static_cast<std::size_t>(c)] = profile.companyCodeBytes[c];
  }
}

void RaterPass::LoadParameterFile() {
  Step(400);
  const formats::ParameterFile zqp = formats::ParameterFile::Read(
      platform::HostPath(block_.workDrive() + "ZQP"), formats::ParameterFile::Scope::kPass);
  for (int i = 0; i < 6; ++i) block_.parameterStrings[static_cast<std::size_t>(i)] = zqp.String(i);
  block_.rateTableFileName = zqp.rateTableFileName();
  block_.classGroupFileName = zqp.classGroupFileName();
  // This loop has to come before the two assignments below. Run later, it would put the file's
  // value back into element 3.
  for (int i = 0; i < 21; ++i) {
    block_.parameterIntegers[static_cast<std::size_t>(i)] = zqp.Integer(i);
  }
  // The pass is General Liability whatever the quote said.
  block_.parameterIntegers[3] = 7;
  // Element 5 is kept as read from ZQP, and the pass holds its own copy of it from here on.
  handOverMode_ = block_.parameterIntegers[5];
}

}  // namespace zq::glrate
