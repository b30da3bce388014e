// The screen header: every screen of the interactive programs starts with a
// cleared screen and a three-line box in the top rows around the title.
#pragma once

#include <string_view>

#include "common/console/screen_style.hpp"
#include "platform/screen.hpp"

namespace zq::common {

// The longest title the box holds inside the 80 columns; a longer one is
// shown cut to this length.
inline constexpr int kLongestHeaderTitle = 66;

// Clears the screen in C(2), draws the box in F(0) to F(5) from column
// 34 - L/2 over L + 12 columns with the title in C(3) at 40 - L/2 (both
// rounded half to even), sets titleLength := the title's length and leaves
// the cursor at column 1 of `row` in C(0).
void ShowScreenHeader(platform::Screen& screen, const FrameCharacters& frameCharacters,
                      std::string_view title, int& titleLength, int row,
                      const ColourAttributes& colours);

}  // namespace zq::common
