// The revision record of General Liability and the loss-cost multiplier
// check of the start-up.
#include <cmath>

#include "formats/multiplier_index.hpp"
#include "formats/multiplier_revision.hpp"
#include "formats/revision_record.hpp"
#include "glrate/error_handler.hpp"
#include "glrate/rater_pass.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"

namespace zq::glrate {
namespace {

using formats::RevisionRecord;
using platform::DosError;
using platform::OpenMode;
using platform::RecordFile;
namespace dos_error = platform::dos_error;

// The record the pass reads from the revision list. A number past the end
// of the list (a partly written record included), a free slot or the header
// is error 63: the pass never takes another line's names for its own.
RevisionRecord ReadListRecord(const RecordFile& list, std::int64_t recordNumber,
                              const std::string& dosName) {
  // Record numbers start at 1, so 0 and negative numbers from a product row are refused as well.
  if (recordNumber < 1 || recordNumber > list.RecordCount()) {
    throw DosError(dos_error::kBadRecordNumber,
                   "Bad record number " + std::to_string(recordNumber) + " in " + dosName);
  }
  RevisionRecord record = RevisionRecord::Decode(list.Get(recordNumber));
  if (record.IsFreeSlot()) {
    throw DosError(dos_error::kBadRecordNumber,
                   "Record " + std::to_string(recordNumber) + " of " + dosName + " is free");
  }
  return record;
}

}  // namespace

// Finds the pass's revision record, then a second record of the same file that supplies the rate
// table and class group names. An installation type above 1 goes straight to the record number in
// its product row; other types search the file "ID" for the General Liability program code. Either
// way the file stays open until the second record has been read.
void RaterPass::ReadRevisionRecord() {
  Step(800);
  const int installationType = block_.settings[0];
  const std::array<std::int16_t, 7>& row = ProductRow();
  std::string dosName;
  RecordFile file;
  RevisionRecord found;
  if (installationType > 1) {
    Step(820);
    dosName = block_.dataDrive() + "ZQREV";
    file = RecordFile::Open(platform::HostPath(dosName), RevisionRecord::kRecordSize,
                            OpenMode::kReadOnly);
    found = ReadListRecord(file, row[1], dosName);
    // A live record in range can still belong to another program, so its code is checked before
    // its file names are used.
    if (found.programCode != formats::kGeneralLiabilityProgramCode) {
      throw DosError(dos_error::kBadRecordNumber, "Record " + std::to_string(row[1]) + " of " +
                                                      dosName +
                                                      " is not a General Liability revision");
    }
  } else {
    Step(830);
    dosName = block_.programDrive() + "ID";
    file = RecordFile::Open(platform::HostPath(dosName), RevisionRecord::kRecordSize,
                            OpenMode::kReadOnly);
    // The count is rounded, not cut: 600 bytes give 2.34 and so 2 records, 700 bytes give 2.73 and
    // so 3.
    const float records = static_cast<float>(file.Lof()) / 256.0f;
    const std::int64_t count = static_cast<std::int64_t>(std::nearbyint(records));
    std::int64_t r = 1;
    for (; r <= count; ++r) {
      found = RevisionRecord::Decode(file.Get(r));
      if (found.programCode == formats::kGeneralLiabilityProgramCode) break;
    }
    // The loop ends with r one past the count only when no record matched, which includes an empty
    // file.
    if (r > count) {
      throw DosError(dos_error::kBadRecordNumber, "No General Liability revision in " + dosName);
    }
  }
  Step(850);
  block_.revisionId = found.revisionId;
  // File names are numbered from 1 and the array from 0.
  for (int i = 1; i <= 16; ++i)
    block_.revisionFileNames[static_cast<std::size_t>(i - 1)] = found.FileName(i);

  Step(860);
  // Type 1 uses record 1; any other type takes the number from product row 0, which need not be
  // the row used above.
  const std::int64_t second = installationType == 1 ? 1 : block_.ProductRow(0)[1];
  Step(870);
  // The alternative pair, names 2 and 3 in place of 5 and 6, is never chosen for type 1.
  const bool alternative = row[2] == 1 && installationType != 1;
  Step(872);
  const RevisionRecord system = installationType > 1 ? ReadListRecord(file, second, dosName)
                                                     : RevisionRecord::Decode(file.Get(second));
  Step(873);
  block_.rateTableFileName = system.FileName(alternative ? 2 : 5);
  block_.classGroupFileName = system.FileName(alternative ? 3 : 6);
  Step(875);
  file.Close();
  Step(880);
  // The mark is looked for in name 5 of the first record, stored in the block above, not in the
  // system record. LossCostMiss may clear lossCostFlag later but leaves lossCostRevision as set
  // here.
  const std::int16_t marked = LossCostMarked(block_.RevisionFileName(5)) ? 1 : 0;
  block_.lossCostFlag = marked;
  if (settings_.forms.keepsLossCostRevision) block_.lossCostRevision = marked;
}

// The common end of each failed check: it clears the flag, shows the message and waits for RETURN.
// It returns normally, so a miss does not stop the pass as a DosError would, and a repeated check
// returns at once because the flag is 0.
void RaterPass::LossCostMiss(std::string_view message) {
  Step(2170);
  block_.lossCostFlag = 0;
  multiplierFile_.Close();
  platform::Screen& screen = console_.screen();
  ShowTitleHeader(screen, block_);
  screen.Locate(6, 1);
  UseColour(screen, block_.colourAttributes[5], 0);
  screen.PrintLine(message);
  screen.PrintLine("");
  UseColour(screen, block_.colourAttributes[0], 0);
  screen.Print("PRESS RETURN TO CONTINUE");
  console_.ReadLine();
}

// Follows the chain from product row to index entry to multiplier file to line of business, and
// ends in LossCostMiss at the first link that does not hold. Only when all hold is multiplierFile_
// set.
void RaterPass::CheckLossCostMultipliers() {
  Step(1999);
  if (block_.lossCostFlag == 0) return;
  Step(2000);
  const std::int16_t indexRecord = block_.ProductRow(0)[5];
  block_.multiplierIndexRecord = indexRecord;
  if (indexRecord == 0) return LossCostMiss(kRevisionNotFound);

  Step(2010);
  // Opened for reading only: the check creates nothing.
  RecordFile index;
  // Only the opening is guarded: a DosError from a later read of the index is not turned into a
  // message.
  try {
    index = RecordFile::Open(platform::HostPath(block_.programDrive() + "LOSSCOST\\LOSREV"),
                             formats::MultiplierIndexEntry::kRecordSize, OpenMode::kReadOnly);
  } catch (const DosError&) {
    return LossCostMiss(kRevisionFileNotFound);
  }
  if (index.Lof() == 0) return LossCostMiss(kRevisionFileNotFound);

  Step(2050);
  // Entries start behind the header and the four records of the state table.
  constexpr std::int64_t kFirstEntryRecord = 6;
  // A smaller number would decode the header or the state table as if it were an entry.
  if (indexRecord < kFirstEntryRecord || indexRecord > index.RecordCount()) {
    return LossCostMiss(kRevisionNotFound);
  }
  const formats::MultiplierIndexEntry entry =
      formats::MultiplierIndexEntry::Decode(index.Get(indexRecord));
  index.Close();
  if (!entry.IsLive()) return LossCostMiss(kRevisionNotFound);
  // Stored before the file is tried, so the name stays in the block even when a miss follows.
  block_.multiplierFileName = entry.fileName;

  Step(2100);
  // Kept in a local handle until the last check has passed, so multiplierFile_ never holds a file
  // that was turned down.
  RecordFile multipliers;
  try {
    // The name comes from the index: a plain DOS name or no file at all.
    const std::string name = platform::CheckedDosName(block_.multiplierFileName);
    multipliers = RecordFile::Open(platform::HostPath(block_.programDrive() + "LOSSCOST\\" + name),
                                   kMultiplierRecordLength, OpenMode::kReadOnly);
  } catch (const DosError&) {
    return LossCostMiss(kMultiplierFileNotFound);
  }
  if (multipliers.Lof() == 0) return LossCostMiss(kMultiplierFileNotFound);

  Step(2130);
  const formats::MultiplierRevisionHeader header =
      formats::MultiplierRevisionHeader::Decode(multipliers.Get(1));
  Step(2150);
  // A first record of 0 means that the file has nothing for this line of business.
  if (header.LineFirstRecord(LineOfBusiness()) == 0) {
    // LossCostMiss closes only the member, so the local handle is closed here, before the wait for
    // RETURN.
    multipliers.Close();
    return LossCostMiss(kNoGeneralLiability);
  }
  // Found: the file stays open for the program the pass chains to.
  multiplierFile_ = std::move(multipliers);
}

}  // namespace zq::glrate
