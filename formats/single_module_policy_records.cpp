/*
 * Adapts the newer policy record codec to the single-module forms. Packing lets the newer function
 * build the record, then overwrites the bytes that differ; unpacking saves the values that must
 * survive, calls the newer function, then restores or recomputes them. The Texas functions instead
 * read and write fields directly inside a manual-coverage record's carried bytes.
 */
#include "formats/single_module_policy_records.hpp"

#include "platform/dos_error.hpp"

namespace zq::formats {
namespace {

// 0-based offsets; they must not change.
constexpr std::size_t kPolicyNameOffset = 2;
constexpr std::size_t kHeaderIntsOffset = 25;
constexpr int kSublineBits = 3;
constexpr int kHighestLineNumber = 33;
constexpr std::size_t kLimitCellsOffset = 565;
constexpr std::size_t kLimitCellsEnd = 613;
constexpr std::size_t kLineFlagsAreaOffset = 615;
constexpr std::size_t kLineFlagsAreaWidth = 8;  // 616-623
constexpr std::size_t kValueBOffset = 627;
// Two sets of three groups of two cells make 12 singles: 565 + 48 = 613.
static_assert(kLimitCellsOffset + 4 * 12 == kLimitCellsEnd);
static_assert(kLineFlagsAreaOffset + kLineFlagsAreaWidth == 623);

// Kinds 0 to 2 pass and 3 already throws; lineIndex serves only the message.
void CheckSublineKind(std::int16_t kind, std::int16_t lineIndex) {
  if (kind < 0 || kind > 2) {
    throw platform::DosError(platform::dos_error::kSubscriptOutOfRange,
                             "Subscript out of range: coverage line " + std::to_string(lineIndex) +
                                 " has subline kind " + std::to_string(kind));
  }
}

// Everything of the line but its type word, which PackCoverageLine makes.
PolicyRecordBuffer PackSingleModuleLine(const CoverageLineRecord& line, bool thirdWorksheetRow) {
  CoverageLineRecord written = line;
  // The cells are written as held: one read from blanks holds their bit
  // pattern and goes back as blanks.
  written.limitCellsReadBlank.fill(false);
  written.carriedAfterWord = BlankBytes<2>();
  written.carriedAfterFlags = BlankBytes<4>();
  PolicyRecordBuffer record = PackCoverageLine(written, thirdWorksheetRow);
  // This must follow PackCoverageLine, whose line flags lie within these eight bytes.
  std::fill_n(record.data() + kLineFlagsAreaOffset, kLineFlagsAreaWidth,
              static_cast<std::uint8_t>(' '));
  // The type is read back from the packed record, so the test holds for both packing functions,
  // whichever way the type word was chosen.
  if (RecordTypeWord(record.data()) !=
      static_cast<std::int16_t>(PolicyRecordType::kCoverageLine2)) {
    EncodeReal(record.data() + kValueBOffset, 0.0f);
  }
  return record;
}

}  // namespace

PolicyRecordBuffer PackHeaderRecordSingleModule(const PolicyHeaderRecord& header) {
  PolicyHeaderRecord written = header;
  written.fileBaseName.clear();
  written.carriedAfterName = BlankBytes<3>();
  PolicyRecordBuffer record = PackHeaderRecord(written);
  // The 11-byte name covers the newer form's 8 name bytes and the 3 carried ones behind them, so
  // it is written last. A 10-character name leaves one blank at offset 12.
  EncodeBlankPadded(record.data() + kPolicyNameOffset, kSingleModulePolicyNameWidth,
                    header.fileBaseName);
  return record;
}

void UnpackHeaderRecordSingleModule(const PolicyRecordBuffer& record, PolicyHeaderRecord& header,
                                    bool highestLineNumberAsStored) {
  // UnpackHeaderRecord overwrites these three values, so they are copied before the call.
  const std::int16_t heldHighest = header.headerInts[kHighestLineNumber];
  const std::string heldText6 = header.headerTexts[6];
  const float heldReal10 = header.furtherReals[10];
  UnpackHeaderRecord(record, header);
  auto& ints = header.headerInts;
  // Keeps the larger number: held 5 and stored 3 give 5, held 5 and stored 8 give 8.
  if (!highestLineNumberAsStored && ints[kHighestLineNumber] < heldHighest) {
    ints[kHighestLineNumber] = heldHighest;
  }
  // A stored value up to 4 is kept as it is; a larger one is rebuilt from the three subline words.
  if (ints[kSublineBits] > 4) {
    // The words as stored, before they are turned into status numbers.
    std::int16_t bits = 0;
    for (int i = 0; i < 3; ++i) {
      const std::int16_t stored =
          DecodeInt16(record.data() + kHeaderIntsOffset + 2 * static_cast<std::size_t>(i));
      // Word 1 is two to the power 0, status 0, and sets no bit. Words 2, 1, 4 set bits 0 and 2,
      // giving 1 + 4 = 5.
      if (stored > 1) bits = static_cast<std::int16_t>(bits | (1 << i));
    }
    ints[kSublineBits] = bits;
  }
  // A 4 can be the stored value or come from the rebuild above, when only the third subline's word
  // is above 1, so this test has to come second.
  if (ints[kSublineBits] == 4 || ints[kSublineBits] == 16) {
    for (int i = 0; i < 4; ++i) ints[13 + i] = ints[4 + i];
  }
  header.headerTexts[6] = heldText6;
  header.furtherReals[10] = heldReal10;
  // The name is read again at its full 11 bytes; the last three belong to it here, so
  // carriedAfterName is reset to blanks.
  header.fileBaseName =
      DecodeBlankPadded(record.data() + kPolicyNameOffset, kSingleModulePolicyNameWidth);
  header.carriedAfterName = BlankBytes<3>();
}

PolicyRecordBuffer PackCoverageLineSingleModule(const CoverageLineRecord& line,
                                                bool thirdWorksheetRow) {
  // The check runs before packing, so a bad kind yields no record.
  CheckSublineKind(line.lineInts[kSublineKind], line.lineInts[kLineIndex]);
  return PackSingleModuleLine(line, thirdWorksheetRow);
}

// Kinds outside 0 to 2 are not rejected here: kind 5, an error in the function above, is packed.
PolicyRecordBuffer PackCoverageLineSingleModuleByKind(const CoverageLineRecord& line,
                                                      bool thirdWorksheetRow) {
  return PackSingleModuleLine(line, thirdWorksheetRow);
}

void UnpackCoverageLineSingleModule(const PolicyRecordBuffer& record, bool thirdWorksheetRow,
                                    std::int16_t lineStatus, CoverageLineRecord& line) {
  // The newer unpacking sets lineFlags, but in this form those bytes are blank, so the held flags
  // are put back afterwards.
  const std::int16_t heldFlags = line.lineFlags;
  UnpackCoverageLine(record, thirdWorksheetRow, line);
  line.lineFlags = heldFlags;
  line.lineInts[kLineStatus] = lineStatus;
  for (std::size_t set = 0; set < 2; ++set) {
    for (std::size_t group = 0; group < 3; ++group) {
      for (std::size_t cell = 1; cell <= 2; ++cell) {
        // In the record the two cells of a group lie side by side, while the array has the cell
        // subscript before the group. Set 1, group 2, cell 2 is at 565 + 24 + 16 + 4 = 609, the
        // last four bytes before 613. Cells count from 1, so subscript 0 is not touched here.
        const std::size_t offset = kLimitCellsOffset + 24 * set + 8 * group + 4 * (cell - 1);
        line.limitCells[set][cell][group] = DecodeReal(record.data() + offset);
      }
    }
  }
  line.limitCellsReadBlank.fill(false);
  line.carriedAfterWord = BlankBytes<2>();
  line.carriedAfterFlags = BlankBytes<4>();
}

namespace {

// Offsets within the 7800 record's carried bytes (the record's byte 523 on).
constexpr std::size_t kTexasCodeOffset = 12;
// Three reals take 12 bytes and the int16 code two more, so the row starts at 14 and ends at 14 +
// 40 = 54.
constexpr std::size_t kTexasRowOffset = 14;
static_assert(kTexasRowOffset + 4 * 10 == kTexasManualFieldsSize);
// The functions below use a raw pointer without bounds checks; a carried tail under 54 bytes would
// let them run past its end.
static_assert(kTexasManualFieldsSize <=
              std::tuple_size_v<decltype(ManualLinesRecord::carriedTail)>);

}  // namespace

TexasManualFields TexasManualFieldsOf(const ManualLinesRecord& record) {
  const std::uint8_t* p = record.carriedTail.data();
  TexasManualFields fields;
  for (std::size_t i = 0; i < fields.reals.size(); ++i) fields.reals[i] = DecodeReal(p + 4 * i);
  fields.code = DecodeInt16(p + kTexasCodeOffset);
  for (std::size_t i = 0; i < fields.row.size(); ++i) {
    // The last element, i = 9, is at 14 + 36 = 50, which is bytes 573-576 of the record.
    fields.row[i] = DecodeReal(p + kTexasRowOffset + 4 * i);
  }
  return fields;
}

// Uses the same offsets as TexasManualFieldsOf, so a layout change has to be made in both.
void SetTexasManualFields(ManualLinesRecord& record, const TexasManualFields& fields) {
  std::uint8_t* p = record.carriedTail.data();
  for (std::size_t i = 0; i < fields.reals.size(); ++i) EncodeReal(p + 4 * i, fields.reals[i]);
  EncodeInt16(p + kTexasCodeOffset, fields.code);
  for (std::size_t i = 0; i < fields.row.size(); ++i) {
    EncodeReal(p + kTexasRowOffset + 4 * i, fields.row[i]);
  }
}

}  // namespace zq::formats
