// The region file at start-up, and the rewrite of its totals records 2 and
// 3 at the finish.
#include "glrate/region_loader.hpp"

#include "formats/region_file.hpp"
#include "glrate/rater_pass.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/replacement_file.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

// Packs the totals into the record of the file's bytes when the record is
// there and holds the code; a record past the end stays unwritten.
void PackInto(std::vector<std::uint8_t>& bytes, std::int64_t recordNumber, std::int16_t code,
              const RegionTotalValues& v) {
  const std::size_t at = static_cast<std::size_t>(recordNumber - 1) * formats::kRegionRecordSize;
  if (bytes.size() < at + formats::kRegionRecordSize) return;
  const std::span<std::uint8_t> record(bytes.data() + at, formats::kRegionRecordSize);
  if (formats::RegionRecordCode(record) != code) return;
  if (v.writesValue29) {
    formats::PackRegionTotals(record, v.value24, v.value26, v.value27, v.value7, v.value29);
  } else {
    formats::PackRegionTotalsFour(record, v.value24, v.value26, v.value27, v.value7);
  }
}

}  // namespace

void RaterPass::ReadRegionFile() {
  Step(600);
  // The suffix comes from ZQP: the whole name must be a plain DOS name.
  const std::string dosName =
      block_.policyDrive() + platform::CheckedDosName("RGN" + block_.parameterStrings[0]);
  // A missing region file is an error, never an empty one: read as empty it
  // would mean "no stored policy", and the policy work file would go.
  platform::RecordFile file = platform::RecordFile::Open(
      platform::HostPath(dosName), formats::kRegionRecordSize, platform::OpenMode::kReadOnly);
  // Read whole at once: the records are read here and the file closed.
  file.HoldContents();
  if (file.RecordCount() == 0) {
    throw DosError(dos_error::kInputPastEnd, "region file holds no record: " + dosName);
  }
  formats::RegionValues initial;
  for (int i = 0; i < 44; ++i)
    initial.strings[i] = block_.regionStrings[static_cast<std::size_t>(i)];
  initial.regionFlag = static_cast<char>(block_.regionFlag);
  for (int r = 0; r < 12; ++r) {
    for (int e = 0; e < 7; ++e) {
      initial.productTable[r][e] =
          block_.productTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(e)];
    }
  }
  for (int k = 0; k < 41; ++k) {
    initial.firstTotals[k] = block_.regionTotals[0][static_cast<std::size_t>(k)];
    initial.secondTotals[k] = block_.regionTotals[1][static_cast<std::size_t>(k)];
  }
  for (int k = 0; k < 12; ++k) initial.codes[k] = block_.regionCodes[static_cast<std::size_t>(k)];

  const formats::RegionValues values = formats::LoadRegionValues(file, initial);
  file.Close();
  // Without a product table the stored-policy word would be whatever the
  // block held (0 at a fresh start), and the refresh would empty the quote's
  // policy work file: such a file is refused like a missing one.
  if (!values.productTableFound) {
    throw DosError(dos_error::kInputPastEnd, "region file has no product table: " + dosName);
  }
  for (int i = 0; i < 44; ++i)
    block_.regionStrings[static_cast<std::size_t>(i)] = values.strings[i];
  block_.regionFlag = static_cast<std::uint8_t>(values.regionFlag);
  for (int r = 0; r < 12; ++r) {
    for (int e = 0; e < 7; ++e) {
      block_.productTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(e)] =
          values.productTable[r][e];
    }
  }
  for (int k = 0; k < 41; ++k) {
    block_.regionTotals[0][static_cast<std::size_t>(k)] = values.firstTotals[k];
    block_.regionTotals[1][static_cast<std::size_t>(k)] = values.secondTotals[k];
  }
  for (int k = 0; k < 12; ++k) block_.regionCodes[static_cast<std::size_t>(k)] = values.codes[k];

  // A pass stopped between renaming the policy and the region file left the
  // earlier policy beside the new one: it is put back before anything reads
  // the policy, so that the region file read here and the policy agree and
  // this pass refreshes them once. (The region file is renamed last, so what
  // was read above is the earlier one.) A name that is not plain fails at
  // the refresh, where the pass checks it.
  const std::string policyName = platform::TrimRight(
      "G" + block_.regionStrings[8] + block_.parameterStrings[0], platform::kBlanksAndZeros);
  if (platform::IsPlainDosName(policyName)) {
    const std::filesystem::path paths[] = {platform::HostPath(block_.policyDrive() + policyName),
                                           platform::HostPath(dosName)};
    platform::SettleFilesReplacedTogether(paths);
  }
}

std::filesystem::path RegionHostPath(const RaterSharedBlock& block) {
  return platform::HostPath(block.policyDrive() +
                            platform::CheckedDosName("RGN" + block.parameterStrings[0]));
}

std::vector<std::uint8_t> RegionWithTotals(const RaterSharedBlock& block,
                                           std::vector<std::uint8_t> bytes,
                                           const RegionTotalValues& record2,
                                           const RegionTotalValues& record3) {
  PackInto(bytes, 2, formats::kRegionFirstAmountsCode, record2);
  if (block.transactionCode != 3) PackInto(bytes, 3, formats::kRegionSecondAmountsCode, record3);
  return bytes;
}

void RewriteRegionTotals(const RaterSharedBlock& block, const RegionTotalValues& record2,
                         const RegionTotalValues& record3) {
  const std::filesystem::path host = RegionHostPath(block);
  const std::vector<std::uint8_t> bytes =
      RegionWithTotals(block, platform::ReadWholeFile(host), record2, record3);
  const platform::FileContents file{host, bytes};
  platform::ReplaceFilesTogether({&file, 1});
}

}  // namespace zq::glrate
