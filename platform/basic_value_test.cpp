/*
 * Pins down how text becomes a number and how a real becomes an integer. The widest table runs
 * each text through BasicValue, ParseBasicNumber, ParseBasicSingle and TextItemReader, so that one
 * row shows what they share and where they part: BasicValue passes over blanks inside a number,
 * while an item ends at them. The later tests cover rounding to 16 and 32 bits and the number text
 * without a leading blank.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>

#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

TEST(BasicValueTest, ValueReading) {
  // Reading stops at the first character that cannot continue the number, so "1.2.3" is 1.2 and
  // "abc" is 0. D works as E does ("2D-1" is 0.2), and an exponent without digits is dropped ("3E"
  // is 3). Too large a value becomes the largest single.
  const struct {
    const char* text;
    float value;
  } kCases[] = {
      {"", 0.0f},      {"abc", 0.0f}, {"  12", 12.0f},         {"1 250", 1250.0f}, {"1.5x3", 1.5f},
      {"-.5", -0.5f},  {"+7", 7.0f},  {"2E3", 2000.0f},        {"2D-1", 0.2f},     {"3E", 3.0f},
      {"1.2.3", 1.2f}, {"\r", 0.0f},  {"1e99", 3.4028235e38f},
  };
  for (const auto& c : kCases) EXPECT_FLOAT_EQ(BasicValue(c.text), c.value) << c.text;
}

// VAL and the item readers (INPUT #, READ) read numbers in one form: the
// C library's forms (hexadecimal, INF, NAN, a D exponent it does not know)
// give the runtime's answer everywhere, never the C library's.
TEST(BasicValueTest, OneNumberFormEverywhere) {
  const struct {
    const char* text;
    float val;                   // VAL
    std::optional<double> item;  // the number an item starts with
    // Leading blanks are counted, so "  3" takes 3. An exponent without digits is left behind, so
    // "2E+" takes 1.
    std::size_t used;            // how much of the item it takes
  } kCases[] = {
      {" 1 2", 12.0f, 1.0, 2},
      {"0x10", 0.0f, 0.0, 1},
      {"0x3", 0.0f, 0.0, 1},
      {"1D2", 100.0f, 100.0, 3},
      {"1d-1", 0.1f, 0.1, 4},
      {"INF", 0.0f, std::nullopt, 0},
      {"-inf", 0.0f, std::nullopt, 0},
      {"nan", 0.0f, std::nullopt, 0},
      {"NAN(1)", 0.0f, std::nullopt, 0},
      {"  3", 3.0f, 3.0, 3},
      {"X", 0.0f, std::nullopt, 0},
      {"", 0.0f, std::nullopt, 0},
      {"4.5A", 4.5f, 4.5, 3},
      {"-.5", -0.5f, -0.5, 3},
      {"5.", 5.0f, 5.0, 2},
      {"3E", 3.0f, 3.0, 1},
      {"2E+", 2.0f, 2.0, 1},
      {"- 5", -5.0f, std::nullopt, 0},
      {"1e99", 3.4028235e38f, 1e99, 4},
  };
  for (const auto& c : kCases) {
    EXPECT_FLOAT_EQ(BasicValue(c.text), c.val) << c.text;
    // No row expects 99, so the parser has to set the count itself, to 0 when there is no number.
    std::size_t used = 99;
    const std::optional<double> item = ParseBasicNumber(c.text, &used);
    // This must stop the test on a mismatch, because the code below reads c.item whenever item has
    // a value.
    ASSERT_EQ(item.has_value(), c.item.has_value()) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
    if (item) {
      EXPECT_DOUBLE_EQ(*item, *c.item) << c.text;
      // 1e99 fits a double but not a single, so the expected single is FLT_MAX with the sign of
      // the value. Choosing it here also avoids casting a double that float cannot hold, which is
      // undefined.
      const float single = std::fabs(*c.item) > FLT_MAX
                               ? std::copysign(FLT_MAX, static_cast<float>(*c.item > 0 ? 1 : -1))
                               : static_cast<float>(*c.item);
      EXPECT_FLOAT_EQ(*ParseBasicSingle(c.text), single) << c.text;
    }
    // The item reader has no way to say "no number" here: such an item reads as 0.
    TextItemReader reader({c.text});
    EXPECT_DOUBLE_EQ(reader.ReadNumber(), c.item.value_or(0.0)) << c.text;
  }
  // Only the single is held to its largest value. As a double, too large a number becomes infinity
  // and too small a one becomes 0.
  EXPECT_EQ(ParseBasicNumber("1e999"), HUGE_VAL);
  EXPECT_FLOAT_EQ(*ParseBasicSingle("-1e99"), -3.4028235e38f);
  EXPECT_EQ(ParseBasicNumber("1e-999"), 0.0);
}

// Assignment to an integer: nearest, a half to the even one; NaN and
// values that do not fit are error 6, never a cast out of range.
TEST(BasicValueTest, RealsToIntegers) {
  // The range is judged after rounding. 32767.5 goes to the even 32768 and no longer fits 16 bits,
  // while -32768.5 goes to the even -32768 and still does.
  const struct {
    double value;
    std::optional<std::int16_t> int16;
    std::optional<std::int32_t> int32;
  } kCases[] = {
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {0.49999, 0, 0},
      {32767.4, 32767, 32767},
      {32767.5, std::nullopt, 32768},
      {-32768.5, -32768, -32768},
      {-32768.6, std::nullopt, -32769},
      {2147483647.4, std::nullopt, 2147483647},
      {2147483647.5, std::nullopt, std::nullopt},
      {-2147483648.0, std::nullopt, -2147483647 - 1},
      {std::nan(""), std::nullopt, std::nullopt},
      {HUGE_VAL, std::nullopt, std::nullopt},
      {-HUGE_VAL, std::nullopt, std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TryRoundToInt16(c.value), c.int16) << c.value;
    EXPECT_EQ(TryRoundToInt32(c.value), c.int32) << c.value;
    // The throwing form has to agree with the Try form: the same integer where there is one, the
    // overflow error where there is none.
    if (c.int16) {
      EXPECT_EQ(RoundToInt16(c.value), *c.int16);
    } else {
      EXPECT_EQ(CodeOf([&] { RoundToInt16(c.value); }), dos_error::kOverflow) << c.value;
    }
    if (c.int32) {
      EXPECT_EQ(RoundToInt32(c.value), *c.int32);
    } else {
      EXPECT_EQ(CodeOf([&] { RoundToInt32(c.value); }), dos_error::kOverflow) << c.value;
    }
  }
}

TEST(BasicValueTest, NumberTextHasNoSignPosition) {
  const struct {
    float value;
    const char* text;
  } kCases[] = {
      {1.25f, "1.25"},
      {1250.0f, "1250"},
      {0.5f, ".5"},
      {-0.5f, "-.5"},
      {2.0f, "2"},
      {1.0f / 3.0f, ".3333333"},
      {12345678.0f, "1.234568E+07"},
  };
  for (const auto& c : kCases) EXPECT_EQ(NumberText(c.value), c.text);
}

}  // namespace
}  // namespace zq::platform
