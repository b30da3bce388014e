// The prompt escape language: texts of the screen driver interleave plain
// characters with two-character escapes that start with a backslash and
// select a colour, insert a dictionary word, move the cursor, set the margin
// or keep the cursor on the line. What each escape character means comes
// from the program's escape class table; the words from its dictionary.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console/screen_style.hpp"
#include "platform/screen.hpp"

namespace zq::common {

// Escape classes: the meaning of backslash + c.
inline constexpr std::int16_t ESC_NONE = 0;      // nothing happens
inline constexpr std::int16_t ESC_COLOUR = 1;    // colour C(c - 48)
inline constexpr std::int16_t ESC_WORD = 2;      // dictionary word c - 64
inline constexpr std::int16_t ESC_VALUE = 3;     // dictionary word c - 70
inline constexpr std::int16_t ESC_LINE_UP = 4;   // one row up, to the margin
inline constexpr std::int16_t ESC_NEW_LINE = 5;  // one row down, to the margin
inline constexpr std::int16_t ESC_LITERAL = 6;   // c itself
inline constexpr std::int16_t ESC_CURSOR = 7;    // RRCC: cursor and margin
inline constexpr std::int16_t ESC_STAY = 8;      // keep the cursor on the line

// Class(0) to Class(128), indexed by the character code after a backslash.
struct EscapeClassTable {
  static constexpr int kSize = 129;
  std::array<std::int16_t, kSize> classes{};

  // What every program fills at start-up: literal for 1 to 128, colours
  // "0" to "5", words "A" to "Z" and "a" to "z", "^" up, blank down, "@"
  // cursor, "." stay; code 0 none.
  static EscapeClassTable Standard();
  // The class of a character code; codes beyond the table print themselves.
  std::int16_t Class(int code) const;
};

// Dict(1) to Dict(52): "\A" to "\Z" print 1 to 26, "\a" to "\z" 27 to 52.
struct PromptDictionary {
  static constexpr int kSize = 52;
  std::array<std::string, kSize> words{};

  // Words 1 to 26 as every program has them; 27 to 52 empty, for the
  // program to load.
  static PromptDictionary Standard();
  // Words 1 to 52 as the revision loader and the multiplier program both
  // load them from their program data; a program sets some at run time.
  static PromptDictionary WithProgramWords();
  // Word n (1 to 52); DosError 9 outside.
  const std::string& Word(int n) const;
  void SetWord(int n, std::string word);
};

// What a text is shown with, and the output state of one driver call: the
// margin column M and the stay mark S.
struct PromptContext {
  platform::Screen& screen;
  const EscapeClassTable& escapeClasses;
  const PromptDictionary& dictionary;
  const ColourAttributes& colours;
};

struct PromptOutput {
  int margin = 1;
  bool stay = false;
};

// C(i) for i 0 to 5; DosError 9 outside.
std::int16_t Colour(const ColourAttributes& colours, int i);

// Prints the text at the cursor with the current margin and stay mark. An
// empty text prints nothing and leaves the cursor. A text without the stay
// mark ends two rows down at the margin; with it, the margin becomes the
// column where the text ended.
void ShowPromptText(const PromptContext& context, std::string_view text, PromptOutput& output);

}  // namespace zq::common
