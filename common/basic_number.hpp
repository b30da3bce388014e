// Numbers as the runtime read and wrote them in answers and defaults.
#pragma once

#include <string>
#include <string_view>

namespace zq::common {

// VAL: blanks, tabs and line feeds are skipped wherever they stand; then an
// optional sign, digits with an optional decimal point and exponent (E or
// D); reading stops at the first other character. No number reads as 0; a
// number beyond the single range as the largest single of its sign.
float BasicValue(std::string_view text);

// STR$ of a single without the leading blank of a positive number: up to
// seven significant digits, no leading zero before the decimal point, the
// exponent form for very large and very small magnitudes.
std::string BasicNumberText(float value);

}  // namespace zq::common
