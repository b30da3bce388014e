// Text files as the runtime read and wrote them: lines end in CR LF when
// written; reading accepts CR LF, LF and a trailing Ctrl-Z. A file that
// replaces another is written in full beside it and renamed over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zq::platform {

// The lines of a text file; DosError 53 when it is missing.
std::vector<std::string> ReadTextLines(const std::filesystem::path& hostPath);
// Splits text into lines by the reading rules above.
std::vector<std::string> SplitTextLines(std::string_view text);

// Writes the bytes beside the file, flushes them and renames them over it
// (ReplacementFile). A failure leaves the original untouched and raises the
// DosError of the failed step. The new file keeps the mode, owner, group and
// extended attributes of the one it replaces.
// A file that replaces none is flushed too, unless `syncNew` is false: for
// files made afresh that nothing needs to survive the machine stopping
// (the fixture builder's).
void ReplaceFile(const std::filesystem::path& hostPath, std::span<const std::uint8_t> bytes,
                 bool syncNew = true);
// The same for text, each line ended by CR LF.
void ReplaceTextFile(const std::filesystem::path& hostPath, const std::vector<std::string>& lines,
                     bool syncNew = true);

// The whole file; DosError 53 when it is missing.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& hostPath);
// An open descriptor read to its end (a file, a pipe); it stays open. `name`
// is the one an error names.
std::vector<std::uint8_t> ReadToEnd(int fd, const std::string& name);

// Sequential item reads over the lines of a text file (INPUT # and LINE
// INPUT #): an item ends at a comma or the line end, leading blanks are
// skipped, a quoted item runs to its closing quote.
class TextItemReader {
 public:
  explicit TextItemReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  bool AtEnd() const;
  // The next item; DosError 62 past the end.
  std::string ReadItem();
  // The next item as a number (0 for an empty or non-numeric item).
  double ReadNumber();
  // The rest of the current line; DosError 62 past the end.
  std::string ReadLine();

 private:
  std::vector<std::string> lines_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
};

}  // namespace zq::platform
