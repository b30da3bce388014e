// Numbers as the runtime's PRINT and STR$ wrote them: a sign position (a
// blank for a number that is not negative), at most 7 significant digits for
// a single, no leading zero before the point, and E notation where the fixed
// form would need more than 7 digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zq::platform {

// STR$ of a 16-bit or long integer: " 12", "-3".
std::string IntegerText(long value);
// STR$ of a single: " 41620", "-1.5", " .25", " 1.234568E+07".
std::string SingleText(float value);
// PRINT of a number adds one blank after it.
inline std::string PrintedInteger(long value) { return IntegerText(value) + " "; }
inline std::string PrintedSingle(float value) { return SingleText(value) + " "; }
// STR$ of a single without the sign position of a number that is not
// negative, as answers and defaults show it: "1.25", "-.5".
std::string NumberText(float value);

// VAL: blanks, tabs and line feeds are skipped wherever they stand; then an
// optional sign, digits with an optional decimal point and exponent (E or
// D); reading stops at the first other character. No number reads as 0; a
// number beyond the single range as the largest single of its sign.
float BasicValue(std::string_view text);

// A number item as INPUT # and READ take it: blanks and tabs before it
// skipped, then the same form as VAL's without blanks inside. Nothing when
// the text starts with no number; `used` (when given) is how many
// characters the number took, so that a caller can insist on all of them.
// Hexadecimal, "INF" and "NAN" are no numbers. Beyond the range a number
// reads as the largest of its sign (infinity for a double), a tiny one as 0.
std::optional<double> ParseBasicNumber(std::string_view text, std::size_t* used = nullptr);
std::optional<float> ParseBasicSingle(std::string_view text, std::size_t* used = nullptr);

// A number assigned to a 16-bit (long) integer: nearest, a half to the even
// one. Nothing (Try...) or error 6 (Overflow) when it does not fit or is NaN.
std::optional<std::int16_t> TryRoundToInt16(double value);
std::optional<std::int32_t> TryRoundToInt32(double value);
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

}  // namespace zq::platform
