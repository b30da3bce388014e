/*
 * Writes prompt texts in an escape language to the screen. ShowPromptText prints plain stretches
 * as they stand and, at a backslash, looks up the class of the next character; the class decides
 * whether it sets a colour, inserts a dictionary word, moves the cursor or is shown itself. The
 * margin in the output state is the column that line movements return to. After the call, the
 * margin and the cursor tell the caller where to go on.
 */
#include "common/console/prompt_text.hpp"

#include <algorithm>

#include "common/console/screen_output.hpp"
#include "platform/dos_error.hpp"

namespace zq::common {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

// The order is that of the letters A to Z: "\S" reads word 83 - 64 = 19, "Select". Moving an entry
// changes the prompts that use its letter.
constexpr std::string_view kStandardWords[26] = {"Liability", "Description",
                                                 "Code",      "Deductible",
                                                 "Enter",     "Factor",
                                                 "Coverage",  "Percentage",
                                                 "Type of",   "Press",
                                                 "K",         "Limit",
                                                 "M",         "Number",
                                                 "Option",    "Please Standby",
                                                 "Delete",    "Rate",
                                                 "Select",    "Territory",
                                                 "$",         "$",
                                                 "$",         "$",
                                                 "$",         "$"};

// These become words 27 to 52, in the order a to z: "\p" reads word 112 - 70 = 42, "Producer". An
// entry that is just its own letter makes the escape show that letter.
constexpr std::string_view kProgramLowerWords[26] = {" file not present",
                                                     "b",
                                                     "(cov)",
                                                     "(disk)",
                                                     "e",
                                                     "(factor)",
                                                     "g",
                                                     "h",
                                                     "i",
                                                     "j",
                                                     "k",
                                                     "l",
                                                     "m",
                                                     "n",
                                                     "(on)",
                                                     "Producer",
                                                     "q",
                                                     "r",
                                                     "s",
                                                     "t",
                                                     "u",
                                                     "(view)",
                                                     "(sing)",
                                                     "(plur)",
                                                     "(max)",
                                                     "(# entries)"};

bool IsDigitOrBlank(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

// Two characters of "\@RRCC" as a number; a blank counts as nothing.
int TwoDigits(std::string_view s) {
  int value = 0;
  for (char c : s) {
    // " 5", "5 " and "05" all give 5, and two blanks give 0. Other characters must be ruled out
    // before the call.
    if (c != ' ') value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

EscapeClassTable EscapeClassTable::Standard() {
  EscapeClassTable table;
  // The literal fill has to come first, as the lines below overwrite parts of it. What they leave,
  // such as 6 to 9 or the backslash, shows itself.
  for (int c = 1; c <= 128; ++c) table.classes[c] = ESC_LITERAL;
  for (int c = '0'; c <= '5'; ++c) table.classes[c] = ESC_COLOUR;
  for (int c = 'A'; c <= 'Z'; ++c) table.classes[c] = ESC_WORD;
  for (int c = 'a'; c <= 'z'; ++c) table.classes[c] = ESC_VALUE;
  table.classes['^'] = ESC_LINE_UP;
  table.classes[' '] = ESC_NEW_LINE;
  table.classes['@'] = ESC_CURSOR;
  table.classes['.'] = ESC_STAY;
  return table;
}

std::int16_t EscapeClassTable::Class(int code) const {
  // A code outside the table counts as literal, so the character is shown and the prompt goes on.
  if (code < 0 || code >= kSize) return ESC_LITERAL;
  return classes[code];
}

PromptDictionary PromptDictionary::Standard() {
  PromptDictionary dictionary;
  for (int i = 0; i < 26; ++i) dictionary.words[i] = std::string(kStandardWords[i]);
  return dictionary;
}

PromptDictionary PromptDictionary::WithProgramWords() {
  PromptDictionary dictionary = Standard();
  for (int i = 0; i < 26; ++i) dictionary.words[26 + i] = std::string(kProgramLowerWords[i]);
  return dictionary;
}

const std::string& PromptDictionary::Word(int n) const {
  if (n < 1 || n > kSize) {
    throw DosError(dos_error::kSubscriptOutOfRange, "dictionary word " + std::to_string(n));
  }
  return words[n - 1];
}

void PromptDictionary::SetWord(int n, std::string word) {
  if (n < 1 || n > kSize) {
    throw DosError(dos_error::kSubscriptOutOfRange, "dictionary word " + std::to_string(n));
  }
  words[n - 1] = std::move(word);
}

std::int16_t Colour(const ColourAttributes& colours, int i) {
  if (i < 0 || i >= static_cast<int>(colours.size())) {
    throw DosError(dos_error::kSubscriptOutOfRange, "colour " + std::to_string(i));
  }
  return colours[i];
}

void ShowPromptText(const PromptContext& context, std::string_view text, PromptOutput& output) {
  // An empty text leaves the cursor alone; it does not even take the two rows down that end other
  // texts.
  if (text.empty()) return;
  platform::Screen& screen = context.screen;
  std::size_t pos = 0;
  for (std::size_t slash = text.find('\\'); slash != std::string_view::npos;
       slash = text.find('\\', pos)) {
    PutText(screen, text.substr(pos, slash - pos));
    if (slash + 1 == text.size()) {
      // A text that ends in a backslash shows it as it stands.
      pos = slash;
      break;
    }
    const char c = text[slash + 1];
    const int code = static_cast<unsigned char>(c);
    // Steps over the escape character too, so of two backslashes one is shown and the second does
    // not start a new escape.
    pos = slash + 2;
    switch (context.escapeClasses.Class(code)) {
      case ESC_COLOUR:
        SetForeground(screen, Colour(context.colours, code - 48));
        break;
      case ESC_WORD:
        PutText(screen, context.dictionary.Word(code - 64));
        break;
      case ESC_VALUE:
        PutText(screen, context.dictionary.Word(code - 70));
        break;
      case ESC_LINE_UP:
        MoveCursor(screen, screen.CursorRow() - 1, output.margin);
        break;
      case ESC_NEW_LINE:
        MoveCursor(screen, screen.CursorRow() + 1, output.margin);
        break;
      case ESC_LITERAL:
        PutText(screen, text.substr(slash + 1, 1));
        break;
      case ESC_CURSOR: {
        const std::string_view place = text.substr(pos, 4);
        // substr stops at the end of the text, so a place with fewer than four characters left
        // fails here.
        bool valid = place.size() == 4;
        for (char p : place) valid = valid && IsDigitOrBlank(p);
        if (!valid) {
          // Not a position: the escape is shown as plain text.
          PutText(screen, text.substr(slash, 2));
          // pos still stands right behind the "@", so for "\@12x4" the "12x4" is printed
          // afterwards as plain text.
          break;
        }
        // "\@1005" is row 10, column 5. The column also becomes the margin for later line
        // movements; a blank or zero column becomes 1.
        output.margin = std::clamp(TwoDigits(place.substr(2, 2)), 1, platform::kScreenColumns);
        MoveCursor(screen, TwoDigits(place.substr(0, 2)), output.margin);
        pos += 4;
        break;
      }
      case ESC_STAY:
        // Takes effect after the whole text is shown, wherever the escape stands in it. The flag
        // is not cleared in this function, so the same output state carries it into a later call.
        output.stay = true;
        break;
      default:
        break;
    }
  }
  PutText(screen, text.substr(pos));
  // With stay, the margin becomes the column behind the text, so that output can go on in the same
  // row. Otherwise the cursor goes from, say, row 3 to row 5, which leaves one row between.
  if (output.stay) {
    output.margin = screen.CursorColumn();
  } else {
    MoveCursor(screen, screen.CursorRow() + 2, output.margin);
  }
}

}  // namespace zq::common
