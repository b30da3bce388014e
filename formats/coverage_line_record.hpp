// Coverage lines of the policy work file (types 7101, 7201, 7301 for
// subline kinds 0, 1, 2) and their secondary lines (7102, 7202, 7302).
//
// Coverage line, 1-based byte positions:
//   1-2     int16        7101 + 100 x sublineKind
//   3-62    30 x int16   lineInts(0..29) at 3 + 2k: 0 lineIndex, 1 sublineKind,
//                        2 lineStatus (bitint), the rest plain
//   63-132  text 70      line text 0 (the description)
//   133-212 text 80      line text 1
//   213     text 1       first character of line text 2
//   214-219 text 6       line text 3
//   220-229 text 10      line text 4
//   230-269 10 x single  line factors at 230 + 4k (factor 0 the class code)
//   270-361 23 x single  worksheet row 0 at 270 + 4i
//   362-453 23 x single  worksheet row 1 at 362 + 4i
//   454-473 5 x single   line amounts 0..4 at 454 + 4k
//   474-565 23 x single  worksheet row 2, only for type 7301 while the third
//                        worksheet row is carried; otherwise carried bytes
//   566-589 6 x single   limit cells of set 0: group i at 566 + 8i, cell j (1, 2) at + 4(j - 1)
//   590-613 6 x single   limit cells of set 1, same order
//   614-615 int16        line word
//   616-617 carried
//   618-619 int16        line flags (bit 0 cleared for subline kind 1)
//   620-623 carried
//   624-627 single       current line value A
//   628-631 single       current line value B
//   632-637 text 6       line code 1
//   638-639 bitint       line sub-status
//   640     byte         recordMarker
//
// Secondary line, 1-based byte positions:
//   1-2 int16 type; 3-4 int16 lineIndex; 5-6 int16 sublineKind; 7-8 the
//   status as stored (bitint); 9-193 text 185 the description from its 71st
//   character on; 194-195 int16 1; 196-639 carried; 640 recordMarker.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/policy_record.hpp"

namespace zq::formats {

inline constexpr std::array<std::size_t, 5> kLineTextWidths = {70, 80, 1, 6, 10};
// Line code 1 is stored; line code 0 is held as wide.
inline constexpr std::size_t kLineCodeWidth = 6;
inline constexpr std::size_t kWorksheetSteps = 23;
// Elements of lineInts with a meaning of their own.
inline constexpr std::size_t kLineIndex = 0;
inline constexpr std::size_t kSublineKind = 1;
inline constexpr std::size_t kLineStatus = 2;

// The coverage-line type word of a subline kind (0, 1, 2).
inline constexpr std::int16_t CoverageLineType(int sublineKind) {
  return static_cast<std::int16_t>(7101 + 100 * sublineKind);
}

// One slot of the in-memory line tables, with the values of the record that
// are not per slot (current line values A and B) beside it.
struct CoverageLineRecord {
  static constexpr std::size_t kRecordSize = kPolicyRecordSize;

  // The type word as read. It is written back only for a line whose
  // sublineKind is outside 0..2, which has no type of its own.
  std::int16_t recordType = CoverageLineType(0);
  // 40 integers, 0..29 stored. lineInts(2), lineStatus, is held as the status
  // number: read through BitNumber, written through PowerOfTwo.
  std::array<std::int16_t, 40> lineInts{};
  std::array<std::string, 5> lineTexts{};
  std::array<float, 10> lineFactors{};
  // Rows 0 (premium), 1 (minimum premium) and 2 (third row), 23 steps each.
  std::array<std::array<float, kWorksheetSteps>, 3> worksheet{};
  std::array<float, 6> lineAmounts{};  // 0..4 stored
  // [set][cell j][group i]; cells j = 1 and 2 are stored.
  std::array<std::array<std::array<float, 3>, 3>, 2> limitCells{};
  // Stored limit cells that were four blanks: they read as 0 and, while they
  // still hold 0, are written back as blanks. In storage order: set, group
  // i, cell j - 1.
  std::array<bool, 12> limitCellsReadBlank{};
  std::int16_t lineWord = 0;
  std::int16_t lineFlags = 0;
  std::array<std::string, 2> lineCodes{};  // code 1 stored
  std::int16_t lineSubStatus = 0;          // bitint
  float currentLineValueA = 0.0f;
  float currentLineValueB = 0.0f;
  // Bytes 474-565 when they do not hold worksheet row 2.
  CarriedBytes<92> carriedThirdRow = BlankBytes<92>();
  CarriedBytes<2> carriedAfterWord = BlankBytes<2>();
  CarriedBytes<4> carriedAfterFlags = BlankBytes<4>();
  std::uint8_t recordMarker = ' ';

