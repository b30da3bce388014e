/*
 * Turns the lines of a parameter file into texts, integers and flags and back again. Parse keeps
 * each text and integer line raw beside its value, and the setters change the value alone. Lines
 * then reads the raw line again and writes it unchanged if it still gives the value, or else
 * writes the value afresh. The scope fixed in Parse decides how many integers are open to use and
 * whether the rest is parsed as flags or carried as it stands.
 */
#include "formats/parameter_file.hpp"

#include <cmath>
#include <optional>

#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

std::string TrimBlanks(std::string_view s) {
  return platform::Trim(s, platform::kBlanksAndTabs, platform::kBlanksAndTabs);
}

// The value of an integer line; the line number only names it in errors.
std::int16_t ParseInteger(std::string_view line, std::size_t lineNumber) {
  const std::string text = TrimBlanks(line);
  const std::string where = "ZQP line " + std::to_string(lineNumber);
  if (text.empty()) throw DosError(dos_error::kIllegalFunctionCall, where + " holds no number");
  std::size_t used = 0;
  const std::optional<double> value = platform::ParseBasicNumber(text, &used);
  // The number must use up the whole trimmed text, so "12X" is refused although it starts with
  // digits. Trimming comes first so that the blank behind " 5 " does not count as leftover text.
  if (!value || used != text.size() || !std::isfinite(*value)) {
    throw DosError(dos_error::kIllegalFunctionCall, where + ": \"" + text + "\" is not a number");
  }
  // An integer variable takes the value rounded, a half to the even one.
  const std::optional<std::int16_t> rounded = platform::TryRoundToInt16(*value);
  if (!rounded) throw DosError(dos_error::kOverflow, where + ": " + text + " overflows 16 bits");
  return *rounded;
}

// Whether a raw integer line reads as the value (so it may be kept as is).
bool ReadsAs(const std::string& raw, std::int16_t value) {
  if (raw.empty()) return false;
  try {
    // The 0 names no line; an error text made with it is dropped below.
    return ParseInteger(raw, 0) == value;
  } catch (const DosError&) {
    return false;
  }
}

bool IsBlankLine(std::string_view line) { return TrimBlanks(line).empty(); }

}  // namespace

std::string ParameterTextItem(std::string_view line) {
  platform::TextItemReader reader({std::string(line)});
  return reader.ReadItem();
}

std::string FormatParameterInteger(std::int16_t value) {
  const std::string digits = std::to_string(value);
  return value < 0 ? digits + " " : " " + digits + " ";
}

ParameterFile::ParameterFile() = default;

ParameterFile ParameterFile::Parse(const std::vector<std::string>& lines, Scope scope) {
  ParameterFile file;
  file.scope_ = scope;
  const int integerCount = scope == Scope::kPass ? kPassIntegerCount : kIntegerCount;
  const std::size_t needed = static_cast<std::size_t>(kTextLineCount + integerCount);
  // A whole file needs 8 + 31 = 39 lines, a pass 8 + 21 = 29. Checking here lets the two loops
  // below index lines without a test of their own.
  if (lines.size() < needed) {
    throw DosError(dos_error::kInputPastEnd, "ZQP ends at line " + std::to_string(lines.size()) +
                                                 ", before line " + std::to_string(needed));
  }
  std::size_t line = 0;
  for (int t = 0; t < kTextLineCount; ++t, ++line) {
    file.texts_[t].raw = lines[line];
    file.texts_[t].value = ParameterTextItem(lines[line]);
  }
  for (int i = 0; i < integerCount; ++i, ++line) {
    file.integers_[i].raw = lines[line];
    file.integers_[i].value = ParseInteger(lines[line], line + 1);
  }
  if (scope == Scope::kPass) {
    // At this point line is 29. The rest is not parsed, so a bad flag line raises no error in a
    // pass and goes back out as it came.
    file.unreadLines_.assign(lines.begin() + static_cast<std::ptrdiff_t>(line), lines.end());
    return file;
  }
  for (; line < lines.size(); ++line) {
    // Blank lines among the flags are skipped and, unlike the raw texts and integers, do not come
    // back in Lines.
    if (IsBlankLine(lines[line])) continue;
    const int n = ParseInteger(lines[line], line + 1);
    if (n < 1 || n > kFlagCount) {
      throw DosError(dos_error::kSubscriptOutOfRange,
                     "ZQP line " + std::to_string(line + 1) + ": flag " + std::to_string(n));
    }
    file.flags_[static_cast<std::size_t>(n)] = true;
  }
  return file;
}

