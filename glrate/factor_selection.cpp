/*
 * Refreshes modifier 0 from the class-group table and forms three products from the ten modifiers,
 * all held in the policy header. Selection has to come before the products, since they are
 * computed from whatever modifier 0 holds at that moment. A negative sign marks a modifier as
 * entered by the user, and both functions keep that mark meaningful. The build's forms choose the
 * arithmetic, and results are written straight into the header.
 */
#include "glrate/factor_selection.hpp"

#include <algorithm>

#include "formats/rating_table_io.hpp"
#include "glrate/numerics.hpp"
#include "glrate/pass_step.hpp"
#include "glrate/single_module_steps.hpp"
#include "platform/subscript.hpp"

namespace zq::glrate {

void SelectClassGroupFactor(formats::PolicyHeaderRecord& header,
                            const formats::ClassGroupList& classGroups,
                            std::int16_t overrideSwitch) {
  const StepScope numbered(18600);
  const int column = header.headerInts[kClassGroupColumnElement];
  const int entry = header.headerInts[kClassGroupEntryElement];
  // The column is checked before it is used to reach the entries, whose own count then bounds the
  // entry. A negative value must be stopped here, as the cast to size_t would turn it into a huge
  // index.
  platform::CheckSubscript(column, 0, static_cast<long long>(classGroups.value.size()) - 1,
                           "class-group value column");
  const auto& columnValues = classGroups.value[static_cast<std::size_t>(column)];
  platform::CheckSubscript(entry, 0, static_cast<long long>(columnValues.size()) - 1,
                           "class-group value entry");
  const float table = columnValues[static_cast<std::size_t>(entry)];
  float& modifier0 = header.furtherReals[0];
  modifier0 = ChooseFactor(modifier0, table, overrideSwitch);
}

void ComputeModifierProducts(formats::PolicyHeaderRecord& header,
                             const std::array<std::int16_t, 45>& rateTableInts,
                             bool unroundedFlagged, ArithmeticForm arithmetic,
                             ModifierProductForm products) {
  const StepScope numbered(18650);
  FactorList modifiers;
  // Works on a copy of reals 0-9, so the modifiers stay as held and real 10, the old product, is
  // never an input.
  std::copy_n(header.furtherReals.begin(), modifiers.size(), modifiers.begin());
  float& product = header.furtherReals[kModifierProductReal];
  float& flagged1 = header.headerReals[kFirstFlaggedProductReal];
  float& flagged2 = header.headerReals[kFirstFlaggedProductReal + 1];
  const auto bitOf = [&](int word, int bit) -> std::int16_t {
    return TestBit(rateTableInts[static_cast<std::size_t>(word)], bit) ? -1 : 0;
  };
  // Tested first, so the arithmetic form and `unroundedFlagged` have no effect here. With
  // modifiers 1.1, 1.2 and 1.3 at 0, 2 and 3 and both bits set, the flagged product is 1.1 x 1.2 x
  // 1.3 = 1.716, the plain one 1.1 x (0.3 + 1.2) = 1.65.
  if (products == ModifierProductForm::kSwitched) {
    product = FactorProduct(modifiers);
    flagged1 = SwitchedFactorProduct(modifiers, bitOf(24, 2), bitOf(24, 3));
    flagged2 = SwitchedFactorProductEntry2(modifiers, bitOf(25, 2), bitOf(25, 3));
    if (modifiers[0] < 0.0f && modifiers[9] < 0.0f) {
      product = -product;
      flagged1 = -flagged1;
      flagged2 = -flagged2;
    }
    return;
  }
  if (arithmetic == ArithmeticForm::kSingleModule) {
    product = FactorProductSingleModule(modifiers);
    // The sign goes with the product as soon as it is formed, and with the
    // two flagged ones once both are.
    if (modifiers[0] < 0.0f && modifiers[9] < 0.0f) product = -product;
    flagged1 = FlaggedFactorProductSingleModule(modifiers, rateTableInts[24]);
    flagged2 = FlaggedFactorProductSingleModule(modifiers, rateTableInts[25]);
    if (modifiers[0] < 0.0f && modifiers[9] < 0.0f) {
      flagged1 = -flagged1;
      flagged2 = -flagged2;
    }
    return;
  }
  product = FactorProduct(modifiers);
  if (unroundedFlagged) {
    flagged1 = FlaggedFactorProductUnrounded(modifiers, rateTableInts[24]);
    flagged2 = FlaggedFactorProductUnrounded(modifiers, rateTableInts[25]);
  } else {
    flagged1 = FlaggedFactorProduct(modifiers, rateTableInts[24]);
    flagged2 = FlaggedFactorProduct(modifiers, rateTableInts[25]);
  }
  // Two entered modifiers must still mark the products as entered.
  if (modifiers[0] < 0.0f && modifiers[9] < 0.0f) {
    product = -product;
    flagged1 = -flagged1;
    flagged2 = -flagged2;
  }
}

}  // namespace zq::glrate
