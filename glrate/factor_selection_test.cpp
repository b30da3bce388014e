#include "glrate/factor_selection.hpp"

#include <gtest/gtest.h>

#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

formats::ClassGroupList ClassGroups() {
  formats::ClassGroupList list;
  list.value[0][0] = 3.0f;  // count
  list.value[2][3] = 1.15f;
  return list;
}

TEST(FactorSelectionTest, ModifierZeroFollowsTheClassGroupTableUnlessEntered) {
  struct Case {
    float stored;
    std::int16_t overrideSwitch;
    float expected;
  };
  const Case cases[] = {
      {1.0f, 0, 1.15f},    // not entered: the table of this revision
      {1.3f, 0, 1.15f},    // a positive value is a table value of an earlier revision
      {-1.3f, 0, -1.3f},   // entered on the quote: kept, still marked
      {-1.15f, 0, 1.15f},  // entered as the table has it: the table's
      {-1.3f, 1, 1.15f},   // the override switch gives the table
      {0.0f, 0, 1.15f},
  };
  const formats::ClassGroupList list = ClassGroups();
  for (const Case& c : cases) {
    formats::PolicyHeaderRecord header;
    header.headerInts[41] = 2;
    header.headerInts[42] = 3;
    header.furtherReals[0] = c.stored;
    SelectClassGroupFactor(header, list, c.overrideSwitch);
    EXPECT_EQ(header.furtherReals[0], c.expected) << c.stored << " " << c.overrideSwitch;
  }
}

TEST(FactorSelectionTest, AClassGroupOutsideTheTableIsAnError) {
  const formats::ClassGroupList list = ClassGroups();
  for (auto [column, entry] : {std::pair{10, 0}, {-1, 0}, {0, 31}, {0, -1}}) {
    formats::PolicyHeaderRecord header;
    header.headerInts[41] = static_cast<std::int16_t>(column);
    header.headerInts[42] = static_cast<std::int16_t>(entry);
    EXPECT_EQ(CodeOf([&] { SelectClassGroupFactor(header, list, 0); }),
              platform::dos_error::kSubscriptOutOfRange)
        << column << " " << entry;
  }
}

TEST(FactorSelectionTest, ModifierProductsAndTheirSigns) {
  struct Case {
    const char* name;
    std::array<float, 10> modifiers;
    std::int16_t flags24;
    std::int16_t flags25;
    float product;
    float flagged24;
    float flagged25;
  };
  constexpr std::array<float, 10> kOnes = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  auto with = [&](std::initializer_list<std::pair<int, float>> changes) {
    std::array<float, 10> m = kOnes;
    for (auto [k, v] : changes) m[static_cast<std::size_t>(k)] = v;
    return m;
  };
  const Case cases[] = {
      {"all ones", kOnes, 0, 0x3FF, 1.0f, 1.0f, 1.0f},
      {"2 and 3 add", with({{2, 1.1f}, {3, 1.2f}}), 0x0C, 0x01, 1.3f, 1.3f, 1.0f},
      {"flagged factors only", with({{4, 0.9f}, {5, 1.1f}}), 0x10, 0x30, 0.99f, 0.9f, 0.99f},
      // Two entered modifiers: the products stay marked as entered.
      {"0 and 9 entered", with({{0, -1.2f}, {9, -1.5f}}), 0x201, 0x01, -1.8f, -1.8f, 1.2f},
      // One entered modifier: its sign is carried by the product, no change.
      {"only 0 entered", with({{0, -1.2f}}), 0, 0x01, -1.2f, 1.0f, -1.2f},
      {"only 9 entered", with({{9, -1.5f}}), 0x200, 0, -1.5f, -1.5f, 1.0f},
  };
  for (const Case& c : cases) {
    formats::PolicyHeaderRecord header;
    std::copy(c.modifiers.begin(), c.modifiers.end(), header.furtherReals.begin());
    std::array<std::int16_t, 45> rateTableInts{};
    rateTableInts[24] = c.flags24;
    rateTableInts[25] = c.flags25;
    ComputeModifierProducts(header, rateTableInts);
    EXPECT_EQ(header.furtherReals[10], c.product) << c.name;
    EXPECT_EQ(header.headerReals[24], c.flagged24) << c.name;
    EXPECT_EQ(header.headerReals[25], c.flagged25) << c.name;
    // The single-module passes agree on these, signs included.
    formats::PolicyHeaderRecord single = header;
    ComputeModifierProducts(single, rateTableInts, false, ArithmeticForm::kSingleModule);
    EXPECT_FLOAT_EQ(single.furtherReals[10], c.product) << c.name;
    EXPECT_FLOAT_EQ(single.headerReals[24], c.flagged24) << c.name;
    EXPECT_FLOAT_EQ(single.headerReals[25], c.flagged25) << c.name;
    // The modifiers themselves are not changed.
    EXPECT_TRUE(std::equal(c.modifiers.begin(), c.modifiers.end(), header.furtherReals.begin()))
        << c.name;
  }
}

