// The small numeric helpers every step of the re-rating pass calls: factor
// products, the rounding rules of the premium arithmetic, bit flags in
// 16-bit words, the choice between an entered and a table factor, text
// padding and blank tests, status predicates and the loss-cost option.
//
// Reals are IEEE single precision and every intermediate result is rounded
// to single precision after each operation, in the order written.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/power_of_two.hpp"

namespace zq::glrate {

using formats::BitNumber;
using formats::PowerOfTwo;

// Truth values of the shared data are 16-bit integers.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;
inline constexpr std::int16_t Truth(bool value) { return value ? kTrue : kFalse; }

// The bias of the rounding helpers: the single just above the one nearest
// to 0.5001 (bit pattern 3F00068F), so that a scaled value up to 0.0001
// below the half still rounds up.
inline constexpr float kRoundingBias = std::bit_cast<float>(std::uint32_t{0x3F00068F});
// RoundByMagnitude's thresholds: the singles nearest to 0.249, 9.99, 99.99.
inline constexpr float kThreeDecimalLimit = 0.249f;
inline constexpr float kTwoDecimalLimit = 9.99f;
inline constexpr float kOneDecimalLimit = 99.99f;
// ChooseFactor's tolerance: the single nearest to 0.00001 (3727C5AC).
inline constexpr float kFactorTolerance = 0.00001f;

// Ten rating factors f0..f9 of a coverage line.
using FactorList = std::array<float, 10>;

// f0 x f1 x ((f3 - 1) + f2) x f4 x ... x f9, rounded to 3 decimals.
float FactorProduct(const FactorList& factors);
// The product over the factors whose bit (0..9) is set in the flag word; a
// clear bit counts its factor as 1. Rounded to 3 decimals.
float FlaggedFactorProduct(const FactorList& factors, std::int16_t flags);
// The second entry point of the same product.
float FlaggedFactorProductEntry2(const FactorList& factors, std::int16_t flags);
// The same product without the final rounding (the New Jersey build's form).
float FlaggedFactorProductUnrounded(const FactorList& factors, std::int16_t flags);
// The older rule of the flagged product (GLRB1-C): f0 x f1 x f4 x ... x f9,
// then x f2 when `withF2` is not 0 and x f3 when `withF3` is not 0, not
// rounded. Modifiers 2 and 3 multiply, where the newer rule adds them
// ((f3 - 1) + f2). The second entry point gives the same product.
float SwitchedFactorProduct(const FactorList& factors, std::int16_t withF2, std::int16_t withF3);
float SwitchedFactorProductEntry2(const FactorList& factors, std::int16_t withF2,
                                  std::int16_t withF3);

// SGN(x) x INT(ABS(x) x 10^d + bias) / 10^d for d = 0..3. A scaled value
// that is already whole at single precision (2^23 and above) is kept as it
// is: adding the bias there would round it up to the next whole number.
float RoundToWhole(float x);
float RoundAbsToWhole(float x);  // the sign is dropped
float RoundTo1Decimal(float x);
float RoundTo2Decimals(float x);
float RoundTo3Decimals(float x);
// 1 when ABS(x) < 0.5, else RoundAbsToWhole(x).
float RoundToWholeAtLeast1(float x);
// 3, 2, 1 or 0 decimals as ABS(x) exceeds none, one, two or all of 0.249,
// 9.99 and 99.99.
float RoundByMagnitude(float x);

// Bit flags of a 16-bit word; a bit number outside 0..15 leaves the word
// unchanged and tests false.
std::int16_t SetBit(std::int16_t word, int bit);
bool TestBit(std::int16_t word, int bit);
std::int16_t ClearBit(std::int16_t word, int bit);

// The entered factor (held negative when it was entered on the quote) when
// it is an entry, the override switch is 0, it differs from the table factor
// by more than the tolerance and the table has a value (-1 marks none);
// otherwise the table factor.
float ChooseFactor(float entered, float table, std::int16_t overrideSwitch);

// The first width characters of text, padded with blanks.
std::string PadRight(int width, std::string_view text);
// The last width characters of width blanks followed by text.
std::string PadLeft(int width, std::string_view text);
// Only zero bytes or only blanks (the empty text is blank).
bool IsBlankText(std::string_view text);

// Rows of three manual-line reals (the manually rated coverages).
using ManualLineReals = std::array<std::array<float, 3>, 10>;
// Whether real 0 or real 1 of any row is not 0.
bool AnyAmountSet(const ManualLineReals& rows);

// Predicates on status numbers.
inline constexpr bool IsCode1To5(std::int16_t c) { return c > 0 && c < 6; }
inline constexpr bool IsCode1To6(std::int16_t c) { return c > 0 && c < 7; }
inline constexpr bool IsCode2To6Not4(std::int16_t c) { return c >= 2 && c <= 6 && c != 4; }
inline constexpr bool IsCode0(std::int16_t c) { return c == 0; }
inline constexpr bool IsCode1(std::int16_t c) { return c == 1; }
inline constexpr bool IsCode2(std::int16_t c) { return c == 2; }
inline constexpr bool IsCode3(std::int16_t c) { return c == 3; }
inline constexpr bool IsCode4(std::int16_t c) { return c == 4; }
inline constexpr bool IsCode5(std::int16_t c) { return c == 5; }
inline constexpr bool IsCode6(std::int16_t c) { return c == 6; }
inline constexpr bool IsCode7(std::int16_t c) { return c == 7; }
inline constexpr bool IsCode3Alt(std::int16_t c) { return c == 3; }
inline constexpr bool IsCode4Alt(std::int16_t c) { return c == 4; }
inline constexpr bool IsCode5Alt(std::int16_t c) { return c == 5; }
inline constexpr bool IsZeroValue(std::int16_t c) { return c == 0; }
inline constexpr bool IsTwoValue(std::int16_t c) { return c == 2; }
inline constexpr bool IsOneValue(std::int16_t c) { return c == 1; }

// The multiplier option from the loss-cost flag: 2 without multipliers.
inline constexpr std::int16_t MultiplierOptionFromFlag(std::int16_t lossCostFlag) {
  return lossCostFlag == 0 ? 2 : 1;
}

}  // namespace zq::glrate
