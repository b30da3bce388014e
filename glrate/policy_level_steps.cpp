#include "glrate/policy_level_steps.hpp"

#include "glrate/factor_selection.hpp"
#include "glrate/policy_pass.hpp"

namespace zq::glrate {

PolicyLevelSteps MakePolicyLevelSteps(const PolicyLevelTables& tables,
                                      std::shared_ptr<LimitFactorState> state) {
  PolicyLevelSteps steps;
  steps.selectFactors = [tables](PolicyValues& values) {
    SelectClassGroupFactor(values.header, tables.classGroups, tables.overrideSwitch);
    ComputeModifierProducts(values.header, tables.rateTableInts, tables.unroundedFlaggedProducts,
                            tables.arithmetic, tables.modifierProducts);
  };
  steps.limitFactors = [tables, state](PolicyValues& values) {
    LimitFactors(RatingMatrixTables{tables.matrix, tables.keys}, values.header, values.memo, *state,
                 tables.overrideSwitch, tables.arithmetic);
  };
  steps.deductibleFactors = [tables, state](PolicyValues& values) {
    DeductibleFactors(RatingMatrixTables{tables.matrix, tables.keys}, values.header, *state,
                      tables.overrideSwitch);
  };
  return steps;
}

void LoadLimitFactorState(const RaterSharedBlock& b, LimitFactorState& state) {
  state.limitFactorValues = b.limitFactorValues;
  state.limitList = b.limitList;
  state.limitWork = b.limitWorkIntegers;
  state.search = CodeSearchRegisters{
      b.passRegisters[kRegisterSearchCode], b.passRegisters[kRegisterSearchConstant],
      b.passRegisters[kRegisterSearchPosition], b.passRegisters[kRegisterSearchFound]};
}

void StoreLimitFactorState(const LimitFactorState& state, RaterSharedBlock& b) {
  b.limitFactorValues = state.limitFactorValues;
  b.limitList = state.limitList;
  b.limitWorkIntegers = state.limitWork;
  b.passRegisters[kRegisterSearchCode] = state.search.code;
  b.passRegisters[kRegisterSearchConstant] = state.search.constant;
  b.passRegisters[kRegisterSearchPosition] = state.search.position;
  b.passRegisters[kRegisterSearchFound] = state.search.foundFlag;
}

}  // namespace zq::glrate
