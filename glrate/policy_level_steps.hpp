// The policy-level factor steps the pass over the policy work file runs,
// made from the revision's rating tables: the modifier and factor selection
// (after the header and again after the record loop), then the
// increased-limits and the deductible factors.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "formats/class_group_file.hpp"
#include "formats/index_table_file.hpp"
#include "glrate/limit_factors.hpp"
#include "glrate/policy_pass_inputs.hpp"
#include "glrate/rater_shared_block.hpp"

namespace zq::glrate {

// The tables the steps read; they must outlive the steps made from them.
struct PolicyLevelTables {
  const formats::ClassGroupList& classGroups;
  const std::array<std::int16_t, 45>& rateTableInts;
  const formats::RatingMatrix& matrix;
  const formats::RatingTableKeys& keys;
  std::int16_t overrideSwitch = 0;
  // The New Jersey build's flagged products without their final rounding.
  bool unroundedFlaggedProducts = false;
  ArithmeticForm arithmetic = ArithmeticForm::kGeneration18;
  ModifierProductForm modifierProducts = ModifierProductForm::kFlagged;
};

// The steps over the tables. The working values of the limit and
// deductible steps are kept in `state` between them.
PolicyLevelSteps MakePolicyLevelSteps(const PolicyLevelTables& tables,
                                      std::shared_ptr<LimitFactorState> state);

// The working values of the increased-limits and deductible steps travel in
// the block: the table factors, the list searched, the working integers and
// the search registers. The steps start from what the block holds and hand
// theirs on.
void LoadLimitFactorState(const RaterSharedBlock& block, LimitFactorState& state);
void StoreLimitFactorState(const LimitFactorState& state, RaterSharedBlock& block);

}  // namespace zq::glrate
