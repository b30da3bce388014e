/*
 * Checks the text that integers and singles get when printed, first against literal strings and
 * then against a second formatter built here on snprintf. PrintReference turns the C library's
 * seven-digit rounding into the expected text, and the last test compares SingleText with it over
 * chosen edges, random bit patterns, whole numbers and hundredths. The literal cases do not go
 * through PrintReference, so they hold SingleText to known text on their own.
 */
#include "platform/basic_number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace zq::platform {
namespace {

TEST(BasicNumberTest, IntegersHaveASignPosition) {
  EXPECT_EQ(IntegerText(0), " 0");
  EXPECT_EQ(IntegerText(205), " 205");
  EXPECT_EQ(IntegerText(-32768), "-32768");
  EXPECT_EQ(PrintedInteger(53), " 53 ");
}

TEST(BasicNumberTest, SinglesAsPrintShowsThem) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, " 0"},
      {41620.0f, " 41620"},
      {-1.5f, "-1.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {2.35f, " 2.35"},
      {100.1f, " 100.1"},
      {1.0f / 3.0f, " .3333333"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {0.001f, " .001"},
      {0.0000001f, " .0000001"},
      {1.5e-8f, " 1.5E-08"},
      {0.000012345f, " 1.2345E-05"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(SingleText(value), text) << value;
  EXPECT_EQ(PrintedSingle(41620.0f), " 41620 ");
}

// The text built from the C library's rounding to 7 significant digits,
// step by step as the runtime's manual describes PRINT.
std::string PrintReference(float value) {
  const std::string sign = std::signbit(value) ? "-" : " ";
  // signbit is also true for negative zero, so zero returns before the sign is used: -0.0f gives "
  // 0", not "-0".
  if (value == 0.0f) return " 0";
  char buffer[32];
  // One digit before the point and six after it. A carry has already moved the exponent:
  // 0.99999997f comes out as 1.000000e+00.
  std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(static_cast<double>(value)));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  // Plain notation has exponent + 1 digits before the point. 41620 leaves "4162" with exponent 4,
  // so one zero is put back; 2.35 leaves "235" with exponent 0 and splits after the 2.
  if (exponent >= 0 && exponent < 7) {
    std::string text = digits.substr(0, static_cast<std::size_t>(std::min(count, exponent + 1)));
    if (count <= exponent) text.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    if (count > exponent + 1) text += "." + digits.substr(static_cast<std::size_t>(exponent + 1));
    return sign + text;
  }
  // The zeros after the point count towards the seven places: .0000001 needs 6 + 1 and fits,
  // 1.5E-08 would need 7 + 2 and does not.
  if (exponent < 0 && -exponent - 1 + count <= 7) {
    return sign + "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  std::string mantissa = digits.substr(0, 1);
  if (count > 1) mantissa += "." + digits.substr(1);
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return sign + mantissa + exponentText;
}

TEST(BasicNumberTest, SinglesRoundAtEveryMagnitudeAsTheLibraryRounds) {
  // Values next to the rounding and notation boundaries, then singles of
  // every exponent with random mantissas.
  const float edges[] = {9999999.0f,    10000000.0f, 9999999.5f,     0.99999997f,   0.099999994f,
                         1.0000001f,    999999.94f,  1e-7f,          9.9999994e-8f, 1e38f,
                         3.4028235e38f, 1.4e-45f,    1.1754944e-38f, 123456.79f,    -8388609.0f,
                         16777217.0f,   0.5f,        -0.0f,          41620.5f,      1e-10f};
  for (const float value : edges) EXPECT_EQ(SingleText(value), PrintReference(value)) << value;
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t bits = random() & 0xFFFFFFFFu;
    const float value = std::bit_cast<float>(bits);
    // The printf text of these has no 'e', so the loop in PrintReference would run past its end.
    if (std::isnan(value) || std::isinf(value)) continue;
    ASSERT_EQ(SingleText(value), PrintReference(value)) << std::hexfloat << value;
  }
  // Whole numbers and hundredths around the 7-digit limit, as codes and
  // amounts hold them.
  for (int i = 0; i < 20000; ++i) {
    const auto whole = static_cast<float>(random() % 30000000);
    ASSERT_EQ(SingleText(whole), PrintReference(whole)) << whole;
    ASSERT_EQ(SingleText(-whole / 100.0f), PrintReference(-whole / 100.0f)) << whole;
  }
}

}  // namespace
}  // namespace zq::platform
