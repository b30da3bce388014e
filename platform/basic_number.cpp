#include "platform/basic_number.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace zq::platform {
namespace {

constexpr int kSingleDigits = 7;

}  // namespace

std::string IntegerText(long value) { return (value >= 0 ? " " : "") + std::to_string(value); }

std::string SingleText(float value) {
  if (std::isnan(value)) return " NaN";
  const char sign = std::signbit(value) ? '-' : ' ';
  if (std::isinf(value)) return std::string(1, sign) + "INF";
  if (value == 0.0f) return " 0";
  const double magnitude = std::fabs(static_cast<double>(value));
  char text[32];
  text[0] = sign;
  // A whole number of up to 7 digits (class codes, counts) prints as its
  // digits; the general form below would give the same.
  if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
    const auto end = std::to_chars(text + 1, text + sizeof text, static_cast<long>(magnitude)).ptr;
    return std::string(text, end);
  }
  // The single rounded to 7 significant digits: d.ddddddE+x (correctly
  // rounded, as the C library's %.6e).
  char buffer[32];
  const char* const scientific = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                               std::chars_format::scientific, kSingleDigits - 1)
                                     .ptr;
  char digits[kSingleDigits];
  int count = 0;
  const char* p = buffer;
  for (; p != scientific && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), scientific, exponent);
  while (count > 1 && digits[count - 1] == '0') --count;

  char* out = text + 1;
  const auto put = [&out](const char* from, int n) {
    for (int i = 0; i < n; ++i) *out++ = from[i];
  };
  if (exponent >= 0 && exponent < kSingleDigits) {
    put(digits, std::min(count, exponent + 1));
    for (int i = count; i <= exponent; ++i) *out++ = '0';
    if (count > exponent + 1) {
      *out++ = '.';
      put(digits + exponent + 1, count - exponent - 1);
    }
    return std::string(text, out);
  }
  if (exponent < 0 && -exponent - 1 + count <= kSingleDigits) {
    *out++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
    put(digits, count);
    return std::string(text, out);
  }
  *out++ = digits[0];
  if (count > 1) {
    *out++ = '.';
    put(digits + 1, count - 1);
  }
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  const int power = std::abs(exponent);
  if (power < 10) *out++ = '0';
  out = std::to_chars(out, text + sizeof text, power).ptr;
  return std::string(text, out);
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
