// The prompt escape language: any text from a prompt table shows through
// the error path, and the cursor stays on the 80 x 25 screen.
#include <string_view>

#include "common/console/prompt_text.hpp"
#include "fuzz/fuzz_support.hpp"

// Shows the input from its fourth byte on as one prompt, with the cursor's start and the margin
// taken from the first three bytes, then checks where the cursor ended.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  if (size < 3) return 0;
  static const common::EscapeClassTable classes = common::EscapeClassTable::Standard();
  static const common::PromptDictionary dictionary = [] {
    common::PromptDictionary words = common::PromptDictionary::Standard();
    for (int n = 27; n <= 52; ++n) words.SetWord(n, "word" + std::to_string(n));
    return words;
  }();
  static const common::ColourAttributes colours = common::ScreenStyle::Standard().colourAttributes;
  platform::Screen screen;
  // The remainder plus 1 stays on the screen: a byte of 255 gives row 6 or column 16.
  screen.Locate(1 + data[0] % 25, 1 + data[1] % 80);
  common::PromptOutput output;
  output.margin = 1 + data[2] % 80;
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  // The result is dropped on purpose: the cursor rule must also hold after a text that fails
  // halfway.
  fuzz::Reads([&] {
    common::ShowPromptText({screen, classes, dictionary, colours}, text, output);
  });
  if (screen.CursorRow() < 1 || screen.CursorRow() > 25 || screen.CursorColumn() < 1 ||
      screen.CursorColumn() > 80) {
    fuzz::Broken("the cursor left the screen");
  }
  return 0;
}