  friend bool operator==(const CoverageLineRecord&, const CoverageLineRecord&) = default;
};

// The type word a line is written with: from its sublineKind, or the type it
// was read with when the kind is outside 0..2 (a line written without a type
// would be skipped by every later pass). Error 5 when neither gives one.
std::int16_t CoverageLineTypeToWrite(const CoverageLineRecord& line);

// Writes the coverage-line layout. Bit 0 of the line flags of a subline-1
// line is cleared in memory and on disk. Error 6 when lineStatus or the
// sub-status cannot be stored as a power of two.
PolicyRecordBuffer PackCoverageLine(CoverageLineRecord& line, bool thirdWorksheetRow);
// Reads the line into the slot; worksheet row 2 only under the same
// condition as when writing (the type word read from the record). Error 6
// when a power-of-two word is not a power of two; memory is then unchanged.
void UnpackCoverageLine(const PolicyRecordBuffer& record, bool thirdWorksheetRow,
                        CoverageLineRecord& line);

// The older forms of the generation-17 builds, which take no line flags:
// bytes 618-619 are written blank and never read, so the flags in memory
// stay as they were (bit 0 of a subline-1 line is not cleared). The
// Nebraska form takes no third-row switch either: worksheet row 2 of every
// type-7301 line is written and read.
PolicyRecordBuffer PackCoverageLineOld(CoverageLineRecord& line, bool thirdWorksheetRow);
void UnpackCoverageLineOld(const PolicyRecordBuffer& record, bool thirdWorksheetRow,
                           CoverageLineRecord& line);
PolicyRecordBuffer PackCoverageLineNE(CoverageLineRecord& line);
void UnpackCoverageLineNE(const PolicyRecordBuffer& record, CoverageLineRecord& line);

// A secondary line, which the pass never rewrites: kept as stored.
struct SecondaryLineRecord {
  static constexpr std::size_t kRecordSize = kPolicyRecordSize;

  std::int16_t recordType = 7102;
  std::int16_t lineIndex = 0;
  std::int16_t sublineKind = 0;
  std::int16_t storedLineStatus = 1;  // the power-of-two word as stored
  std::string descriptionTail;        // 185 characters
  std::int16_t one = 1;
  CarriedBytes<444> carriedTail = BlankBytes<444>();
  std::uint8_t recordMarker = ' ';
};

// The secondary line of a coverage line as the program that creates the work
// file makes it (the generation-17 module's NewCodeRecord). The description
// is the whole one; its part from the 71st character on is stored.
SecondaryLineRecord NewCodeRecord(int sublineKind, std::int16_t lineIndex, std::int16_t lineStatus,
                                  std::string_view description, std::uint8_t recordMarker);
PolicyRecordBuffer PackSecondaryLine(const SecondaryLineRecord& line);
// Bytes 185-193 of a record: in a secondary line, the last nine characters
// of its description field (the generation-17 module's RecordAccessor).
std::string RecordAccessor(const PolicyRecordBuffer& record);
SecondaryLineRecord UnpackSecondaryLine(const PolicyRecordBuffer& record);

}  // namespace zq::formats
