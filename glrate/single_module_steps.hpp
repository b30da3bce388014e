// The steps in which the single-module passes (GLRC1 to GLRC3 and the
// generation-16 builds) differ from the generation-18 pass: the work-drive
// prefix from the environment lookup, the manual-coverage refresh (with the
// Texas fields of GLRC5), the yearly increased-limits value, the order of
// the factor products and the hand-over values. The pass runs them when its
// build's settings name the single-module family.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/policy_package_records.hpp"
#include "formats/policy_record.hpp"
#include "formats/single_module_policy_records.hpp"
#include "glrate/numerics.hpp"

namespace zq::glrate {

struct RaterSharedBlock;
struct StartupTables;

// The program-data tables only these passes hold: the nine rounding bases
// and the singles 0.001 and 0.0001 (the change words they share with
// generation 17). The values must not change: the chained program reads
// them.
void SetSingleModuleProgramData(StartupTables& tables);

// Texas: the two program-data lines behind the class-group ranges, the
// worksheet texts "Prem ", " * (Disc %", "* PMF)" and their formats 0, 1,
// 0. The chained program reads them.
void SetTexasWorksheetLists(RaterSharedBlock& block);

// Texas, after the manual sub-status is taken from the stored word (and so
// also under hand-over mode 3): the record's Texas fields as read into the
// block's texasManualReals, texasManualCode and texasManualRow, whose
// element 6 is then the second real negated.
void TakeTexasManualFields(const formats::TexasManualFields& fields, RaterSharedBlock& block);

// The value buffer of the lookup: 14 bytes, so the prefix is at most 13
// characters. These must not change: the installations' ZQD fits them.
inline constexpr std::size_t kWorkDriveBufferLength = 14;
inline constexpr std::size_t kWorkDrivePrefixLimit = kWorkDriveBufferLength - 1;

// The work-drive prefix from ZQD through GetEnvironmentValue: blanks after
// "=" dropped. Error 5 when ZQD is not set; error 5 too when its value is
// longer than the buffer holds (the lookup would cut it, and a cut prefix
// names another directory).
std::string SingleModuleWorkDrive();

// What the manual-coverage refresh takes of the pass.
struct SingleModuleManualInputs {
  std::int16_t transactionCode = 0;
  int handOverMode = 0;
  std::int16_t refreshSteps = 0;
  float regionMultiplier = 0.0f;
  // The build's surcharge label; empty in the builds without the line.
  std::string_view surchargeLabel;
};

// The sub-status of a manual-coverage record from its stored word (bytes
// 638-639): 0 under transaction 3 and BitNumber of the word otherwise when
// it is above 0; 1 when it is 0 or less.
std::int16_t ManualSubStatusFromStored(std::int16_t storedWord, std::int16_t transactionCode);

// RefreshManualLines of these passes, on the unpacked record whose
// sub-status ManualSubStatusFromStored has set: the surcharge line reserved
// (when the build has one), then, unless the hand-over mode is 3, the
// amounts, the sub-status by transaction and the surcharge line's amounts
// 0 and 1 (0 and 0 from transaction 4 on) into `surchargeLineAmounts`.
// Returns whether the steps after the reserve ran.
bool RefreshManualLinesSingleModule(formats::ManualLinesRecord& manual,
                                    const SingleModuleManualInputs& inputs,
                                    std::array<float, 2>& surchargeLineAmounts);

// The yearly increased-limits value of these passes: only the two limit
// terms are rounded, and the third term is added to the rounded value.
float YearlyLimitValueSingleModule(std::int16_t cell0, std::int16_t cell1, std::int16_t cell2,
                                   float limitFactor1, float limitFactor2);

// The factor products in these passes' order of single-precision
// operations: ((f3 - 1) + f2) first, then f0, f1, f4 ... f9; the flagged
// product over the set bits 0, 1, 4 ... 9 first, then ((b - 1) + a).
float FactorProductSingleModule(const FactorList& factors);
float FlaggedFactorProductSingleModule(const FactorList& factors, std::int16_t flags);

// The hand-over values by stored policy, transaction and hand-over mode;
// returns the revision file name to chain to (2 or 3). Unlike the newer
// pass, mode 1 leaves handOver4 as it was.
int SetHandOverValuesSingleModule(RaterSharedBlock& block, bool storedPolicy, int handOverMode);

}  // namespace zq::glrate
