// The pass over the stored policy work file (step 20 of the re-rating pass):
// the header, every record in record order to its handler, the policy-level
// factor and status steps, and the finish that writes the package,
// manual-coverage, memo and header records and the region totals.
//
// The whole file is refreshed in memory, record by record through one
// 640-byte buffer each, exactly as the records would be rewritten in place;
// nothing reaches the disk until the whole pass has succeeded. An error
// anywhere (a damaged record, a line number outside the line table, a
// number that cannot be stored) leaves the policy and region files as they
// were.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/classification_file.hpp"
#include "formats/coverage_line_record.hpp"
#include "formats/policy_header_record.hpp"
#include "formats/policy_package_records.hpp"
#include "formats/policy_record.hpp"
#include "glrate/classification_lookup.hpp"
#include "glrate/line_bounds.hpp"
#include "glrate/pass_registers.hpp"
#include "glrate/policy_pass_inputs.hpp"
#include "glrate/rater_shared_block.hpp"
#include "glrate/region_loader.hpp"
#include "platform/subscript.hpp"

namespace zq::platform {
class Screen;
}

namespace zq::glrate {

inline constexpr int kSublines = kLastSubline + 1;
// Rows of the line table.
inline constexpr int kLineRecordRow = 0;
inline constexpr int kLineSublineRow = 1;
inline constexpr int kLineStatusRow = 2;
inline constexpr int kLineClearedRow = 3;
inline constexpr int kLineSecondaryRow = 4;

// Status numbers of lines, package entries, sublines and the policy; they
// are stored (as powers of two) and must not change.
inline constexpr std::int16_t kStatusDoesNotExist = 0;
inline constexpr std::int16_t kStatusFullTerm = 1;
inline constexpr std::int16_t kStatusReinstated = 3;
inline constexpr std::int16_t kStatusUnchanged = 4;
inline constexpr std::int16_t kStatusAmended = 5;
inline constexpr std::int16_t kStatusDeleted = 6;
inline constexpr std::int16_t kStatusPreviouslyDeleted = 7;

// Worksheet steps the status refresh moves (the worksheet lines of the
// start-up tables): "*PB", "=Premium" / "=MinPrem", "+BAL", "New", "Old",
// "=Diff", "*P/S", "RP/AP".
inline constexpr int kStepPb = 12;
inline constexpr int kStepPremium = 16;
inline constexpr int kStepBalance = 17;
inline constexpr int kStepNew = 18;
inline constexpr int kStepOld = 19;
inline constexpr int kStepLast = 22;

// Dictionary words of the progress line.
inline constexpr int kWordSaving = 31;
inline constexpr int kWordReading = 32;

// The steps check their subscripts with the runtime's check (error 9).
using platform::CheckSubscript;

// The policy work file in memory as 640-byte records (records[0] is record
// 1) and the bytes of a partial last record, which the pass ignores and
// keeps unless a record is appended over it.
struct PolicyFileImage {
  std::vector<formats::PolicyRecordBuffer> records;
  std::vector<std::uint8_t> partialTail;

  static PolicyFileImage FromBytes(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> Bytes() const;
  // The same bytes without a copy where they lie in one run (no partial
  // record follows); otherwise they are joined in `room`.
  std::span<const std::uint8_t> Bytes(std::vector<std::uint8_t>& room) const;
  std::int64_t RecordCount() const { return static_cast<std::int64_t>(records.size()); }
  // GET: a record past the end reads as zeros; below 1 is error 63.
  formats::PolicyRecordBuffer Get(std::int64_t recordNumber) const;
  // PUT: a record past the end extends the file (a gap reads as zeros).
  void Put(std::int64_t recordNumber, const formats::PolicyRecordBuffer& record);
};

class PolicyPass {
 public:
  PolicyPass(RaterSharedBlock& block, const PolicyPassTables& tables, int handOverMode,
             platform::Screen* screen = nullptr, PolicyLevelSteps steps = {});

  // RefreshPolicyFile, steps 3 on, over the image given (a copy, unless
  // the caller moves its own in). Returns the refreshed image. Raises
  // DosError.
  PolicyFileImage Refresh(PolicyFileImage stored);

  // The subroutines, in the order RefreshPolicyFile runs them.
  void ReadPolicyHeader();
  void CountPolicyRecords();
  void RefreshPolicyRecords();
  void RefreshCodeLine(std::int64_t recordNumber);
  void IndexSecondaryLine(std::int64_t recordNumber);
  void RefreshStatusRecord(std::int64_t recordNumber);
  void RefreshManualLines(std::int64_t recordNumber);
  void RefreshPolicy7900Record(std::int64_t recordNumber);
  void TestPackageStatuses();
  void PrepareSublineStates();
  void SweepManualLines();
  void FinishPolicyPass();

