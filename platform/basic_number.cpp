#include "platform/basic_number.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace zq::platform {
namespace {

constexpr int kSingleDigits = 7;

}  // namespace

std::string IntegerText(long value) { return (value >= 0 ? " " : "") + std::to_string(value); }

std::string SingleText(float value) {
  if (std::isnan(value)) return " NaN";
  const std::string sign = std::signbit(value) ? "-" : " ";
  if (std::isinf(value)) return sign + "INF";
  if (value == 0.0f) return " 0";
  // The single rounded to 7 significant digits: d.ddddddE+x.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSingleDigits - 1,
                std::fabs(static_cast<double>(value)));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  if (exponent >= 0 && exponent < kSingleDigits) {
    std::string text = digits.substr(0, static_cast<std::size_t>(std::min(count, exponent + 1)));
    if (count <= exponent) text.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    if (count > exponent + 1) text += "." + digits.substr(static_cast<std::size_t>(exponent + 1));
    return sign + text;
  }
  if (exponent < 0 && -exponent - 1 + count <= kSingleDigits) {
    return sign + "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  std::string mantissa = digits.substr(0, 1);
  if (count > 1) mantissa += "." + digits.substr(1);
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return sign + mantissa + exponentText;
}

float BasicValue(std::string_view text) {
  std::string clean;
  bool negative = false;
  bool started = false;
  bool seenPoint = false;
  bool seenExponent = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (!started && (c == '+' || c == '-')) {
      negative = c == '-';
      started = true;
      continue;
    }
    started = true;
    if (c >= '0' && c <= '9') {
      clean += c;
    } else if (c == '.' && !seenPoint && !seenExponent) {
      clean += c;
      seenPoint = true;
    } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && !seenExponent && !clean.empty()) {
      clean += 'e';
      seenExponent = true;
    } else if ((c == '+' || c == '-') && !clean.empty() && clean.back() == 'e') {
      clean += c;
    } else {
      break;
    }
  }
  // An exponent without digits reads as none.
  while (!clean.empty() && (clean.back() == 'e' || clean.back() == '+' || clean.back() == '-')) {
    clean.pop_back();
  }
  float value = 0.0f;
  const auto [end, error] =
      std::from_chars(clean.data(), clean.data() + clean.size(), value, std::chars_format::general);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too small reads as 0, too large as the largest single.
    value = clean.find("e-") != std::string::npos ? 0.0f : FLT_MAX;
  } else if (error != std::errc()) {
    value = 0.0f;
  }
  return negative ? -value : value;
}

std::string NumberText(float value) {
  std::string text = SingleText(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace zq::platform
