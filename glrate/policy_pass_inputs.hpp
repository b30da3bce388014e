// What the pass over the policy work file takes besides the shared block:
// tables of start-up and the policy-level factor steps of other modules.
// Kept apart from policy_pass.hpp so that the main sequence need not see
// the record layouts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "glrate/build_settings.hpp"

namespace zq::glrate {

struct PolicyValues;

// The tables of start-up the pass reads besides the shared block.
struct PolicyPassTables {
  // packageRowTable of the program data: entry j (0-6) x 4; element (6, 0)
  // is the number of the last package entry.
  std::array<std::array<std::int16_t, 4>, 7> packageRowTable{};
  // rateFactorTable3 of the rate-table file; row 0 chooses further real 9.
  std::array<std::array<float, 4>, 7> rateFactorTable3{};
  // Dictionary words 31 ("Saving") and 32 ("Reading") of the progress line.
  std::string savingWord;
  std::string readingWord;
  // The override switch of ChooseFactor (0 throughout the pass).
  std::int16_t overrideSwitch = 0;
  // The build whose differences the pass makes (the surcharge line, the
  // claims-made conversion).
  const BuildSettings* build = &kGlra1Settings;
};

// The policy-level steps that other modules provide: the modifier and
// factor selection (run after the header and again after the record loop),
// and the increased-limits and deductible factors (after the loop). A step
// that is not set is skipped.
struct PolicyLevelSteps {
  std::function<void(PolicyValues&)> selectFactors;
  std::function<void(PolicyValues&)> limitFactors;
  std::function<void(PolicyValues&)> deductibleFactors;
};

}  // namespace zq::glrate
