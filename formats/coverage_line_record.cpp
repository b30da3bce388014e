/*
 * Packs and unpacks two kinds of policy record: the coverage line, with its numbers, texts,
 * worksheets and limit cells, and the secondary line, which holds the rest of a long description.
 * The public coverage-line functions are thin variants of one pack and one unpack routine, chosen
 * by whether the third worksheet row and the flags word take part. Fields are addressed by fixed
 * offsets, which compile-time checks tie together. Bytes without a meaning here are carried
 * through, so that a record read and written again keeps them.
 */
#include "formats/coverage_line_record.hpp"

#include <algorithm>
#include <bit>

#include "platform/dos_error.hpp"

namespace zq::formats {
namespace {

// 0-based offsets of the stored layout; they must not change.
constexpr std::size_t kLineIntsOffset = 2;
constexpr std::size_t kStoredLineInts = 30;
constexpr std::array<std::size_t, 5> kLineTextOffsets = {62, 132, 212, 213, 219};
constexpr std::size_t kFactorsOffset = 229;
// The third row is not next to the other two: the stored amounts lie between them, at 453 to 472.
constexpr std::array<std::size_t, 3> kWorksheetOffsets = {269, 361, 473};
constexpr std::size_t kAmountsOffset = 453;
constexpr std::size_t kStoredAmounts = 5;
constexpr std::size_t kLimitCellsOffset = 565;
constexpr std::size_t kLineWordOffset = 613;
constexpr std::size_t kCarriedAfterWordOffset = 615;
constexpr std::size_t kLineFlagsOffset = 617;
constexpr std::size_t kCarriedAfterFlagsOffset = 619;
constexpr std::size_t kValueAOffset = 623;
constexpr std::size_t kValueBOffset = 627;
constexpr std::size_t kLineCode1Offset = 631;
constexpr std::size_t kSubStatusOffset = 637;

// These checks chain neighbouring areas together, each end having to equal the next start: 2 + 2 *
// 30 = 62, for instance. A changed offset or count stops the build instead of making two fields
// overlap.
static_assert(kLineIntsOffset + 2 * kStoredLineInts == kLineTextOffsets[0]);
static_assert(kLineTextOffsets[4] + kLineTextWidths[4] == kFactorsOffset);
static_assert(kFactorsOffset + 4 * 10 == kWorksheetOffsets[0]);
static_assert(kWorksheetOffsets[1] + 4 * kWorksheetSteps == kAmountsOffset);
static_assert(kAmountsOffset + 4 * kStoredAmounts == kWorksheetOffsets[2]);
static_assert(kWorksheetOffsets[2] + 4 * kWorksheetSteps == kLimitCellsOffset);
static_assert(kLimitCellsOffset + 2 * 24 == kLineWordOffset);
static_assert(kLineCode1Offset + 6 == kSubStatusOffset);
static_assert(kSubStatusOffset + 2 == kRecordMarkerOffset);

// Secondary line.
constexpr std::size_t kSecondaryDescriptionOffset = 8;
constexpr std::size_t kSecondaryDescriptionWidth = 185;
constexpr std::size_t kSecondaryOneOffset = 193;
constexpr std::size_t kSecondaryCarriedOffset = 195;
static_assert(kSecondaryDescriptionOffset + kSecondaryDescriptionWidth == kSecondaryOneOffset);
static_assert(kSecondaryCarriedOffset + 444 == kRecordMarkerOffset);
// The part of a description that the coverage line itself holds.
constexpr std::size_t kCoverageDescriptionWidth = 70;

// Set and group count from 0 but cell from 1. The last cell (1, 2, 2) is at 565 + 24 + 16 + 4 =
// 609 and ends just before the line word at 613.
constexpr std::size_t LimitCellOffset(std::size_t set, std::size_t group, std::size_t cell) {
  return kLimitCellsOffset + 24 * set + 8 * group + 4 * (cell - 1);
}
// Numbers the twelve cells in the same order as their offsets: (0, 0, 1) is 0 and (1, 2, 2) is 6 +
// 4 + 1 = 11.
constexpr std::size_t LimitCellIndex(std::size_t set, std::size_t group, std::size_t cell) {
  return 6 * set + 2 * group + (cell - 1);
}

// Both conditions are needed: the caller asks for the row and the record is of type
// kCoverageLine2. Otherwise the same 92 bytes are carried unread.
bool CarriesThirdRow(std::int16_t type, bool thirdWorksheetRow) {
  return thirdWorksheetRow && type == static_cast<std::int16_t>(PolicyRecordType::kCoverageLine2);
}

// Four blanks read as a real would be a tiny number that is not zero, so they have to be
// recognised before decoding.
bool IsFourBlanksOrZeros(const std::uint8_t* p) {
  const bool blanks = p[0] == ' ' && p[1] == ' ' && p[2] == ' ' && p[3] == ' ';
  const bool zeros = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
  return blanks || zeros;
}

}  // namespace

// The subline kind decides the type when it is 0 to 2, even if the line was read with another
// type. The type already in the line serves only for other kinds, and a line with neither is
// refused.
std::int16_t CoverageLineTypeToWrite(const CoverageLineRecord& line) {
  const std::int16_t kind = line.lineInts[kSublineKind];
  if (kind >= 0 && kind <= 2) return CoverageLineType(kind);
  if (IsCoverageLineType(line.recordType)) return line.recordType;
  throw platform::DosError(platform::dos_error::kIllegalFunctionCall,
                           "Illegal function call: coverage line " +
                               std::to_string(line.lineInts[kLineIndex]) + " has subline kind " +
                               std::to_string(kind) + " and no coverage-line type");
}

namespace {

// Builds the record from a blank one. The line is not const because packing with flags can clear a
// flag bit in it as well as in the record. Without flags, line.lineFlags is ignored and its two
// bytes stay as BlankPolicyRecord left them.
PolicyRecordBuffer PackLine(CoverageLineRecord& line, bool thirdWorksheetRow, bool lineFlags) {
  PolicyRecordBuffer r = BlankPolicyRecord();
  std::uint8_t* p = r.data();
  // Runs before anything in the line is changed, so the error for a line without a usable type
  // leaves it as it was.
  const std::int16_t type = CoverageLineTypeToWrite(line);
  EncodeInt16(p, type);
  for (std::size_t k = 0; k < kStoredLineInts; ++k) {
    std::uint8_t* field = p + kLineIntsOffset + 2 * k;
    // The line status and the sub-status go through the bit coding that UnpackLine reverses; the
    // other integers are stored plainly.
    if (k == kLineStatus) {
      EncodeBitInt(field, line.lineInts[k]);
    } else {
      EncodeInt16(field, line.lineInts[k]);
    }
  }
  EncodeBitInt(p + kSubStatusOffset, line.lineSubStatus);
  for (std::size_t t = 0; t < kLineTextWidths.size(); ++t) {
    EncodeBlankPadded(p + kLineTextOffsets[t], kLineTextWidths[t], line.lineTexts[t]);
  }
  for (std::size_t k = 0; k < line.lineFactors.size(); ++k) {
    EncodeReal(p + kFactorsOffset + 4 * k, line.lineFactors[k]);
  }
  for (std::size_t row = 0; row < 2; ++row) {
    for (std::size_t i = 0; i < kWorksheetSteps; ++i) {
      EncodeReal(p + kWorksheetOffsets[row] + 4 * i, line.worksheet[row][i]);
    }
  }
  for (std::size_t k = 0; k < kStoredAmounts; ++k) {
    EncodeReal(p + kAmountsOffset + 4 * k, line.lineAmounts[k]);
  }
  // Tests the type being written, not line.recordType, which may differ after a change of subline
  // kind. The two must agree in the record, because UnpackLine decides by the stored type.
  if (CarriesThirdRow(type, thirdWorksheetRow)) {
    for (std::size_t i = 0; i < kWorksheetSteps; ++i) {
      EncodeReal(p + kWorksheetOffsets[2] + 4 * i, line.worksheet[2][i]);
    }
  } else {
    EncodeCarried(p + kWorksheetOffsets[2], line.carriedThirdRow);
  }
  for (std::size_t set = 0; set < 2; ++set) {
    for (std::size_t group = 0; group < 3; ++group) {
      for (std::size_t cell = 1; cell <= 2; ++cell) {
        const float value = line.limitCells[set][cell][group];
        std::uint8_t* field = p + LimitCellOffset(set, group, cell);
        // A cell read as blanks goes back as blanks only while its value is still a zero with all
        // bits clear. One that was set to an amount since is written as a real, although its blank
        // flag is still on.
        if (line.limitCellsReadBlank[LimitCellIndex(set, group, cell)] &&
            std::bit_cast<std::uint32_t>(value) == 0) {
          std::fill_n(field, 4, static_cast<std::uint8_t>(' '));
        } else {
          EncodeReal(field, value);
        }
      }
    }
  }
  EncodeInt16(p + kLineWordOffset, line.lineWord);
  EncodeCarried(p + kCarriedAfterWordOffset, line.carriedAfterWord);
  if (lineFlags) {
    // For subline kind 1 bit 0 is dropped, in memory too, so that line and record agree: 7 becomes
    // 6.
    if (line.lineInts[kSublineKind] == 1) {
      line.lineFlags = static_cast<std::int16_t>(line.lineFlags & ~1);
    }
    EncodeInt16(p + kLineFlagsOffset, line.lineFlags);
  }
  EncodeCarried(p + kCarriedAfterFlagsOffset, line.carriedAfterFlags);
  EncodeReal(p + kValueAOffset, line.currentLineValueA);
  EncodeReal(p + kValueBOffset, line.currentLineValueB);
  EncodeBlankPadded(p + kLineCode1Offset, 6, line.lineCodes[1]);
  p[kRecordMarkerOffset] = line.recordMarker;
  return r;
}

void UnpackLine(const PolicyRecordBuffer& r, bool thirdWorksheetRow, bool lineFlags,
                CoverageLineRecord& line) {
  const std::uint8_t* p = r.data();
  // The power-of-two words first, so that a damaged one leaves memory as it was.
  const std::int16_t status = DecodeBitInt(p + kLineIntsOffset + 2 * kLineStatus, "a line status");
  // Held in a local until the end, since this decode can fail and the line must not be half filled
  // by then.
  const std::int16_t subStatus = DecodeBitInt(p + kSubStatusOffset, "a line sub-status");

  line.recordType = RecordTypeWord(p);
  for (std::size_t k = 0; k < kStoredLineInts; ++k) {
    line.lineInts[k] = DecodeInt16(p + kLineIntsOffset + 2 * k);
  }
  // The loop above stored the raw word in this entry; the decoded status replaces it.
  line.lineInts[kLineStatus] = status;
  for (std::size_t t = 0; t < kLineTextWidths.size(); ++t) {
    line.lineTexts[t] = DecodeBlankPadded(p + kLineTextOffsets[t], kLineTextWidths[t]);
  }
  for (std::size_t k = 0; k < line.lineFactors.size(); ++k) {
    line.lineFactors[k] = DecodeReal(p + kFactorsOffset + 4 * k);
  }
  for (std::size_t row = 0; row < 2; ++row) {
    for (std::size_t i = 0; i < kWorksheetSteps; ++i) {
      line.worksheet[row][i] = DecodeReal(p + kWorksheetOffsets[row] + 4 * i);
    }
  }
  for (std::size_t k = 0; k < kStoredAmounts; ++k) {
    line.lineAmounts[k] = DecodeReal(p + kAmountsOffset + 4 * k);
  }
  // Relies on recordType having been taken from this record above. When the row is not read,
  // worksheet[2] keeps whatever the line held before.
  if (CarriesThirdRow(line.recordType, thirdWorksheetRow)) {
    for (std::size_t i = 0; i < kWorksheetSteps; ++i) {
      line.worksheet[2][i] = DecodeReal(p + kWorksheetOffsets[2] + 4 * i);
    }
    // Clears bytes left from a record read earlier into the same line, which PackLine would
    // otherwise write if the line were later packed without its third row.
    line.carriedThirdRow = BlankBytes<92>();
  } else {
    line.carriedThirdRow = DecodeCarried<92>(p + kWorksheetOffsets[2]);
  }
  for (std::size_t set = 0; set < 2; ++set) {
    for (std::size_t group = 0; group < 3; ++group) {
      for (std::size_t cell = 1; cell <= 2; ++cell) {
        const std::uint8_t* field = p + LimitCellOffset(set, group, cell);
        const bool blank = IsFourBlanksOrZeros(field);
        line.limitCells[set][cell][group] = blank ? 0.0f : DecodeReal(field);
        // Remembers blanks only, not binary zeros, so PackLine can give back whichever form the
        // record had.
        line.limitCellsReadBlank[LimitCellIndex(set, group, cell)] = blank && field[0] == ' ';
      }
    }
  }
  line.lineWord = DecodeInt16(p + kLineWordOffset);
  line.carriedAfterWord = DecodeCarried<2>(p + kCarriedAfterWordOffset);
  // Without flags the line keeps its earlier lineFlags value. The kind tested here is the one just
  // read from this record, so the integers have to be decoded first.
  if (lineFlags) {
    line.lineFlags = DecodeInt16(p + kLineFlagsOffset);
    if (line.lineInts[kSublineKind] == 1) {
      line.lineFlags = static_cast<std::int16_t>(line.lineFlags & ~1);
    }
  }
  line.carriedAfterFlags = DecodeCarried<4>(p + kCarriedAfterFlagsOffset);
  line.currentLineValueA = DecodeReal(p + kValueAOffset);
  line.currentLineValueB = DecodeReal(p + kValueBOffset);
  line.lineSubStatus = subStatus;
  line.lineCodes[1] = DecodeBlankPadded(p + kLineCode1Offset, 6);
  line.recordMarker = p[kRecordMarkerOffset];
}

}  // namespace

PolicyRecordBuffer PackCoverageLine(CoverageLineRecord& line, bool thirdWorksheetRow) {
  return PackLine(line, thirdWorksheetRow, /*lineFlags=*/true);
}

void UnpackCoverageLine(const PolicyRecordBuffer& record, bool thirdWorksheetRow,
                        CoverageLineRecord& line) {
  UnpackLine(record, thirdWorksheetRow, /*lineFlags=*/true, line);
}

// Leaves the flags word out of the record; UnpackCoverageLineOld likewise ignores those two bytes.
PolicyRecordBuffer PackCoverageLineOld(CoverageLineRecord& line, bool thirdWorksheetRow) {
  return PackLine(line, thirdWorksheetRow, /*lineFlags=*/false);
}

void UnpackCoverageLineOld(const PolicyRecordBuffer& record, bool thirdWorksheetRow,
                           CoverageLineRecord& line) {
  UnpackLine(record, thirdWorksheetRow, /*lineFlags=*/false, line);
}

// Always asks for the third row, yet CarriesThirdRow still limits it to records of type
// kCoverageLine2.
PolicyRecordBuffer PackCoverageLineNE(CoverageLineRecord& line) {
  return PackLine(line, /*thirdWorksheetRow=*/true, /*lineFlags=*/false);
}

void UnpackCoverageLineNE(const PolicyRecordBuffer& record, CoverageLineRecord& line) {
  UnpackLine(record, /*thirdWorksheetRow=*/true, /*lineFlags=*/false, line);
}

// Returns the nine bytes as stored, blanks included. In a secondary line they are the last nine of
// the description, which runs from 8 to 192.
std::string RecordAccessor(const PolicyRecordBuffer& record) {
  return std::string(reinterpret_cast<const char*>(record.data()) + 184, 9);
}

SecondaryLineRecord NewCodeRecord(int sublineKind, std::int16_t lineIndex, std::int16_t lineStatus,
                                  std::string_view description, std::uint8_t recordMarker) {
  if (sublineKind < 0 || sublineKind > 2) {
    throw platform::DosError(platform::dos_error::kIllegalFunctionCall,
                             "Illegal function call: subline kind " + std::to_string(sublineKind));
  }
  SecondaryLineRecord line;
  // Kinds 0, 1 and 2 give the types 7102, 7202 and 7302, hence the range check above.
  line.recordType = static_cast<std::int16_t>(7102 + 100 * sublineKind);
  line.lineIndex = lineIndex;
  line.sublineKind = static_cast<std::int16_t>(sublineKind);
  // Already converted here, so PackSecondaryLine stores the word as a plain integer.
  line.storedLineStatus = PowerOfTwo(lineStatus);
  // The coverage line holds the first 70 characters. A description of 100 leaves 30 for this
  // record; one of 70 or fewer leaves none, and the size test keeps substr from starting past its
  // end.
  line.descriptionTail = description.size() > kCoverageDescriptionWidth
                             ? std::string(description.substr(kCoverageDescriptionWidth))
                             : std::string();
  // Pads the tail to 185 characters or cuts it there, so anything past character 255 of the
  // description is lost.
  line.descriptionTail.resize(kSecondaryDescriptionWidth, ' ');
  line.recordMarker = recordMarker;
  return line;
}

// Writes the type and status as they stand, without the checks PackCoverageLine makes.
PolicyRecordBuffer PackSecondaryLine(const SecondaryLineRecord& line) {
  PolicyRecordBuffer r = BlankPolicyRecord();
  std::uint8_t* p = r.data();
  EncodeInt16(p, line.recordType);
  EncodeInt16(p + 2, line.lineIndex);
  EncodeInt16(p + 4, line.sublineKind);
  EncodeInt16(p + 6, line.storedLineStatus);
  EncodeBlankPadded(p + kSecondaryDescriptionOffset, kSecondaryDescriptionWidth,
                    line.descriptionTail);
  EncodeInt16(p + kSecondaryOneOffset, line.one);
  EncodeCarried(p + kSecondaryCarriedOffset, line.carriedTail);
  p[kRecordMarkerOffset] = line.recordMarker;
  return r;
}

// Accepts any type and leaves the status in its stored form, so packing the result again writes
// the same words.
SecondaryLineRecord UnpackSecondaryLine(const PolicyRecordBuffer& r) {
  const std::uint8_t* p = r.data();
  SecondaryLineRecord line;
  line.recordType = RecordTypeWord(p);
  line.lineIndex = DecodeInt16(p + 2);
  line.sublineKind = DecodeInt16(p + 4);
  line.storedLineStatus = DecodeInt16(p + 6);
  line.descriptionTail =
      DecodeBlankPadded(p + kSecondaryDescriptionOffset, kSecondaryDescriptionWidth);
  line.one = DecodeInt16(p + kSecondaryOneOffset);
  line.carriedTail = DecodeCarried<444>(p + kSecondaryCarriedOffset);
  line.recordMarker = p[kRecordMarkerOffset];
  return line;
}

}  // namespace zq::formats
