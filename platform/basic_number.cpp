#include "platform/basic_number.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/dos_error.hpp"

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

namespace {

// The number a text starts with, in the form from_chars reads: digits with
// at most one point, then an exponent (E or D) with an optional sign. With
// `blanksAnywhere` (VAL) blanks, tabs and line feeds are skipped wherever
// they stand; otherwise (an item read from a file) only before the number.
// `used` is how far the text was read: an exponent letter or sign without
// digits behind it is not part of the number.
struct NumberScan {
  std::string clean;
  bool negative = false;
  std::size_t used = 0;
};

NumberScan ScanNumber(std::string_view text, bool blanksAnywhere) {
  NumberScan scan;
  std::string& clean = scan.clean;
  bool started = false;
  bool seenPoint = false;
  bool seenExponent = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (blanksAnywhere || !started) continue;
      break;
    }
    if (!started && (c == '+' || c == '-')) {
      scan.negative = c == '-';
      started = true;
      continue;
    }
    started = true;
    if (c >= '0' && c <= '9') {
      clean += c;
      scan.used = i + 1;
    } else if (c == '.' && !seenPoint && !seenExponent) {
      clean += c;
      seenPoint = true;
      scan.used = i + 1;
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
  return scan;
}

// The scanned number in T; nothing when there is none. Beyond T's range a
// large number reads as `huge` of its sign and a small one as 0.
template <typename T>
std::optional<T> ConvertScan(const NumberScan& scan, T huge) {
  T value = 0;
  const auto [end, error] = std::from_chars(
      scan.clean.data(), scan.clean.data() + scan.clean.size(), value, std::chars_format::general);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    value = scan.clean.find("e-") != std::string::npos ? T{0} : huge;
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return scan.negative ? -value : value;
}

template <typename T>
std::optional<T> ParseItem(std::string_view text, std::size_t* used, T huge) {
  const NumberScan scan = ScanNumber(text, false);
  std::optional<T> value = ConvertScan<T>(scan, huge);
  if (used != nullptr) *used = value ? scan.used : 0;
  return value;
}

}  // namespace

float BasicValue(std::string_view text) {
  return ConvertScan<float>(ScanNumber(text, true), FLT_MAX).value_or(0.0f);
}

std::optional<double> ParseBasicNumber(std::string_view text, std::size_t* used) {
  return ParseItem<double>(text, used, HUGE_VAL);
}

std::optional<float> ParseBasicSingle(std::string_view text, std::size_t* used) {
  return ParseItem<float>(text, used, FLT_MAX);
}

std::optional<std::int16_t> TryRoundToInt16(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

std::optional<std::int32_t> TryRoundToInt32(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::int16_t RoundToInt16(double value) {
  const std::optional<std::int16_t> n = TryRoundToInt16(value);
  if (!n) throw DosError(dos_error::kOverflow, "Overflow");
  return *n;
}

std::int32_t RoundToInt32(double value) {
  const std::optional<std::int32_t> n = TryRoundToInt32(value);
  if (!n) throw DosError(dos_error::kOverflow, "Overflow");
  return *n;
}

std::string NumberText(float value) {
  std::string text = SingleText(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace zq::platform
