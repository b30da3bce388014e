/*
 * Rewrites CONFIG.SYS so that a FILES line of 20 or more is in it. FixConfigSys reads the bytes,
 * FixedConfigSys walks them line by line while two predicates decide which lines stay, and the
 * result goes back through ReplaceFile. Raw bytes are copied instead of split lines, so a kept
 * line keeps its own ending.
 */
#include "revload/config_sys.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/text_file.hpp"
#include "revload/directory_text.hpp"

namespace zq::revload {
namespace {

bool IsFilesLine(std::string_view line) {
  int position = 0;
  FindTextNoCase(position, line, "FILES");
  if (position == 0) return false;
  for (int i = 0; i < position - 1; ++i) {
    if (line[static_cast<std::size_t>(i)] != ' ' && line[static_cast<std::size_t>(i)] != '\t')
      return false;
  }
  // position counts from 1: in "  FILES = 25" it is 3, so the character behind the word is at 3 -
  // 1 + 5 = 7. A bare FILES at the line end has none and does not count.
  const std::size_t after = static_cast<std::size_t>(position - 1 + 5);
  return after < line.size() && (line[after] == ' ' || line[after] == '\t' || line[after] == '=');
}

bool KeepsFilesLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  return platform::BasicValue(line.substr(equals + 1)) >= 20.0f;
}

}  // namespace

std::vector<std::uint8_t> FixedConfigSys(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  bool kept = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    // Includes the LF, so a kept line is copied with its ending; a last line without one stops at
    // the end of the data.
    const std::size_t next = end < bytes.size() ? end + 1 : end;
    std::string_view text(reinterpret_cast<const char*>(bytes.data() + start), end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const bool files = IsFilesLine(text);
    if (!files || KeepsFilesLine(text)) {
      out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(next));
      kept = kept || files;
    }
    start = next;
  }
  if (!kept) {
    // A last line without its end gets one, so FILES stands on its own line.
    if (!out.empty() && out.back() != '\n' && out.back() != 0x1A) {
      out.push_back('\r');
      out.push_back('\n');
    }
    if (!out.empty() && out.back() == 0x1A) out.pop_back();
    for (const char c : std::string_view("FILES=20\r\n"))
      out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

int FixConfigSys(const std::string& dosPath) {
  const auto host = platform::HostPath(dosPath);
  std::vector<std::uint8_t> bytes;
  std::error_code ec;
  if (std::filesystem::exists(host, ec)) {
    try {
      bytes = platform::ReadWholeFile(host);
    } catch (const platform::DosError&) {
      // Returns before ReplaceFile, so a file whose content could not be read is not overwritten.
      return config_status::kUnreadable;
    }
  }
  try {
    platform::ReplaceFile(host, FixedConfigSys(bytes));
  } catch (const platform::DosError&) {
    return config_status::kNotWritten;
  }
  return config_status::kWritten;
}

}  // namespace zq::revload
