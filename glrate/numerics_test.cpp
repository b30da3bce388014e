/*
 * Pins the numeric helpers to exact results, because a change in the last bit of a single can move
 * a rounded premium figure. Constants are checked while compiling; the rounding helpers share one
 * parameterised test fed from a table of cases, and the other helpers have tests of their own.
 * Power-of-two conversion is covered here too, including the error it raises for exponents out of
 * range. The tests share no mutable state and can run in any order.
 */
#include "glrate/numerics.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/dos_error.hpp"

namespace zq::glrate {
namespace {

// The constants are the runtime's single-precision values.
static_assert(std::bit_cast<std::uint32_t>(kThreeDecimalLimit) == 0x3E7EF9DB);
// Bit patterns are compared because a decimal literal could hide a neighbouring single; a mismatch
// stops the build.
static_assert(std::bit_cast<std::uint32_t>(kTwoDecimalLimit) == 0x411FD70A);
static_assert(std::bit_cast<std::uint32_t>(kOneDecimalLimit) == 0x42C7FAE1);
static_assert(std::bit_cast<std::uint32_t>(kFactorTolerance) == 0x3727C5AC);
static_assert(std::bit_cast<std::uint32_t>(-kFactorTolerance) == 0xB727C5AC);
static_assert(std::bit_cast<std::uint32_t>(formats::kInverseLn2) == 0x3FB8AA3B);

using RoundFunction = float (*)(float);

// Holding the helper as a function pointer lets one test body serve every rounding function of the
// same signature. The name is stored beside it because a pointer cannot print its own.
struct RoundCase {
  const char* name;
  RoundFunction round;
  float x;
  float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name << "(" << c.x << ")"; }

class RoundingTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundingTest, GivesTheExactSingle) {
  const RoundCase& c = GetParam();
  const float got = c.round(c.x);
  // Comparing bits allows no tolerance and also tells -0 from +0, which == would treat as equal.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(c.expected))
      << c.name << "(" << c.x << ") = " << got << ", expected " << c.expected;
}

// Most rows sit next to an edge. 2.345 scales to about 234.5, and with the bias floor gives 235,
// so 2.35; 2.3449 reaches only about 234.99 and gives 2.34. Near zero, 0.4999 plus the bias
// reaches 1 while 0.4998 stops at about 0.9999. The large rows with decimals cross 2^23 only after
// scaling: 100000 x 100 is 10000000.
const RoundCase kRoundCases[] = {
    // Halves round away from zero; the bias also takes a scaled value just
    // below the half up.
    {"RoundTo2Decimals", RoundTo2Decimals, 2.345f, 2.35f},
    {"RoundTo2Decimals", RoundTo2Decimals, -2.345f, -2.35f},
    {"RoundTo2Decimals", RoundTo2Decimals, 2.3449f, 2.34f},
    {"RoundTo3Decimals", RoundTo3Decimals, 1.0005f, 1.001f},
    {"RoundTo3Decimals", RoundTo3Decimals, 0.0004f, 0.0f},
    {"RoundTo1Decimal", RoundTo1Decimal, 0.05f, 0.1f},
    {"RoundTo1Decimal", RoundTo1Decimal, -12.34f, -12.3f},
    {"RoundToWhole", RoundToWhole, -0.5f, -1.0f},
    {"RoundToWhole", RoundToWhole, 2.5f, 3.0f},
    {"RoundToWhole", RoundToWhole, -2.5f, -3.0f},
    {"RoundToWhole", RoundToWhole, 0.4999f, 1.0f},
    {"RoundToWhole", RoundToWhole, 0.4998f, 0.0f},
    {"RoundToWhole", RoundToWhole, 0.0f, 0.0f},
    {"RoundAbsToWhole", RoundAbsToWhole, -2.6f, 3.0f},
    {"RoundAbsToWhole", RoundAbsToWhole, -2.4f, 2.0f},
    {"RoundToWholeAtLeast1", RoundToWholeAtLeast1, 0.2f, 1.0f},
    {"RoundToWholeAtLeast1", RoundToWholeAtLeast1, -7.4f, 7.0f},
    {"RoundToWholeAtLeast1", RoundToWholeAtLeast1, 0.5f, 1.0f},
    {"RoundToWholeAtLeast1", RoundToWholeAtLeast1, 0.0f, 1.0f},
    // RoundByMagnitude at each threshold and just past it.
    {"RoundByMagnitude", RoundByMagnitude, 0.249f, 0.249f},
    {"RoundByMagnitude", RoundByMagnitude, -0.249f, -0.249f},
    {"RoundByMagnitude", RoundByMagnitude, 0.24901f, 0.25f},
    {"RoundByMagnitude", RoundByMagnitude, 0.2526f, 0.25f},
    {"RoundByMagnitude", RoundByMagnitude, 9.99f, 9.99f},
    {"RoundByMagnitude", RoundByMagnitude, 9.991f, 10.0f},
    {"RoundByMagnitude", RoundByMagnitude, 10.06f, 10.1f},
    {"RoundByMagnitude", RoundByMagnitude, 99.94f, 99.9f},
    {"RoundByMagnitude", RoundByMagnitude, 99.99f, 100.0f},
    {"RoundByMagnitude", RoundByMagnitude, 99.991f, 100.0f},
    {"RoundByMagnitude", RoundByMagnitude, 100.4f, 100.0f},
    {"RoundByMagnitude", RoundByMagnitude, -150.5f, -151.0f},
    // From 2^23 on a single is whole: the bias must not move it up by one.
    {"RoundToWhole", RoundToWhole, 8388607.0f, 8388607.0f},
    {"RoundToWhole", RoundToWhole, 4194304.5f, 4194305.0f},
    {"RoundToWhole", RoundToWhole, 8388608.0f, 8388608.0f},
    {"RoundToWhole", RoundToWhole, 8388609.0f, 8388609.0f},
    {"RoundToWhole", RoundToWhole, -8388608.0f, -8388608.0f},
    {"RoundToWhole", RoundToWhole, 16777216.0f, 16777216.0f},
    {"RoundAbsToWhole", RoundAbsToWhole, -8388608.0f, 8388608.0f},
    {"RoundToWholeAtLeast1", RoundToWholeAtLeast1, 8388608.0f, 8388608.0f},
    {"RoundTo1Decimal", RoundTo1Decimal, 838860.8f, 838860.8f},
    {"RoundTo2Decimals", RoundTo2Decimals, 100000.0f, 100000.0f},
    {"RoundTo2Decimals", RoundTo2Decimals, -100000.0f, -100000.0f},
    {"RoundTo3Decimals", RoundTo3Decimals, 10000.0f, 10000.0f},
    {"RoundByMagnitude", RoundByMagnitude, 8388608.0f, 8388608.0f},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoundingTest, ::testing::ValuesIn(kRoundCases),
                         [](const ::testing::TestParamInfo<RoundCase>& param) {
                           // Test names must be unique, and one helper fills many rows, so the row
                           // index is appended.
                           return std::string(param.param.name) + "_" + std::to_string(param.index);
                         });

TEST(FactorProductTest, AdditiveMiddleFactorsAndRounding) {
  FactorList ones;
  ones.fill(1.0f);
  EXPECT_EQ(FactorProduct(ones), 1.0f);
  FactorList f = ones;
  f[2] = 1.1f;
  f[3] = 1.2f;
  // The middle factors add: (1.2 - 1) + 1.1 = 1.3, where multiplying them would give 1.32.
  EXPECT_EQ(FactorProduct(f), 1.3f);
  f = ones;
  f[0] = 1.2345f;
  f[1] = 1.1f;
  f[9] = 2.0f;
  // 1.2345 x 1.1 x 2 = 2.7159, which rounds up in the third decimal.
  EXPECT_EQ(FactorProduct(f), 2.716f);
}

TEST(FactorProductTest, FlaggedProductCountsClearBitsAsOne) {
  FactorList f;
  f.fill(2.0f);
  EXPECT_EQ(FlaggedFactorProduct(f, 0), 1.0f);
  // Bits 2 and 3 alone: (2 - 1) + 2.
  EXPECT_EQ(FlaggedFactorProduct(f, 0b1100), 3.0f);
  // Bit 3 alone: (2 - 1) + 1.
  EXPECT_EQ(FlaggedFactorProduct(f, 0b1000), 2.0f);
  // Every factor bit: 2 x 2 x 3 x 2^6.
  EXPECT_EQ(FlaggedFactorProduct(f, 0x03FF), 768.0f);
  // Bits above 9 select nothing.
  EXPECT_EQ(FlaggedFactorProduct(f, static_cast<std::int16_t>(0xFC00)), 1.0f);

  // These factors give about 1.35795, which needs rounding, so the rounded and unrounded forms can
  // be told apart.
  FactorList g;
  g.fill(1.0f);
  g[0] = 1.2345f;
  g[1] = 1.1f;
  EXPECT_EQ(FlaggedFactorProduct(g, 0b11), 1.358f);
  EXPECT_EQ(FlaggedFactorProductEntry2(g, 0b11), 1.358f);
  const float p = 1.1f * 1.2345f;
  // Exact equality holds because the remaining bits are clear and multiply by 1, which leaves the
  // single unchanged.
  EXPECT_EQ(FlaggedFactorProductUnrounded(g, 0b11), p);
  EXPECT_NE(FlaggedFactorProductUnrounded(g, 0b11), 1.358f);
}

TEST(BitFlagTest, BitsZeroFifteenAndOutside) {
  EXPECT_EQ(SetBit(0, 0), 1);
  // Bit 15 is the sign bit, so setting it alone gives the lowest 16-bit value.
  EXPECT_EQ(SetBit(0, 15), -32768);
  EXPECT_EQ(SetBit(0x0F00, 3), 0x0F08);
  EXPECT_TRUE(TestBit(-32768, 15));
  EXPECT_FALSE(TestBit(32767, 15));
  EXPECT_TRUE(TestBit(1, 0));
  // -2 has every bit set except bit 0.
  EXPECT_FALSE(TestBit(-2, 0));
  EXPECT_EQ(ClearBit(-1, 0), -2);
  EXPECT_EQ(ClearBit(-1, 15), 32767);
  EXPECT_EQ(ClearBit(-32768, 15), 0);
  for (int outside : {-1, 16, 99}) {
    EXPECT_EQ(SetBit(5, outside), 5) << outside;
    EXPECT_FALSE(TestBit(-1, outside)) << outside;
    EXPECT_EQ(ClearBit(-1, outside), -1) << outside;
  }
}

TEST(ChooseFactorTest, EntryOnlyWhenAllFourConditionsHold) {
  struct Case {
    float entered;
    float table;
    std::int16_t overrideSwitch;
    float expected;
  };
  // Apart from the accepted entries, the rows fail on a single condition each, so a dropped check
  // shows up in its own row. The tolerance is bracketed by differences of 0.000005 and 0.00002
  // from the table value 1.
  const Case cases[] = {
      {-1.25f, 1.0f, 0, -1.25f},    // an entry that differs: kept negative
      {-1.0f, 1.0f, 0, 1.0f},       // the entry equals the table
      {-1.000005f, 1.0f, 0, 1.0f},  // within the tolerance
      {-1.00002f, 1.0f, 0, -1.00002f}, {-1.25f, 1.0f, 1, 1.0f},    // the override switch
      {-1.25f, 1.0f, -1, 1.0f},        {-1.25f, -1.0f, 0, -1.0f},  // no table value
      {-1.25f, 0.0f, 0, -1.25f},                                   // a table value of 0 counts
      {1.25f, 1.0f, 0, 1.0f},                                      // not an entry
      {-0.000005f, 0.5f, 0, 0.5f},                                 // too small to be an entry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseFactor(c.entered, c.table, c.overrideSwitch), c.expected)
        << c.entered << " " << c.table << " " << c.overrideSwitch;
  }
}

TEST(PowerOfTwoTest, StoredNumbersAndTheirBitNumbers) {
  EXPECT_EQ(PowerOfTwo(0), 1);
  EXPECT_EQ(PowerOfTwo(9), 512);
  EXPECT_EQ(PowerOfTwo(14), 16384);
  // The round trip covers every exponent a positive 16-bit integer can hold as a power of two.
  for (int n = 0; n <= 14; ++n) EXPECT_EQ(BitNumber(PowerOfTwo(n)), n) << n;
  EXPECT_EQ(BitNumber(512), 9);
  // Zero and negative numbers give 0, the same answer as for 1, so a result of 0 does not prove
  // that bit 0 was meant.
  EXPECT_EQ(BitNumber(0), 0);
  EXPECT_EQ(BitNumber(-4), 0);
  EXPECT_EQ(BitNumber(-32768), 0);
  // Numbers between powers go to the nearest exponent: log2 of 3 is about 1.58 and gives 2, log2
  // of 5 is about 2.32 and also gives 2. So 32767 gives 15, an exponent PowerOfTwo refuses.
  EXPECT_EQ(BitNumber(3), 2);
  EXPECT_EQ(BitNumber(5), 2);
  EXPECT_EQ(BitNumber(32767), 15);
}

TEST(PowerOfTwoTest, NumbersTheFieldCannotCarryAreOverflow) {
  // 15 is the first exponent too large, since 2^15 = 32768 exceeds the 16-bit maximum of 32767.
  for (int n : {15, 16, -1, 1000}) {
    try {
      PowerOfTwo(n);
      // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
      ADD_FAILURE() << n << " was stored";
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.code(), platform::dos_error::kOverflow) << n;
    }
  }
}

