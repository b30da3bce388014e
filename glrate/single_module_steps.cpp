/*
 * Supplies the calculations and block updates by which the single-module passes depart from the
 * newer pass. Most are free functions on plain values, while the table, Texas and hand-over steps
 * write into the tables or shared block passed to them. For manual coverages, the stored word
 * first becomes a sub-status, which the refresh then adjusts by transaction and hand-over mode.
 * The rating functions work in single precision, where the order of operations is part of the
 * result.
 */
#include "glrate/single_module_steps.hpp"

#include "glrate/rater_shared_block.hpp"
#include "glrate/startup_tables.hpp"
#include "glrate/state_steps.hpp"
#include "platform/dos_error.hpp"
#include "platform/environment_block.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

}  // namespace

void SetSingleModuleProgramData(StartupTables& tables) {
  tables.roundingBases = {0.0f,     1.0f,      10.0f,      100.0f,      1000.0f,
                          10000.0f, 100000.0f, 1000000.0f, 900000000.0f};
  tables.smallSingles = {0.001f, 0.0001f};
}

void SetTexasWorksheetLists(RaterSharedBlock& block) {
  block.texasWorksheetTexts = {"Prem ", " * (Disc %", "* PMF)"};
  block.texasWorksheetFormats = {0, 1, 0};
}

void TakeTexasManualFields(const formats::TexasManualFields& fields, RaterSharedBlock& block) {
  block.texasManualReals = fields.reals;
  block.texasManualCode = fields.code;
  block.texasManualRow = fields.row;
  // Has to follow the copy of the row, which would otherwise overwrite element 6. A second real of
  // 12 leaves -12 there.
  block.texasManualRow[6] = -block.texasManualReals[1];
}

std::string SingleModuleWorkDrive() {
  std::string buffer(kWorkDriveBufferLength, ' ');
  const std::int16_t length = platform::GetEnvironmentValue("ZQD", buffer);
  if (length < 0) {
    throw DosError(dos_error::kIllegalFunctionCall,
                   "Illegal function call: ZQD is not set in the environment");
  }
  // A length of 13 alone does not show whether the value was cut. A value of exactly 13 characters
  // leaves a NUL in the last buffer byte; anything else there means the value was longer.
  if (static_cast<std::size_t>(length) == kWorkDrivePrefixLimit &&
      buffer[kWorkDrivePrefixLimit] != '\0') {
    throw DosError(dos_error::kIllegalFunctionCall, "Illegal function call: ZQD is longer than " +
                                                        std::to_string(kWorkDrivePrefixLimit) +
                                                        " characters");
  }
  return buffer.substr(0, static_cast<std::size_t>(length));
}

std::int16_t ManualSubStatusFromStored(std::int16_t storedWord, std::int16_t transactionCode) {
  // Tested before the transaction, so a stored word of 0 gives 1 even under transaction 3. The 0
  // that transaction 3 gives for a positive word becomes 1 at the end of
  // RefreshManualLinesSingleModule, unless hand-over mode 3 returns first.
  if (storedWord <= 0) return 1;
  return transactionCode == 3 ? 0 : BitNumber(storedWord);
}

