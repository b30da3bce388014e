// The progress line the pass shows while it reads and saves coverage lines:
// the word ("Reading" or "Saving"), the line number, the class code and the
// description split over two rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.hpp"

namespace zq::glrate {

// Where the description is split: after the character before the first
// blank among characters 30 to 44 (1-based), or after character 29.
int ProgressSplitPoint(std::string_view description);

// Draws from the cursor position in foreground colours colour1 (word and
// description) and colour2 (number and class code); the background stays.
void ShowProgressLine(platform::Screen& screen, std::string_view word, std::int16_t lineNumber,
                      float classCode, std::string_view description, int colour1, int colour2);

}  // namespace zq::glrate
