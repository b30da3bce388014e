/*
 * Does single-precision arithmetic in a fixed order: the factor products multiply a list of ten
 * factors, and the rounded ones hand their result to RoundTo3Decimals. Rounding to a set number of
 * decimals runs through RoundScaled, which works on the magnitude and puts the sign back, while
 * BiasedFloor makes the cut. SetBit builds the masks that TestBit and ClearBit use, and TestBit in
 * turn selects the factors of the flagged products. The functions share no state, so they can be
 * called in any order.
 */
#include "glrate/numerics.hpp"

#include <algorithm>
#include <cmath>

namespace zq::glrate {
namespace {

// From 2^23 on every single is a whole number.
constexpr float kWholeFrom = 8388608.0f;

// Zero of either sign gives 0. ChooseFactor relies on the exact -1 to recognise a negative table
// value.
float Sign(float x) {
  if (x > 0.0f) return 1.0f;
  if (x < 0.0f) return -1.0f;
  return 0.0f;
}

// INT(v + bias) for v >= 0, leaving a value that is already whole alone:
// v + bias would round up to the next single there.
float BiasedFloor(float v) {
  if (v >= kWholeFrom) return v;
  const float biased = v + kRoundingBias;
  return std::floor(biased);
}

// (SGN(x) x INT(ABS(x) x scale + bias)) / scale, one single step at a time.
float RoundScaled(float x, float scale) {
  const float sign = Sign(x);
  const float scaled = std::fabs(x) * scale;
  const float whole = BiasedFloor(scaled);
  const float signedWhole = sign * whole;
  return signedWhole / scale;
}

}  // namespace

float FactorProduct(const FactorList& f) {
  // Each step rounds to single, so regrouping or reordering the factors can change the last bits
  // and, near a half, the third decimal.
  float p = f[0] * f[1];
  const float reduced = f[3] - 1.0f;
  const float additive = reduced + f[2];
  p = p * additive;
  for (int k = 4; k <= 9; ++k) p = p * f[k];
  return RoundTo3Decimals(p);
}

float FlaggedFactorProductUnrounded(const FactorList& f, std::int16_t flags) {
  float p = 1.0f;
  if (TestBit(flags, 0)) p = f[0] * p;
  if (TestBit(flags, 1)) p = f[1] * p;
  // With both bits clear the sum is (1 - 1) + 1 = 1, so it can be multiplied in without a test.
  const float a = TestBit(flags, 2) ? f[2] : 1.0f;
  const float b = TestBit(flags, 3) ? f[3] : 1.0f;
  const float reduced = b - 1.0f;
  const float additive = reduced + a;
  p = additive * p;
  for (int k = 4; k <= 9; ++k) {
    if (TestBit(flags, k)) p = f[k] * p;
  }
  return p;
}

float SwitchedFactorProduct(const FactorList& f, std::int16_t withF2, std::int16_t withF3) {
  float p = f[0] * f[1];
  for (int k = 4; k <= 9; ++k) p = p * f[k];
  if (withF2 != 0) p = p * f[2];
  if (withF3 != 0) p = p * f[3];
  return p;
}

float SwitchedFactorProductEntry2(const FactorList& factors, std::int16_t withF2,
                                  std::int16_t withF3) {
  return SwitchedFactorProduct(factors, withF2, withF3);
}

float FlaggedFactorProduct(const FactorList& factors, std::int16_t flags) {
  return RoundTo3Decimals(FlaggedFactorProductUnrounded(factors, flags));
}

float FlaggedFactorProductEntry2(const FactorList& factors, std::int16_t flags) {
  return FlaggedFactorProduct(factors, flags);
}

float RoundToWhole(float x) { return RoundScaled(x, 1.0f); }

float RoundAbsToWhole(float x) { return BiasedFloor(std::fabs(x)); }

float RoundTo1Decimal(float x) { return RoundScaled(x, 10.0f); }

float RoundTo2Decimals(float x) { return RoundScaled(x, 100.0f); }

float RoundTo3Decimals(float x) { return RoundScaled(x, 1000.0f); }

float RoundToWholeAtLeast1(float x) {
  // Without this branch 0.3 would give floor(0.8001) = 0. Exactly 0.5 passes on and floor(1.0001)
  // still gives 1.
  if (std::fabs(x) < 0.5f) return 1.0f;
  return RoundAbsToWhole(x);
}

float RoundByMagnitude(float x) {
  const float magnitude = std::fabs(x);
  int n = 0;
  // The limits rise, so n counts those exceeded: 10.06 exceeds two and gets one decimal, 10.1. A
  // value equal to a limit keeps the finer rounding.
  if (magnitude > kThreeDecimalLimit) ++n;
  if (magnitude > kTwoDecimalLimit) ++n;
  if (magnitude > kOneDecimalLimit) ++n;
  switch (n) {
    case 0:
      return RoundTo3Decimals(x);
    case 1:
      return RoundTo2Decimals(x);
    case 2:
      return RoundTo1Decimal(x);
    default:
      return RoundToWhole(x);
  }
}

std::int16_t SetBit(std::int16_t word, int bit) {
  if (bit < 0 || bit > 15) return word;
  // Bit 15 is the sign bit: its mask is written apart so nothing overflows.
  const std::uint16_t mask =
      bit == 15 ? std::uint16_t{0x8000} : static_cast<std::uint16_t>(1u << bit);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(word) | mask);
}

bool TestBit(std::int16_t word, int bit) {
  if (bit < 0 || bit > 15) return false;
  return (static_cast<std::uint16_t>(word) & static_cast<std::uint16_t>(SetBit(0, bit))) != 0;
}

std::int16_t ClearBit(std::int16_t word, int bit) {
  // A bit number outside 0..15 gives mask 0, whose complement keeps the whole word.
  const auto mask = static_cast<std::uint16_t>(SetBit(0, bit));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(word) &
                                   static_cast<std::uint16_t>(~mask));
}

float ChooseFactor(float entered, float table, std::int16_t overrideSwitch) {
  const bool isEntry = entered < -kFactorTolerance;
  const bool notOverridden = overrideSwitch == 0;
  // The minus sign only marks an entry, so the magnitude is compared: -1.25 against 1.0 gives
  // 0.25, and the entry is returned still negative.
  const float difference = std::fabs(entered) - table;
  const bool differs = std::fabs(difference) > kFactorTolerance;
  // Any negative table value counts as missing, not just -1.
  const bool tableHasValue = Sign(table) > -1.0f;
  return isEntry && notOverridden && differs && tableHasValue ? entered : table;
}

std::string PadRight(int width, std::string_view text) {
  if (width <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  std::string result(text.substr(0, w));
  result.resize(w, ' ');
  return result;
}

std::string PadLeft(int width, std::string_view text) {
  if (width <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) return std::string(text.substr(text.size() - w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

bool IsBlankText(std::string_view text) {
  // A mix of blanks and zero bytes passes neither test.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; }) ||
         std::all_of(text.begin(), text.end(), [](char c) { return c == '\0'; });
}

bool AnyAmountSet(const ManualLineReals& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const std::array<float, 3>& row) {
    return row[0] != 0.0f || row[1] != 0.0f;
  });
}

}  // namespace zq::glrate
