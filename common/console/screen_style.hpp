// The colours and frame characters of the console, as ZQWORK holds them:
// C(0) to C(5) select the colours of the prompt escapes \0 to \5, and
// F(0) to F(13) are the characters of the screen header's box. Programs fill
// them from the work file at start-up.
#pragma once

#include <array>
#include <cstdint>

namespace zq::common {

// Screen attributes of the colour text mode: foreground in bits 0-3, blink
// in bit 4, as COLOR took them.
using ColourAttributes = std::array<std::int16_t, 6>;
// Code page 437 characters: F(0) horizontal line, F(1) vertical line,
// F(2) to F(5) the corners top-left, top-right, bottom-left, bottom-right.
using FrameCharacters = std::array<std::uint8_t, 14>;

struct ScreenStyle {
  ColourAttributes colourAttributes{};
  FrameCharacters frameCharacters{};

  // The values of a fresh installation, for a console without a work file.
  static constexpr ScreenStyle Standard() {
    return ScreenStyle{
        {7, 14, 11, 15, 10, 12},
        {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4}};
  }
};

}  // namespace zq::common
