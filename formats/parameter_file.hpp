// The parameter file ZQP (work drive): a DOS text file, one item a line,
// lines ended by CR LF. Line numbers count from 1; they are what the
// installed programs read and must not change.
//
//   line   item
//      1   P(0) quoteSuffix (a pass) / pendingRevisionKey (a deferred load)
//      2   P(1) delayedPrintFile ("ZQ.PRT" as created)
//      3   P(2) loginId
//      4   P(3) productLetterCode
//      5   P(4) spare
//      6   P(5) returnProgram
//      7   rateTableFileName
//      8   classGroupFileName
//   9-39   parameterIntegers N(0)..N(30), N(i) on line 9 + i
//   40..   parameterFlags: one flag number n (1..60) a line for each F(n) set,
//          ascending
//
// A text is read from its first non-blank character up to the first comma
// or the line end; an integer is written in decimal, a non-negative value
// with a leading blank, a negative one with its minus sign, then one blank.
//
// Lines are kept as read: a text or integer that is not changed is written
// back exactly as it stood, so a file round-trips line for line. Flags are
// written once each, ascending, as the system's rewriter writes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/record_fields.hpp"

namespace zq::formats {

class ParameterFile {
 public:
  static constexpr int kStringCount = 6;
  static constexpr int kIntegerCount = 31;
  static constexpr int kFlagCount = 60;
  static constexpr int kTextLineCount = 8;
  // Lines before the first flag line.
  static constexpr int kLineCount = kTextLineCount + kIntegerCount;
  static_assert(kLineCount == 39);
  // The passes read N(0)..N(20) and no flags.
  static constexpr int kPassIntegerCount = 21;

  // Integers the system interprets.
  static constexpr int kDeleteProtectedFiles = 0;
  static constexpr int kLineOfBusiness = 3;
  static constexpr int kInstallState = 4;
  static constexpr int kHandOverMode = 5;
  static constexpr int kCurrentProgramCode = 10;
  static constexpr int kListSelection = 23;
  static constexpr int kProfileInstalled = 27;
  static constexpr int kRevisionCounter = 29;
  static constexpr int kWorkFileDirty = 30;
  // Flags the system interprets.
  static constexpr int kInstallerFlag = 2;
  static constexpr int kLoadInProgressFlag = 60;

  enum class Scope {
    kWhole,  // texts, N(0)..N(30) and the flags (the loader, the multiplier program)
    kPass,   // texts and N(0)..N(20); the lines behind them are carried unread
  };

  ParameterFile();

  // Errors as the readers raise them: DosError 62 when the file ends before
  // the last line the scope needs; DosError 5 for an integer line that
  // holds no number; DosError 6 for one outside 16 bits; DosError 9 for a
  // flag number outside 1..60.
  static ParameterFile Parse(const std::vector<std::string>& lines, Scope scope = Scope::kWhole);
  std::vector<std::string> Lines() const;

  // Through the text-file layer: a missing file is DosError 53; writing
  // replaces the file beside it and renames over it.
  static ParameterFile Read(const std::filesystem::path& hostPath, Scope scope = Scope::kWhole);
  void Write(const std::filesystem::path& hostPath) const;

  // The file as the loader creates it at installation: "ZQ.PRT" as P(1), the
  // return program as P(5), N(4) 1 (0 on a first installation), no flags.
  static ParameterFile AsCreated(std::string_view returnProgram, bool firstInstallation);

  // P(0)..P(5). A text that would not read back as written (a comma, a
  // leading blank or quote, a line end) is refused with DosError 5.
  const std::string& String(int i) const;
  void SetString(int i, std::string_view text);
  const std::string& quoteSuffix() const { return String(0); }
  const std::string& delayedPrintFile() const { return String(1); }
  const std::string& loginId() const { return String(2); }
  const std::string& productLetterCode() const { return String(3); }
  const std::string& returnProgram() const { return String(5); }

  const std::string& rateTableFileName() const { return texts_[6].value; }
  const std::string& classGroupFileName() const { return texts_[7].value; }
  void SetRateTableFileName(std::string_view name) { SetText(6, name); }
  void SetClassGroupFileName(std::string_view name) { SetText(7, name); }

  // N(i); DosError 9 outside 0..30, or beyond N(20) for a file read for a pass.
  std::int16_t Integer(int i) const;
  void SetInteger(int i, std::int16_t value);
  std::int16_t lineOfBusiness() const { return Integer(kLineOfBusiness); }
  std::int16_t installState() const { return Integer(kInstallState); }
  std::int16_t handOverMode() const { return Integer(kHandOverMode); }

  // F(n), n = 1..60; DosError 9 outside, or for a file read for a pass.
  bool Flag(int n) const;
  void SetFlag(int n, bool set);

  Scope scope() const { return scope_; }

 private:
  struct TextLine {
    std::string raw;  // the line as read
    std::string value;
  };
  struct IntegerLine {
    std::string raw;
    std::int16_t value = 0;
  };

  void SetText(int line, std::string_view text);
  void CheckInteger(int i) const;
  void CheckFlag(int n) const;

  Scope scope_ = Scope::kWhole;
  CheckedArray<TextLine, kTextLineCount> texts_;
  CheckedArray<IntegerLine, kIntegerCount> integers_;
  std::array<bool, kFlagCount + 1> flags_{};
  std::vector<std::string> unreadLines_;  // kPass: everything behind N(20)
};

// The text item of a line as the readers take it (first non-blank up to the
// first comma, trailing blanks dropped; a quoted item to its quote).
std::string ParameterTextItem(std::string_view line);
// An integer line as written: " 5 " or "-5 ".
std::string FormatParameterInteger(std::int16_t value);

}  // namespace zq::formats