std::vector<std::string> ParameterFile::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(kLineCount + kFlagCount);
  for (const TextLine& t : texts_) {
    // For example, "NYRATE.DAT,old" still reads as NYRATE.DAT, so it goes out whole. Once the
    // value differs, the text behind the comma is no longer written.
    lines.push_back(ParameterTextItem(t.raw) == t.value ? t.raw : t.value);
  }
  const int integerCount = scope_ == Scope::kPass ? kPassIntegerCount : kIntegerCount;
  for (int i = 0; i < integerCount; ++i) {
    const IntegerLine& n = integers_[i];
    lines.push_back(ReadsAs(n.raw, n.value) ? n.raw : FormatParameterInteger(n.value));
  }
  if (scope_ == Scope::kPass) {
    lines.insert(lines.end(), unreadLines_.begin(), unreadLines_.end());
    return lines;
  }
  for (int flag = 1; flag <= kFlagCount; ++flag) {
    if (flags_[static_cast<std::size_t>(flag)]) {
      lines.push_back(FormatParameterInteger(static_cast<std::int16_t>(flag)));
    }
  }
  return lines;
}

ParameterFile ParameterFile::Read(const std::filesystem::path& hostPath, Scope scope) {
  return Parse(platform::ReadTextLines(hostPath), scope);
}

void ParameterFile::Write(const std::filesystem::path& hostPath) const {
  platform::ReplaceTextFile(hostPath, Lines());
}

ParameterFile ParameterFile::AsCreated(std::string_view returnProgram, bool firstInstallation) {
  ParameterFile file;
  file.SetString(1, "ZQ.PRT");
  file.SetString(5, returnProgram);
  file.SetInteger(kInstallState, firstInstallation ? 0 : 1);
  return file;
}

const std::string& ParameterFile::String(int i) const {
  platform::CheckSubscript(i, 0, kStringCount - 1, "ZQP strings");
  return texts_[i].value;
}

void ParameterFile::SetString(int i, std::string_view text) {
  platform::CheckSubscript(i, 0, kStringCount - 1, "ZQP strings");
  SetText(i, text);
}

void ParameterFile::SetText(int line, std::string_view text) {
  // A line end would split the item into two lines, and 0x1A marks the end of a DOS text file, so
  // these are looked for first. Reading the text back catches the rest: "A,B" comes back as A and
  // is refused.
  if (text.find_first_of("\r\n\x1a") != std::string_view::npos || ParameterTextItem(text) != text) {
    throw DosError(dos_error::kIllegalFunctionCall,
                   "ZQP text \"" + std::string(text) + "\" would not read back as written");
  }
  texts_[line].value = std::string(text);
}

void ParameterFile::CheckInteger(int i) const {
  // In a pass the last subscript is 20. N(21) and beyond exist there only as carried lines, so a
  // value set for them would not reach Lines.
  platform::CheckSubscript(i, 0, (scope_ == Scope::kPass ? kPassIntegerCount : kIntegerCount) - 1,
                           "ZQP integers");
}

std::int16_t ParameterFile::Integer(int i) const {
  CheckInteger(i);
  return integers_[i].value;
}

void ParameterFile::SetInteger(int i, std::int16_t value) {
  CheckInteger(i);
  integers_[i].value = value;
}

void ParameterFile::CheckFlag(int n) const {
  // A file read for a pass has not read its flags.
  platform::CheckSubscript(n, 1, scope_ == Scope::kPass ? 0 : kFlagCount, "ZQP flags");
}

bool ParameterFile::Flag(int n) const {
  CheckFlag(n);
  return flags_[static_cast<std::size_t>(n)];
}

void ParameterFile::SetFlag(int n, bool set) {
  CheckFlag(n);
  flags_[static_cast<std::size_t>(n)] = set;
}

}  // namespace zq::formats
