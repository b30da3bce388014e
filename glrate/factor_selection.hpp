// The ten modifier factors of the policy (further reals 0-9 of the header)
// and their three products. Modifier 0 follows the revision's class-group
// table unless the user entered it; the products are computed again from
// the modifiers as held, signs included.
#pragma once

#include <array>
#include <cstdint>

#include "formats/class_group_file.hpp"
#include "formats/policy_header_record.hpp"
#include "glrate/build_settings.hpp"
#include "glrate/numerics.hpp"

namespace zq::glrate {

// headerInts elements of the policy's class group.
inline constexpr int kClassGroupColumnElement = 41;
inline constexpr int kClassGroupEntryElement = 42;
// Further real 10 holds the modifier product; header reals 24 and 25 the
// two flagged products.
inline constexpr int kModifierProductReal = 10;
inline constexpr int kFirstFlaggedProductReal = 24;

// Modifier 0 := ChooseFactor(modifier 0, value(headerInts(41),
// headerInts(42)) of the class-group list, override switch). A column or
// entry outside the list's table is error 9.
void SelectClassGroupFactor(formats::PolicyHeaderRecord& header,
                            const formats::ClassGroupList& classGroups,
                            std::int16_t overrideSwitch);

// Further real 10 := FactorProduct(modifiers 0-9); header reals 24 and 25
// := FlaggedFactorProduct(modifiers, rateTableInts(24) and (25)); when
// modifiers 0 and 9 are both negative (both entered), the three products
// change sign. `unroundedFlagged` is the New Jersey build's form: both
// flagged products without their final rounding to 3 decimals. The
// single-module passes form the products in their own order of operations.
// The switched form (GLRB1-C) takes header reals 24 and 25 from
// SwitchedFactorProduct and its second entry, with bits 2 and 3 of
// rateTableInts(24) and (25) choosing modifiers 2 and 3.
void ComputeModifierProducts(formats::PolicyHeaderRecord& header,
                             const std::array<std::int16_t, 45>& rateTableInts,
                             bool unroundedFlagged = false,
                             ArithmeticForm arithmetic = ArithmeticForm::kGeneration18,
                             ModifierProductForm products = ModifierProductForm::kFlagged);

}  // namespace zq::glrate
