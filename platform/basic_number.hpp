// Numbers as the runtime's PRINT and STR$ wrote them: a sign position (a
// blank for a number that is not negative), at most 7 significant digits for
// a single, no leading zero before the point, and E notation where the fixed
// form would need more than 7 digits.
#pragma once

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

}  // namespace zq::platform
