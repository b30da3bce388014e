/*
 * Turns typed text into a single and a single back into text, with no state between the two.
 * Reading gathers the accepted characters into a plain form that std::from_chars takes, and keeps
 * the sign apart to put it on last. Writing lets snprintf choose the plain or the exponent form
 * and then cuts characters from the result.
 */
#include "common/basic_number.hpp"

#include <cfloat>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace zq::common {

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
      // from_chars knows no D exponent, so D becomes e too. A leading E ends the reading because
      // clean is still empty, and a point after the exponent ends it as well: 1E2.5 reads as 100.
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

std::string BasicNumberText(float value) {
  char buffer[32];
  // The exponent form starts at 1E7 and below 1E-4: 1234567 stays as it is, 12345678 gives
  // 1.234568E+07.
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
  std::string text = buffer;
  if (text.find('E') == std::string::npos && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  // The sign stays in front: -0.25 becomes -.25.
  if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  return text;
}

}  // namespace zq::common