TEST(TextHelperTest, PaddingAndBlankTests) {
  EXPECT_EQ(PadRight(5, "ABCDEFG"), "ABCDE");
  EXPECT_EQ(PadRight(5, "AB"), "AB   ");
  EXPECT_EQ(PadRight(0, "AB"), "");
  EXPECT_EQ(PadLeft(5, "AB"), "   AB");
  EXPECT_EQ(PadLeft(3, "ABCDE"), "CDE");
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText("    "));
  // Built by count because a plain literal would end at its first zero byte and test the empty
  // text instead.
  EXPECT_TRUE(IsBlankText(std::string(4, '\0')));
  EXPECT_FALSE(IsBlankText(std::string("  \0 ", 4)));
  EXPECT_FALSE(IsBlankText(" A "));
}

TEST(PredicateTest, AmountsStatusesAndOption) {
  ManualLineReals rows{};
  EXPECT_FALSE(AnyAmountSet(rows));
  rows[9][2] = 5.0f;  // real 2 is not examined
  EXPECT_FALSE(AnyAmountSet(rows));
  // A negative amount in the last row counts, so the test is for not zero rather than above zero.
  rows[9][1] = -1.0f;
  EXPECT_TRUE(AnyAmountSet(rows));

  EXPECT_FALSE(IsCode1To5(0));
  EXPECT_TRUE(IsCode1To5(5));
  EXPECT_FALSE(IsCode1To5(6));
  EXPECT_TRUE(IsCode1To6(6));
  EXPECT_FALSE(IsCode2To6Not4(4));
  EXPECT_TRUE(IsCode2To6Not4(2));
  EXPECT_TRUE(IsCode2To6Not4(6));
  EXPECT_FALSE(IsCode2To6Not4(7));
  EXPECT_EQ(Truth(IsCode3(3)), -1);
  EXPECT_EQ(Truth(IsZeroValue(1)), 0);

  EXPECT_EQ(MultiplierOptionFromFlag(0), 2);
  EXPECT_EQ(MultiplierOptionFromFlag(1), 1);
  EXPECT_EQ(MultiplierOptionFromFlag(-1), 1);
}

}  // namespace
}  // namespace zq::glrate
