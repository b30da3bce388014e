// Code page 437, the character set of the DOS screen and of the frame
// characters stored in ZQWORK.
#pragma once

#include <cstdint>
#include <string>

namespace zq::platform {

// The Unicode code point shown for a code page 437 byte.
char32_t Cp437ToUnicode(std::uint8_t c);
// UTF-8 of a code page 437 byte.
std::string Cp437ToUtf8(std::uint8_t c);
// The same, added to the end of out.
void AppendCp437AsUtf8(std::string& out, std::uint8_t c);

}  // namespace zq::platform
