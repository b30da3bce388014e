// The two screens of a re-rating pass: the title box at the top of the
// screen, and the error handler that shows the error code with the step
// number, waits for a key and ends the pass (or lets it go on after a
// printer error).
#pragma once

#include <string>

#include "glrate/build_settings.hpp"
#include "glrate/rater_shared_block.hpp"
#include "platform/screen.hpp"

namespace zq::glrate {

// COLOR f: the foreground changes, the background stays.
void UseColour(platform::Screen& screen, int foreground);
// COLOR f, b.
void UseColour(platform::Screen& screen, int foreground, int background);

// Draws the title box with `titleText` in the colours and frame characters
// of ZQWORK and leaves the cursor on `titleCursorRow`.
void ShowTitleHeader(platform::Screen& screen, const RaterSharedBlock& block);

enum class ErrorClass { kProgram = 0, kPrinter = 1, kDiskNotReady = 2, kDisk = 3 };
ErrorClass ClassOfError(int errorCode);
// "Printer not ready", "Disk full", "Disk not ready", "Disk failure" or
// "Program error".
const char* ErrorMessage(int errorCode);

enum class HandlerOutcome {
  kResume,  // a printer error: the failing step counts as done
  kEnd,     // every other error, after "Please Standby"
  kBreak,   // Ctrl-C at the prompt
};

// Shows the error screen and waits for one key. Before the program data
// tables are read the screen is cleared in colours 7/15 first.
HandlerOutcome RaterErrorHandler(platform::Console& console, RaterSharedBlock& block, int errorCode,
                                 int stepNumber, const ErrorScreenForm& form = {});

}  // namespace zq::glrate
