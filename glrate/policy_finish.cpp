// The finish of the pass: the package, manual-coverage and memo records
// written or freed, the header written last with the final record count,
// the region totals; and step 20 on disk, which writes only after the whole
// pass has succeeded.
#include <algorithm>

#include "common/files/locks.hpp"
#include "formats/coding.hpp"
#include "formats/single_module_policy_records.hpp"
#include "glrate/numerics.hpp"
#include "glrate/pass_step.hpp"
#include "glrate/policy_pass.hpp"
#include "glrate/region_loader.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/record_file.hpp"
#include "platform/replacement_file.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

using formats::PolicyRecordBuffer;
using platform::DosError;
namespace dos_error = platform::dos_error;

std::uint8_t CheckedMarker(std::int16_t marker) {
  if (marker < 0 || marker > 255) {
    throw DosError(dos_error::kIllegalFunctionCall,
                   "Illegal function call: record marker " + std::to_string(marker));
  }
  return static_cast<std::uint8_t>(marker);
}

}  // namespace

std::int16_t PolicyPass::WriteOrFree(bool wanted, std::int16_t recordNumber,
                                     const PolicyRecordBuffer& packed) {
  if (wanted) {
    std::int16_t number = recordNumber;
    if (number == 0) {
      if (Header(9) == 32767) {
        throw DosError(dos_error::kOverflow, "Overflow: the policy work file is full");
      }
      number = ++Header(9);
    }
    image_.Put(number, packed);
    return number;
  }
  if (recordNumber != 0) image_.Put(recordNumber, formats::ClearWorkRecord());
  return recordNumber;
}

void PolicyPass::FinishPolicyPass() {
  const StepScope numbered(10000);
  const std::uint8_t marker = CheckedMarker(block_.passRegisters[kRegisterRecordMarker]);
  std::int16_t* registers = block_.passRegisters.data();

  // Each record is built in a blank buffer.
  formats::PolicyStatusRecord& package = values_.package;
  package.carriedTail = formats::BlankBytes<27>();
  package.recordMarker = marker;
  const bool packageWanted = block_.passRegisters[kRegisterPackageFlag] == 1;
  registers[kRegisterStatusRecord] =
      WriteOrFree(packageWanted, registers[kRegisterStatusRecord],
                  packageWanted ? formats::Pack7700Record(package) : PolicyRecordBuffer{});

  formats::ManualLinesRecord& manual = values_.manual;
  const formats::CarriedBytes<115> readTail = manual.carriedTail;
  manual.carriedTail = formats::BlankBytes<115>();
  // The Texas build's fields of the record go back as they were read: a
  // blank buffer would lose them for the next pass and the quote program.
  if (tables_.build->manualLines == ManualLineHandling::kTexasFields) {
    std::copy_n(readTail.begin(), formats::kTexasManualFieldsSize, manual.carriedTail.begin());
  }
  manual.recordMarker = marker;
  const bool manualWanted = AnyAmountSet(manual.manualReals);
  registers[kRegisterManualRecord] =
      WriteOrFree(manualWanted, registers[kRegisterManualRecord],
                  manualWanted ? formats::Pack7800Record(manual) : PolicyRecordBuffer{});

  formats::MemoRecord& memo = values_.memo;
  memo.carriedTail = formats::BlankBytes<155>();
  memo.recordMarker = marker;
  memo.manualSubStatus = manual.manualSubStatus;
  // A memo text of blanks, as a stored memo reads back, holds nothing.
  const bool memoWanted =
      Header(12) == 2 || !platform::TrimRight(memo.memoText, platform::kBlanksAndZeros).empty();
  registers[kRegisterMemoRecord] =
      WriteOrFree(memoWanted, registers[kRegisterMemoRecord],
                  memoWanted ? formats::Pack7900Record(memo) : PolicyRecordBuffer{});

  WritePolicyHeader();

  const auto& reals = values_.header.headerReals;
  regionRecord2_ =
      RegionTotalValues{reals[2], reals[6], reals[10], reals[35], block_.regionTotals[0][29]};
  const float value29 = reals[29] + reals[30];
  regionRecord3_ = RegionTotalValues{reals[3], reals[7], reals[11], reals[31], value29};
  if (Forms().regionTotals == RegionTotalsForm::kFourTotals) {
    regionRecord2_.writesValue29 = false;
    regionRecord3_.writesValue29 = false;
  }
}

