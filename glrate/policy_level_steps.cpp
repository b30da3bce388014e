#include "glrate/policy_level_steps.hpp"

#include "glrate/factor_selection.hpp"
#include "glrate/policy_pass.hpp"

namespace zq::glrate {

PolicyLevelSteps MakePolicyLevelSteps(const PolicyLevelTables& tables,
                                      std::shared_ptr<LimitFactorState> state) {
  PolicyLevelSteps steps;
  steps.selectFactors = [tables](PolicyValues& values) {
    SelectClassGroupFactor(values.header, tables.classGroups, tables.overrideSwitch);
    ComputeModifierProducts(values.header, tables.rateTableInts, tables.unroundedFlaggedProducts);
  };
  steps.limitFactors = [tables, state](PolicyValues& values) {
    LimitFactors(RatingMatrixTables{tables.matrix, tables.keys}, values.header, values.memo, *state,
                 tables.overrideSwitch);
  };
  steps.deductibleFactors = [tables, state](PolicyValues& values) {
    DeductibleFactors(RatingMatrixTables{tables.matrix, tables.keys}, values.header, *state,
                      tables.overrideSwitch);
  };
  return steps;
}

}  // namespace zq::glrate