TEST(FactorSelectionTest, SingleModuleProductsTakeTheirOwnOrderOfOperations) {
  // ((f3 - 1) + f2) x f0 x f1 x ... rounds to 1.580 here; f0 x f1 first, as
  // the newer pass forms it, gives 1.581.
  formats::PolicyHeaderRecord header;
  const std::array<float, 10> modifiers = {0.89f, 1.92f, 1.09f, 1.56f, 1.34f,
                                           0.52f, 1.09f, 0.93f, 1.24f, 0.64f};
  std::copy(modifiers.begin(), modifiers.end(), header.furtherReals.begin());
  const std::array<std::int16_t, 45> rateTableInts{};
  formats::PolicyHeaderRecord newer = header;
  ComputeModifierProducts(newer, rateTableInts);
  ComputeModifierProducts(header, rateTableInts, false, ArithmeticForm::kSingleModule);
  EXPECT_FLOAT_EQ(newer.furtherReals[10], 1.581f);
  EXPECT_FLOAT_EQ(header.furtherReals[10], 1.580f);
}

// GLRB1-C's older rule: modifiers 2 and 3 multiply, each by its own bit of
// the flag word, and every other bit makes no difference.
TEST(FactorSelectionTest, SwitchedProductsMultiplyModifiersTwoAndThreeByTheirBits) {
  std::array<float, 10> modifiers = {1.1f, 1, 1.2f, 1.3f, 1, 1, 1, 1, 1, 1};
  const float both = 1.1f * 1.2f * 1.3f;
  EXPECT_NEAR(both, 1.716f, 1e-6f);
  // Each case sets the word of real 24, and of real 25 the same word with
  // bits 2 and 3 flipped: each product follows its own word.
  struct Case {
    std::int16_t flags;
    float product24;
    float product25;
  };
  const float with2 = 1.1f * 1.2f;
  const float with3 = 1.1f * 1.3f;
  const Case cases[] = {
      {0x000C, both, 1.1f},   {0x0000, 1.1f, both},   {0x03F3, 1.1f, both}, {0x03FF, both, 1.1f},
      {0x0004, with2, with3}, {0x0008, with3, with2}, {0x000D, both, 1.1f}, {0x0208, with3, with2},
  };
  for (const Case& c : cases) {
    formats::PolicyHeaderRecord header;
    std::copy(modifiers.begin(), modifiers.end(), header.furtherReals.begin());
    std::array<std::int16_t, 45> rateTableInts{};
    rateTableInts[24] = c.flags;
    rateTableInts[25] = static_cast<std::int16_t>(c.flags ^ 0x000C);
    ComputeModifierProducts(header, rateTableInts, false, ArithmeticForm::kSingleModule,
                            ModifierProductForm::kSwitched);
    EXPECT_NEAR(header.headerReals[24], c.product24, 1e-6f) << c.flags;
    EXPECT_NEAR(header.headerReals[25], c.product25, 1e-6f) << c.flags;
    // The plain product is FactorProduct's: 1.1 x ((1.3 - 1) + 1.2).
    EXPECT_EQ(header.furtherReals[10], 1.65f) << c.flags;
  }
  const std::array<float, 10> fine = {1.1f, 1, 1.05f, 1.07f, 1, 1, 1, 1, 1, 1};
  EXPECT_NEAR(SwitchedFactorProduct(fine, -1, -1), 1.23585f, 1e-6f) << "not rounded";
  EXPECT_EQ(SwitchedFactorProductEntry2(modifiers, 1, 1), SwitchedFactorProduct(modifiers, -1, -1));

  // Modifiers 0 and 9 both entered: the three products change sign.
  modifiers[0] = -1.1f;
  modifiers[9] = -1.0f;
  formats::PolicyHeaderRecord entered;
  std::copy(modifiers.begin(), modifiers.end(), entered.furtherReals.begin());
  std::array<std::int16_t, 45> rateTableInts{};
  rateTableInts[24] = rateTableInts[25] = 0x000C;
  ComputeModifierProducts(entered, rateTableInts, false, ArithmeticForm::kSingleModule,
                          ModifierProductForm::kSwitched);
  EXPECT_NEAR(entered.headerReals[24], -both, 1e-6f);
  EXPECT_NEAR(entered.headerReals[25], -both, 1e-6f);
  EXPECT_EQ(entered.furtherReals[10], -1.65f);
}

}  // namespace
}  // namespace zq::glrate