void PolicyPass::WritePolicyHeader() {
  formats::PolicyHeaderRecord& header = values_.header;
  if (Header(11) != kStatusAmended) Header(11) = kStatusFullTerm;
  if (Header(3) == 4 || Header(3) == 16) {
    for (int i = 0; i < 4; ++i) Header(4 + i) = Header(13 + i);
  }
  header.revisionId = block_.revisionId;
  header.carriedAfterName = formats::BlankBytes<3>();
  header.carriedTail = formats::BlankBytes<35>();
  header.recordMarker = CheckedMarker(block_.passRegisters[kRegisterRecordMarker]);
  if (Forms().policyHeader == PolicyHeaderForm::kSingleModule) {
    // "G" + policy id + suffix as one text of up to 11 characters.
    header.fileBaseName = "G" + block_.regionStrings[8] + block_.parameterStrings[0];
    image_.Put(1, formats::PackHeaderRecordSingleModule(header));
    return;
  }
  header.fileBaseName =
      formats::PolicyFileBaseName(block_.regionStrings[8], block_.parameterStrings[0]);
  image_.Put(1, formats::PackHeaderRecord(header));
}

void CheckNotReadOnly(const std::string& dosName) {
  const int attributes = common::GetFileAttributes(dosName);
  if (attributes >= 0 && (attributes & common::dos_attribute::kReadOnly) != 0) {
    throw DosError(dos_error::kPathFileAccessError,
                   "Path/File access error: " + dosName + " is read-only");
  }
}

void RefreshStoredPolicy(RaterSharedBlock& block, const PolicyPassTables& tables, int handOverMode,
                         platform::Screen* screen, const PolicyLevelSteps& steps,
                         const std::filesystem::path& policyHostPath) {
  const std::vector<std::uint8_t> storedBytes = platform::ReadWholeFile(policyHostPath);
  // The block is refreshed in place; the files change only at the end. An
  // error here ends the pass (nothing in the refresh prints, so none of its
  // errors lets the pass go on), so a half refreshed block is never handed
  // over, and no copy of the block (48 KB, more than the lines cost) is made.
  PolicyPass pass(block, tables, handOverMode, screen, steps);
  const PolicyFileImage refreshed = pass.Refresh(PolicyFileImage::FromBytes(storedBytes));
  // Writing the files is the finish's work.
  const StepScope finish(10000);
  // The policy and the region file change together or not at all (see
  // ReplaceFilesTogether): the one window left is the process or machine
  // stopping between the two renames; the next start of the pass puts the
  // earlier policy back (see ReadRegionFile) and the retry refreshes once.
  const std::string regionName =
      block.policyDrive() + platform::CheckedDosName("RGN" + block.parameterStrings[0]);
  CheckNotReadOnly(regionName);
  const std::filesystem::path regionHostPath = RegionHostPath(block);
  const std::vector<std::uint8_t> regionBytes = platform::ReadWholeFile(regionHostPath);
  const std::vector<std::uint8_t> newRegion =
      RegionWithTotals(block, regionBytes, pass.regionRecord2(), pass.regionRecord3());
  std::vector<std::uint8_t> joined;
  const std::span<const std::uint8_t> bytes = refreshed.Bytes(joined);
  std::vector<platform::FileContents> files;
  if (!std::ranges::equal(bytes, storedBytes)) files.push_back({policyHostPath, bytes});
  if (newRegion != regionBytes) files.push_back({regionHostPath, newRegion});
  platform::ReplaceFilesTogether(files);
}

}  // namespace zq::glrate
