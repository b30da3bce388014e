/*
 * Draws the box by writing its cells straight to the screen and the title through the cursor, then
 * leaves cursor and colour ready for the caller's output. Each colour is set before the part that
 * uses it, so the order of the steps matters.
 */
#include "common/console/screen_header.hpp"

#include <cmath>
#include <string>

#include "common/console/prompt_text.hpp"
#include "common/console/screen_output.hpp"

namespace zq::common {
namespace {

// nearbyint rounds halves to even in the default rounding mode: 21 characters centred on 34 give
// 23.5, so 24.
int HalfEvenColumn(float centre, int length) {
  return static_cast<int>(std::nearbyint(centre - static_cast<float>(length) / 2.0f));
}

}  // namespace

void ShowScreenHeader(platform::Screen& screen, const FrameCharacters& frameCharacters,
                      std::string_view title, int& titleLength, int row,
                      const ColourAttributes& colours) {
  // The uncut length is reported: a title of 70 gives 70 although 66 characters are drawn.
  titleLength = static_cast<int>(title.size());
  const std::string_view shown = title.substr(0, kLongestHeaderTitle);
  const int length = static_cast<int>(shown.size());

  SetForeground(screen, Colour(colours, 2));
  screen.Clear();
  const int left = HalfEvenColumn(34.0f, length);
  const std::uint8_t attribute = screen.Attribute();
  const auto line = [&](int r, std::uint8_t first, std::uint8_t fill, std::uint8_t last) {
    screen.Put(r, left, first, attribute);
    for (int i = 1; i <= length + 10; ++i) screen.Put(r, left + i, fill, attribute);
    screen.Put(r, left + length + 11, last, attribute);
  };
  line(1, frameCharacters[2], frameCharacters[0], frameCharacters[3]);
  line(2, frameCharacters[1], ' ', frameCharacters[1]);
  line(3, frameCharacters[4], frameCharacters[0], frameCharacters[5]);

  SetForeground(screen, Colour(colours, 3));
  MoveCursor(screen, 2, HalfEvenColumn(40.0f, length));
  PutText(screen, shown);
  SetForeground(screen, Colour(colours, 0));
  MoveCursor(screen, row, 1);
}

}  // namespace zq::common
