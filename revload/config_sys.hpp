// CONFIG.SYS of an installation (the root of its program drive), which an
// installer revision on a single machine makes allow 20 open files.
#pragma once

#include <string>
#include <vector>

namespace zq::revload {

// The file's bytes with its FILES line fixed: a line is the FILES line only
// when, after leading blanks, it reads FILES followed by blanks or "=";
// such a line stays when it holds "=" and the number after the first "=" is
// 20 or more, else it is dropped; every other line is kept byte for byte.
// "FILES=20" is appended when no FILES line stayed.
std::vector<std::uint8_t> FixedConfigSys(const std::vector<std::uint8_t>& bytes);

namespace config_status {
inline constexpr int kWritten = 0;
inline constexpr int kUnreadable = 1;  // left as it is
inline constexpr int kNotWritten = 2;
}  // namespace config_status

// Rewrites the file (DOS path) beside it and renames it over; a missing
// file counts as empty.
int FixConfigSys(const std::string& dosPath);

}  // namespace zq::revload
