// The classification lookup of a coverage line: a binary search over the
// revision's classification file by class code, the class's continuation
// records joined into one text for the chained program, and the line word
// that marks which stored values no longer match the revision.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/classification_file.hpp"
#include "formats/coverage_line_record.hpp"
#include "glrate/build_settings.hpp"

namespace zq::glrate {

// What FindClassRecord found.
struct ClassSearchResult {
  std::int16_t classFound = 0;  // 1 found, 0 not found
  std::int64_t mainRecordNumber = 0;
  formats::ClassMainRecord main;
  // The main record as 128 characters, then 122 characters of the first
  // continuation record and 50 of the second, as far as they exist.
  std::string classRecordText;
};

// The binary search over records 2 to N for the class whose code equals the
// key exactly (single-precision equality). A hit on a continuation record
// steps back to its main record. The header record is never a candidate:
// a file with N below 2 holds no class. Error 63 when the file is damaged:
// a continuation record without a main record before it, or continuation
// records counted beyond the last record.
// The generation-16 form reads one continuation record at most (byte 7 = 1)
// and steps back from a hit on a continuation while the kind is negative.
ClassSearchResult FindClassRecord(const formats::ClassificationFile& file, float classKey,
                                  ClassificationForm form = ClassificationForm::kGeneration18);

// Bits of the line word rebuilt by a successful lookup.
inline constexpr int kClassValueChangedBit = 0;
inline constexpr int kClassDescriptionChangedBit = 7;

// CheckClassCode: bit 0 when the class value at bytes 8-9 differs from
// lineInts(15); bit 7 when the class description (characters 51 on of the
// record text) differs from the line's, compared only when both are shorter
// than 71 characters or both longer.
// The generation-16 form compares the first 70 characters of the main
// record's description with the line's, always.
std::int16_t ClassLineWord(const ClassSearchResult& found, std::int16_t lineInt15,
                           std::string_view lineDescription,
                           ClassificationForm form = ClassificationForm::kGeneration18);

// The values of the shared block that a lookup sets.
struct ClassLookupValues {
  float classKey = 0.0f;
  std::int16_t classLastRecord = 0;  // held in startupIntegers(0)
  std::int16_t classFound = 0;       // 1 found, 0 not found
  // Set by a lookup that found its class; one that did not leaves it.
  std::string classRecordText;
  // Entry 101 of passRegisters: the step walker's counter, 4 after the
  // three steps ran forward.
  std::int16_t stepCounter = 0;
};

// Element 15 of lineInts is compared with the class; element 19 receives
// the class value at bytes 32-33.
inline constexpr int kComparedLineInt = 15;
inline constexpr int kClassValueLineInt = 19;

// LookUpClassification for the current line (slot 0): its class code (line
// factor 0) is searched; when found, lineInts(19) takes the class value and
// the line word is rebuilt. A class that is not there changes nothing in
// the line. The file is opened by the caller, once for the pass.
void LookUpClassification(const formats::ClassificationFile& file,
                          formats::CoverageLineRecord& line, ClassLookupValues& values,
                          ClassificationForm form = ClassificationForm::kGeneration18);

// The lookup of a pass: the classification file (revision file name 16 on
// the program drive) is opened at the first line looked up and stays open
// for the rest of the pass, so a pass that refreshes no class never needs
// the file, and no line reopens it.
class ClassificationLookup {
 public:
  ClassificationLookup(std::string programDrive, std::string paddedName)
      : programDrive_(std::move(programDrive)), paddedName_(std::move(paddedName)) {}

  // Errors of the open (64 a bad name, 53 a missing file, 63 a damaged
  // header) are raised by the first call.
  void LookUp(formats::CoverageLineRecord& line, ClassLookupValues& values);
  bool IsOpen() const { return file_.has_value(); }

 private:
  std::string programDrive_;
  std::string paddedName_;
  std::optional<formats::ClassificationFile> file_;
};

}  // namespace zq::glrate
