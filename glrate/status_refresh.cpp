// The status refresh steps: coverage lines and package entries move to the
// status the new transaction implies and their worksheet amounts are made
// ready for re-rating; then the subline states and the manual-line sweep.
//
//   before  step 1   step 2, code 4   step 2, code 5   step 2, other codes
//   0       0        6                4, Old := New    4, Old := New
//   1-5     1        6                4, Old := New    4, Old := New
//   6       dropped  7                3                7
//   7-10    dropped  unchanged        unchanged        unchanged
#include "glrate/numerics.hpp"
#include "glrate/pass_step.hpp"
#include "glrate/policy_pass.hpp"

namespace zq::glrate {
namespace {

using formats::CoverageLineRecord;

// The record type that, together with the pass's third worksheet row, makes ReopenCodeLine treat
// row 2 of the line's worksheet specially.
constexpr std::int16_t kThirdRowLineType = 7301;
constexpr int kRefreshStepCount = 3;

bool IsThirdRowLine(const CoverageLineRecord& line, bool thirdWorksheetRow) {
  return thirdWorksheetRow && line.recordType == kThirdRowLineType;
}

}  // namespace

// Later steps work on what earlier ones left in the same line. With bits 2 and 3 set and code 2,
// step 2 makes the status 4 and copies New to Old; step 3 then sees that 4, zeroes the amounts and
// keeps Old. Running step 3 first would zero the New amount before it could be copied.
void PolicyPass::ApplyRefreshSteps(CoverageLineRecord& line) {
  const StepScope numbered(31200);
  // The step walker runs forward in the pass: steps 1, 2, 3, each when its
  // bit is set.
  std::int16_t& counter = block_.passRegisters[kRegisterRefreshStepCounter];
  for (int step = 1; step <= kRefreshStepCount; ++step) {
    // Stored before the bit is tested, so the register also passes through the numbers of skipped
    // steps.
    counter = static_cast<std::int16_t>(step);
    if (!TestBit(refreshSteps_, step)) continue;
    if (step == 1) ApplyRefreshStep1(line);
    if (step == 2) ApplyRefreshStep2(line);
    if (step == 3) ApplyRefreshStep3(line);
  }
  // The register ends one past the last step, at 4, whichever bits were set.
  counter = kRefreshStepCount + 1;
}

void PolicyPass::ApplyRefreshStep1(CoverageLineRecord& line) {
  const StepScope numbered(31250);
  const int n = line.lineInts[formats::kLineIndex];
  std::int16_t& status = Status(n);
  // Status 0 must leave first: it would also pass the next test and turn a line that does not
  // exist into a full-term one.
  if (status == kStatusDoesNotExist) return;
  if (status <= kStatusAmended) {
    status = kStatusFullTerm;
    return;
  }
  // The line is dropped; the record is written as a freed slot.
  for (int row = kLineRecordRow; row <= kLineClearedRow; ++row) LineTableCell(row, n) = 0;
}

void PolicyPass::ApplyRefreshStep2(CoverageLineRecord& line) {
  const StepScope numbered(31400);
  const int n = line.lineInts[formats::kLineIndex];
  // Index 0 is turned away before the status is looked up, so such a line keeps its amounts.
  if (n == 0) return;
  std::int16_t& status = Status(n);
  // Unlike step 1, status 0 is not held back here: it reopens along with 1-5.
  if (status <= kStatusAmended) {
    ReopenCodeLine(line);
  } else if (status == kStatusDeleted) {
    // A line already deleted does not stay at 6, even under code 4: it becomes 7, and only code 5
    // brings it back as 3.
    status = TransactionIs(5) ? kStatusReinstated : kStatusPreviouslyDeleted;
  }
}

// Sets the new status, then seeds the Old amounts that step 3 preserves for an unchanged line.
// Under code 4 the status becomes 6 and the premium row's Old stays as it was, but the assignments
// after the status test still run.
void PolicyPass::ReopenCodeLine(CoverageLineRecord& line) {
  const StepScope numbered(31450);
  const int n = line.lineInts[formats::kLineIndex];
  const int s = line.lineInts[formats::kSublineKind];
  // The subline indexes the header groups below, so it is checked before use.
  CheckSubscript(s, 0, kSublines - 1, "subline");
  const bool third = ThirdWorksheetRow();
  auto& premium = line.worksheet[0];
  auto& minimum = line.worksheet[1];
  auto& thirdRow = line.worksheet[2];
  std::int16_t& status = Status(n);
  status = TransactionIs(4) ? kStatusDeleted : kStatusUnchanged;
  if (status == kStatusUnchanged) {
    const formats::PolicyHeaderGroup& group = values_.header.groups[static_cast<std::size_t>(s)];
    // When the subline's header group has 2 in integer 1 and names this line in integer 7, Old
    // comes from the minimum row's premium, not from the premium row's New. The third row's Old is
    // not copied in this case.
    if (group.ints[1] == 2 && group.ints[7] == n) {
      premium[kStepOld] = minimum[kStepPremium];
    } else {
      premium[kStepOld] = premium[kStepNew];
      if (third) thirdRow[kStepOld] = thirdRow[kStepNew];
    }
  }
  const bool thirdRowLine = IsThirdRowLine(line, third);
  // Comes after the copy so that it overrides it: with New at 120 and a zero Pb cell, Old is first
  // 120 and ends as 0.
  if (thirdRowLine && thirdRow[kStepPb] == 0.0f) thirdRow[kStepOld] = 0.0f;
  values_.header.headerReals[15] = values_.header.headerReals[6];
  // Taken while the row still holds its amounts; step 3, if its bit is set, zeroes part of the row
  // afterwards.
  currentLineValueA_ = premium[kStepPremium];
  minimum[kStepOld] = minimum[kStepPremium];
  if (thirdRowLine) {
    currentLineValueB_ = thirdRow[kStepPb] == 0.0f ? 0.0f : thirdRow[kStepPremium];
  }
}

void PolicyPass::ApplyRefreshStep3(CoverageLineRecord& line) {
  const StepScope numbered(31550);
  const int n = line.lineInts[formats::kLineIndex];
  const int s = line.lineInts[formats::kSublineKind];
  CheckSubscript(s, 0, kSublines - 1, "subline");
  const bool third = ThirdWorksheetRow();
  auto& premium = line.worksheet[0];
  auto& thirdRow = line.worksheet[2];
  // The Old amounts are copied out before the clearing loop and put back only when the status is
  // unchanged.
  const float keptOld = premium[kStepOld];
  const float keptThirdOld = thirdRow[kStepOld];
  // Each subline has its own element, four apart: subline 1 clears 3 + 4 * 1 = 7.
  values_.header.headerReals[static_cast<std::size_t>(3 + 4 * s)] = 0.0f;
  for (int step = kStepBalance; step <= kStepLast; ++step) {
    premium[static_cast<std::size_t>(step)] = 0.0f;
    if (third) thirdRow[static_cast<std::size_t>(step)] = 0.0f;
  }
  if (Status(n) == kStatusUnchanged) {
    premium[kStepOld] = keptOld;
    if (third) thirdRow[kStepOld] = keptThirdOld;
  }
}

// The value is the index of the last entry, not a number of entries: 1 means entries 0 and 1, and
// -1 means none. Loops over it therefore run with <=.
int PolicyPass::PackageCount() const {
  const int count = tables_.packageRowTable[6][0];
  // Entries index the six package statuses.
  CheckSubscript(count, -1, 5, "packageCount");
  return count;
}

int PolicyPass::PackageFirstRow(int entry, int group) const {
  // The bound is 6, one more than for statuses, because row 6 of the table exists too: it holds
  // the value PackageCount reads.
  CheckSubscript(entry, 0, 6, "packageRowTable");
  return tables_.packageRowTable[static_cast<std::size_t>(entry)][static_cast<std::size_t>(group)];
}

std::array<float, 6>& PolicyPass::PackageRow(int row) {
  // A group spans its first row and the two after it, so a first row above 15 fails this check.
  CheckSubscript(row, 0, 17, "package row");
  return values_.package.packageRows[static_cast<std::size_t>(row)];
}

std::int16_t& PolicyPass::PackageStatus(int entry) {
  CheckSubscript(entry, 0, 5, "package status");
  return values_.package.packageStatuses[static_cast<std::size_t>(entry)];
}

namespace {

// The groups of a package entry: group 0 always, group 1 when its first row
// is not 0.
template <typename Fn>
void ForEachPackageGroup(int firstRow0, int firstRow1, Fn fn) {
  fn(firstRow0);
  // Zero can mean "no second group" only because no second group starts at row 0; for group 0, row
  // 0 is a real first row.
  if (firstRow1 != 0) fn(firstRow1);
}

}  // namespace

void PolicyPass::PackageStep1() {
  const StepScope numbered(30200);
  for (int j = 0; j <= PackageCount(); ++j) {
    std::int16_t& status = PackageStatus(j);
    if (status == kStatusDoesNotExist) continue;
    if (status <= kStatusAmended) {
      status = kStatusFullTerm;
      continue;
    }
    // Statuses above 5 are dropped: the code is emptied and three rows of each group are zeroed,
    // for example 6, 7 and 8 for first row 6.
    status = kStatusDoesNotExist;
    values_.package.packageCodes[static_cast<std::size_t>(j)].clear();
    ForEachPackageGroup(PackageFirstRow(j, 0), PackageFirstRow(j, 1), [&](int first) {
      for (int row = first; row <= first + 2; ++row) PackageRow(row).fill(0.0f);
    });
  }
}

// Differs from the line step in two ways: status 0 is skipped instead of reopened, and every
// status above 5 becomes 7 unless it is a 6 under code 5, which becomes 3.
void PolicyPass::PackageStep2() {
  const StepScope numbered(30400);
  for (int j = 0; j <= PackageCount(); ++j) {
    std::int16_t& status = PackageStatus(j);
    if (status == kStatusDoesNotExist) continue;
    if (status <= kStatusAmended) {
      ReopenPackageEntry(j);
    } else if (status == kStatusDeleted && TransactionIs(5)) {
      status = kStatusReinstated;
    } else {
      status = kStatusPreviouslyDeleted;
    }
  }
}

void PolicyPass::ReopenPackageEntry(int entry) {
  const StepScope numbered(30500);
  std::int16_t& status = PackageStatus(entry);
  status = TransactionIs(4) ? kStatusDeleted : kStatusUnchanged;
  if (status != kStatusUnchanged) return;
  ForEachPackageGroup(PackageFirstRow(entry, 0), PackageFirstRow(entry, 1), [&](int first) {
    std::array<float, 6>& row = PackageRow(first + 2);
    // In the group's third row, column 0 is copied to column 1, the column PackageStep3 spares for
    // status 4.
    row[1] = row[0];
  });
}

void PolicyPass::PackageStep3() {
  const StepScope numbered(30600);
  for (int j = 0; j <= PackageCount(); ++j) {
    const std::int16_t status = PackageStatus(j);
    ForEachPackageGroup(PackageFirstRow(j, 0), PackageFirstRow(j, 1), [&](int first) {
      std::array<float, 6>& row = PackageRow(first + 2);
      // Status 4 clears columns 2-5 and keeps the amount in column 1; any other status, 0
      // included, clears 1-5. Column 0 is left alone in both cases.
      for (int c = status == kStatusUnchanged ? 2 : 1; c <= 5; ++c) {
        row[static_cast<std::size_t>(c)] = 0.0f;
      }
    });
    auto& couple = values_.package.packageCouples[static_cast<std::size_t>(j)];
    couple[0] = 0.0f;
    // The second value of the couple survives only for statuses 0 and 7.
    if (status != kStatusDoesNotExist && status != kStatusPreviouslyDeleted) couple[1] = 0.0f;
  }
}

void PolicyPass::TestPackageStatuses() {
  // The single-module family numbers the package test 22800.
  const StepScope numbered(Forms().SingleModule() ? 22800 : 22650);
  std::int16_t flag = 0;
  for (int j = 0; j <= PackageCount(); ++j) {
    if (IsCode1To6(PackageStatus(j))) {
      flag = 1;
      break;
    }
  }
  // Written on every call, so a flag from an earlier pass does not linger; with no entries it
  // becomes 0.
  block_.passRegisters[kRegisterPackageFlag] = flag;
}

void PolicyPass::PrepareSublineStates() {
  const StepScope numbered(25330);
  Header(27) = TransactionIs(3) ? 0 : 1;
  if (TestBit(refreshSteps_, 1)) Header(11) = kStatusFullTerm;
  for (int s = 0; s < kSublines; ++s) {
    std::int16_t& status = Header(s);
    const std::int16_t active = values_.header.groups[static_cast<std::size_t>(s)].ints[3];
    if (active != 0) {
      // Step 1 wins when both bits are set. With only bit 3 set, an active subline keeps its
      // status.
      if (TestBit(refreshSteps_, 1)) {
        status = kStatusFullTerm;
      } else if (TestBit(refreshSteps_, 2)) {
        status = TransactionIs(4)   ? kStatusDeleted
                 : TransactionIs(5) ? kStatusReinstated
                                    : kStatusUnchanged;
      }
    } else if (refreshSteps_ != 0) {
      // An inactive subline moves on under any step: 6 becomes 7, 0-5 become 0, and higher values
      // stay.
      if (status == kStatusDeleted) {
        status = kStatusPreviouslyDeleted;
      } else if (status <= kStatusAmended) {
        status = kStatusDoesNotExist;
      }
    }
  }
  slot_.lineSubStatus = block_.transactionCode < 3 ? kStatusUnchanged : kStatusFullTerm;
}

void PolicyPass::SweepManualLines() {
  const StepScope numbered(26000);
  if (!TestBit(refreshSteps_, 2)) return;
  auto& reals = values_.header.headerReals;
  for (int i : {3, 7, 11, 28, 29, 30, 31}) reals[static_cast<std::size_t>(i)] = 0.0f;
  // Column 1 of each manual row is zeroed; the stored amount in column 0 stays.
  for (auto& row : values_.manual.manualReals) row[1] = 0.0f;
  // Called last, so nothing it sets is wiped by the zeroing above.
  if (block_.transactionCode >= 4) SetManualAmounts();
}

}  // namespace zq::glrate
