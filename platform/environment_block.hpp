// The environment lookup of the single-module passes. Those programs found
// the DOS environment block through their program segment prefix and copied
// a value into a buffer of fixed length; here the block is the process
// environment, one "NAME=value" string after another.
//
// The rules the callers rely on: the name matches exactly (case-sensitive)
// and must be followed by "=", blanks after the "=" are skipped, at most
// LEN(buffer) bytes are copied, and the length tells where the value ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zq::platform {

// Looks `name` up in `environment` (the strings of the block, in order; the
// first match wins). On a match, copies the value (blanks after "=" skipped)
// into `value`, whose size is kept and sets how many bytes may be copied,
// and returns the value's length: the position of its end counted from 0,
// or size - 1 when the value fills the buffer without ending in it. A value
// shorter than the buffer is followed by a zero byte; nothing past the
// value's end is read. Returns -1 and leaves `value` as it was when no
// string matches.
std::int16_t GetEnvironmentValue(std::span<const std::string_view> environment,
                                 std::string_view name, std::string& value);

// The same over the process environment.
std::int16_t GetEnvironmentValue(std::string_view name, std::string& value);

}  // namespace zq::platform