  // The status refresh steps of the current coverage line.
  void ApplyRefreshSteps(formats::CoverageLineRecord& line);
  void ApplyRefreshStep1(formats::CoverageLineRecord& line);
  void ApplyRefreshStep2(formats::CoverageLineRecord& line);
  void ReopenCodeLine(formats::CoverageLineRecord& line);
  void ApplyRefreshStep3(formats::CoverageLineRecord& line);
  // The package steps over entries 0 .. packageCount.
  void PackageStep1();
  void PackageStep2();
  void ReopenPackageEntry(int entry);
  void PackageStep3();

  // The classification lookup of the current line (class refresh "ON").
  void LookUpClassification(formats::CoverageLineRecord& line);

  // Values of the pass, for the finish and for tests.
  PolicyValues& values() { return values_; }
  const PolicyValues& values() const { return values_; }
  std::int16_t refreshSteps() const { return refreshSteps_; }
  bool classRefreshOn() const { return classRefreshOn_; }
  std::int16_t LineTable(int row, int lineNumber) const;
  const RegionTotalValues& regionRecord2() const { return regionRecord2_; }
  const RegionTotalValues& regionRecord3() const { return regionRecord3_; }
  std::int16_t slotLineSubStatus() const { return slot_.lineSubStatus; }
  // Slot 0 of the line tables: the current line.
  const formats::CoverageLineRecord& slot() const { return slot_; }
  const ClassLookupValues& classValues() const { return classValues_; }
  float currentLineValueA() const { return currentLineValueA_; }
  float currentLineValueB() const { return currentLineValueB_; }

 private:
  std::int16_t& Header(int i);
  std::int16_t& Status(int lineNumber);
  std::int16_t& LineTableCell(int row, int lineNumber);
  int PackageCount() const;
  // The first package row of group g (0, 1) of entry j; 0 for group 1 means
  // none. The premium row is the first row + 2.
  int PackageFirstRow(int entry, int group) const;
  std::array<float, 6>& PackageRow(int row);
  std::int16_t& PackageStatus(int entry);
  // The third-row switch, true in a build that has none.
  bool ThirdWorksheetRow() const;
  bool TransactionIs(int code) const { return block_.transactionCode == code; }
  const GenerationForms& Forms() const { return tables_.build->forms; }
  void UnpackCurrentLine(const formats::PolicyRecordBuffer& buffer,
                         formats::CoverageLineRecord& line);
  formats::PolicyRecordBuffer PackCurrentLine(formats::CoverageLineRecord& line);
  void ShowProgress(const formats::CoverageLineRecord& line);
  float RegionMultiplier() const;
  void SetManualAmounts();
  // Writes the record, appending it when its number is 0, or frees the
  // record it had; gives the number it now has (0 when none).
  std::int16_t WriteOrFree(bool wanted, std::int16_t recordNumber,
                           const formats::PolicyRecordBuffer& packed);
  void WritePolicyHeader();
  // The end of step 20: the block keeps of the records what it carries
  // (texts cut to their record widths), and the lookup values.
  void StorePolicyValues();

  RaterSharedBlock& block_;
  const PolicyPassTables& tables_;
  int handOverMode_;
  platform::Screen* screen_;
  PolicyLevelSteps steps_;

  PolicyFileImage image_;
  // The policy records, the line table and slot 0 are the block's own: the
  // pass refreshes them in place.
  PolicyValues& values_;
  glrate::LineTable& lineTable_;
  formats::CoverageLineRecord& slot_;
  std::int16_t refreshSteps_ = 0;
  bool classRefreshOn_ = false;
  float currentLineValueA_ = 0.0f;
  float currentLineValueB_ = 0.0f;
  ClassLookupValues classValues_;
  std::optional<formats::ClassificationFile> classFile_;
  RegionTotalValues regionRecord2_;
  RegionTotalValues regionRecord3_;
};

// Step 20 for a stored policy on disk: reads the whole policy work file,
// refreshes it in memory and only then replaces it and the region file
// (records 2 and 3 rewritten, every other byte kept) together: both written
// in full beside the originals and synced before either is renamed
// (ReplaceFilesTogether). Any error leaves both files as they were.
void RefreshStoredPolicy(RaterSharedBlock& block, const PolicyPassTables& tables, int handOverMode,
                         platform::Screen* screen, const PolicyLevelSteps& steps,
                         const std::filesystem::path& policyHostPath);

// DosError 75 when the file (a DOS name) carries the read-only attribute.
// DOS refuses to open such a file for update or to delete it; a rename
// over it would not, so the pass asks before it replaces or deletes one.
void CheckNotReadOnly(const std::string& dosName);

}  // namespace zq::glrate
