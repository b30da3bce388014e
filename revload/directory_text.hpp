// The loader's own additions to the low-level routines: removing a
// directory (a replaced revision's old directory) and a case-blind text
// search (the FILES line of CONFIG.SYS). Arguments by reference, a status
// or result in one of them, nothing raised.
#pragma once

#include <string>
#include <string_view>

namespace zq::revload {

namespace remove_directory_status {
inline constexpr int kRemoved = 0;
inline constexpr int kPathNotFound = 1;
inline constexpr int kNoBlank = 2;     // nothing done
inline constexpr int kOtherError = 3;  // not empty, the current directory, access denied
}  // namespace remove_directory_status

// The path ends at its first blank, which becomes a zero byte in the
// caller's text.
void RemoveDirectory(int& status, std::string& path);

// Place (from 1) of the first occurrence of `search` in `text`, letters
// compared without regard to case; 0 when none or the text is empty.
void FindTextNoCase(int& position, std::string_view text, std::string_view search);

}  // namespace zq::revload