bool RefreshManualLinesSingleModule(formats::ManualLinesRecord& manual,
                                    const SingleModuleManualInputs& in,
                                    std::array<float, 2>& surchargeLineAmounts) {
  // Stands before the mode test, so the surcharge line is reserved even under hand-over mode 3,
  // where nothing else in the record changes.
  if (!in.surchargeLabel.empty()) ReserveSurchargeLine(manual, in.surchargeLabel);
  if (in.handOverMode == 3) return false;
  if (TestBit(in.refreshSteps, 1) || TestBit(in.refreshSteps, 2)) {
    for (auto& row : manual.manualReals) row[1] = 0.0f;
  }
  if (in.transactionCode > 3) {
    for (auto& row : manual.manualReals) {
      const float amount0 = row[0];
      // The sign is taken from the amount and put back after rounding: -200 with a multiplier of
      // 1.25 gives -250. An amount of 0 gives 0.
      const float sign = amount0 > 0.0f ? 1.0f : (amount0 < 0.0f ? -1.0f : 0.0f);
      row[1] = sign * RoundAbsToWhole(amount0 * in.regionMultiplier);
    }
  }
  std::int16_t& subStatus = manual.manualSubStatus;
  if (in.transactionCode == 1 && TestBit(in.refreshSteps, 2)) subStatus = 4;
  if (!in.surchargeLabel.empty()) {
    // Copied after the second amounts have been cleared, so with refresh bit 1 or 2 set the second
    // value handed out is 0.
    surchargeLineAmounts = in.transactionCode < 4 ? std::array<float, 2>{manual.manualReals[0][0],
                                                                         manual.manualReals[0][1]}
                                                  : std::array<float, 2>{0.0f, 0.0f};
  }
  // Transaction 5 gives 3; 4 and codes above 5 give 6. This replaces whatever sub-status came in.
  if (in.transactionCode > 3) subStatus = in.transactionCode == 5 ? 3 : 6;
  if (subStatus == 0) subStatus = 1;
  return true;
}

float YearlyLimitValueSingleModule(std::int16_t cell0, std::int16_t cell1, std::int16_t cell2,
                                   float limitFactor1, float limitFactor2) {
  // Cells 150, 50 and 25 with factors 1.2 and 0.8 give 1.8 + 0.4 = 2.2, then 2.45 with the third
  // term. Regrouping the steps can change the last digits.
  float first = static_cast<float>(cell0) * limitFactor1;
  first = first / 100.0f;
  float second = static_cast<float>(cell1) * limitFactor2;
  second = second / 100.0f;
  const float rounded = RoundTo3Decimals(first + second);
  const float third = static_cast<float>(cell2) / 100.0f;
  return rounded + third;
}

float FactorProductSingleModule(const FactorList& f) {
  // Factors 2 and 3 combine by adding, not multiplying: 1.10 and 1.20 give 1.30, not 1.32.
  float p = (f[3] - 1.0f) + f[2];
  p = p * f[0];
  p = p * f[1];
  for (std::size_t k = 4; k < f.size(); ++k) p = p * f[k];
  return RoundTo3Decimals(p);
}

float FlaggedFactorProductSingleModule(const FactorList& f, std::int16_t flags) {
  float p = 1.0f;
  for (int k : {0, 1, 4, 5, 6, 7, 8, 9}) {
    if (TestBit(flags, k)) p = p * f[static_cast<std::size_t>(k)];
  }
  // A clear bit counts as a factor of 1, so with no flags set the result is (1 - 1 + 1) * 1 = 1.
  const float a = TestBit(flags, 2) ? f[2] : 1.0f;
  const float b = TestBit(flags, 3) ? f[3] : 1.0f;
  return RoundTo3Decimals(((b - 1.0f) + a) * p);
}

int SetHandOverValuesSingleModule(RaterSharedBlock& block, bool storedPolicy, int handOverMode) {
  // The transaction code itself: GLRB1-C sets no isTransaction3.
  const bool code3 = block.transactionCode == 3;
  if (!storedPolicy || handOverMode == 1) {
    block.handOver1() = code3 ? 1 : 0;
    block.handOver3() = code3 ? -1 : 0;
  }
  if (!storedPolicy) {
    block.classRefreshDone() = 1;
    return 2;
  }
  // Mode 1 was dealt with above and falls to the default. Hand-over values a case does not assign
  // keep what the block already held.
  switch (handOverMode) {
    case 2:
      block.handOver1() = 1;
      if (code3) block.handOver3() = block.handOver4() = -1;
      break;
    case 3:
      block.handOver2() = 1;
      break;
    case 4:
      block.handOver1() = 1;
      block.handOver2() = 1;
      if (code3) block.handOver3() = block.handOver4() = -1;
      break;
    default:
      break;
  }
  return 3;
}

}  // namespace zq::glrate
