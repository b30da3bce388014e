// Output of the screen driver. It never scrolls: text wraps at column 80 as
// PRINT did, but on the last row what does not fit is dropped, and a line end
// on the last row stays there, so the header and the prompt stay in place
// whatever a text or a list asks for.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.hpp"

namespace zq::common {

// COLOR c: the foreground (with blink) changes, the background stays.
void SetForeground(platform::Screen& screen, std::int16_t colour);

// Prints the text at the cursor in the current attribute.
void PutText(platform::Screen& screen, std::string_view text);

// Ends the line `count` times: column 1 of a lower row, at most row 25.
void EndLine(platform::Screen& screen, int count = 1);

// LOCATE with the row and column held inside the screen.
void MoveCursor(platform::Screen& screen, int row, int column);

}  // namespace zq::common
