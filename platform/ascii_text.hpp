// Text helpers of the runtime that must not depend on the locale: DOS names
// and answers are upper-cased and classified as ASCII under every locale
// (the terminal backend sets LC_CTYPE from the environment, where toupper
// and isalpha may treat other bytes, or even "i", differently).
#pragma once

#include <string>
#include <string_view>

namespace zq::platform {

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// UCASE$: ASCII letters in capitals, every other byte as it stands.
std::string AsciiUpper(std::string_view text);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

// What the trims take away: blanks (RTRIM$, LTRIM$), blanks and the zero
// bytes of a field that was never written, blanks and tabs of a text line.
inline constexpr std::string_view kBlanks = " ";
inline constexpr std::string_view kBlanksAndZeros{" \0", 2};
inline constexpr std::string_view kBlanksAndTabs = " \t";

std::string TrimRight(std::string_view text, std::string_view what = kBlanks);
std::string TrimLeft(std::string_view text, std::string_view what = kBlanks);
// Both ends; `right` is taken from the end and `left` from the start.
std::string Trim(std::string_view text, std::string_view left = kBlanks,
                 std::string_view right = kBlanks);

}  // namespace zq::platform
