// The single-module passes' forms of the policy work file records. They
// read and write the same 640-byte records as the newer passes (see
// policy_header_record.hpp and coverage_line_record.hpp for every field);
// these are the bytes they treat differently.
//
// Header, type 7000:
//   3-13    text 11      "G" + policy id + file-name suffix, one text of up to
//                        11 characters (the newer form writes 8 at 3-10)
//   26-31   int16 x 3    the stored power-of-two words of the subline
//                        statuses rebuild header integer 3 (see below)
//   151-160 text 10      header text 6: written, not read back
//   345-348 single       further real 10: written, not read back
// Coverage line, types 7101, 7201, 7301:
//   1-2     int16        7101 + 100 x sublineKind; a kind outside 0-2 is error 9
//                        (GLRB1-C: the type word of the newer codec)
//   7-8     bitint       lineStatus as the line table gives it for the line
//                        number of bytes 3-4, when packing and when unpacking
//   566-613 12 x single  limit cells as they stand: four blanks read as the
//                        single of bit pattern 20202020 and are written back so
//   616-623 blank        no line flags: 618-619 stay blank, nothing is read
//   624-627 single       current line value A
//   628-631 single       current line value B for type 7301, 0 for 7101, 7201
//                        (both are read back, so a line that no step sets
//                        keeps its own values, never the previous line's)
//
// Manual-coverage record, type 7800, of the Texas build (GLRC5): the first
// 54 carried bytes hold its Texas fields.
//   523-534 3 x single   the Texas reals
//   535-536 int16        the Texas code
//   537-576 10 x single  the Texas row
//
// The package, manual-coverage and memo records are the newer forms': the
// manual sub-status is stored as the power of two of its number at 638-639
// of the 7800 and 7900 records (these passes wrote the value 1 there,
// whatever the status, which lost the status of every stored policy).
#pragma once

#include <array>
#include <cstdint>

#include "formats/coverage_line_record.hpp"
#include "formats/policy_header_record.hpp"
#include "formats/policy_package_records.hpp"
#include "formats/policy_record.hpp"

namespace zq::formats {

// The width of the policy name at bytes 3-13.
inline constexpr std::size_t kSingleModulePolicyNameWidth = 11;

// Writes the header. `header.fileBaseName` is the policy name of up to 11
// characters; a longer one is cut so that the write ends at byte 13.
PolicyRecordBuffer PackHeaderRecordSingleModule(const PolicyHeaderRecord& header);

// Reads the header as these passes do: header integers 0-43 replace those
// in memory, except that integer 33 takes the stored value only when it is
// larger than the one held (always, with `highestLineNumberAsStored`, as
// one build reads it); when integer 3 is above 4 it becomes the sum of
// 2 to the i over the sublines i = 0, 1, 2 whose stored power-of-two word is
// above 1; when it is then 4 or 16, integers 13-16 := integers 4-7. Header
// text 6 and further real 10 keep the values held. Error 6 when a stored
// power-of-two word is not a power of two; memory is then unchanged.
void UnpackHeaderRecordSingleModule(const PolicyRecordBuffer& record, PolicyHeaderRecord& header,
                                    bool highestLineNumberAsStored = false);

// Writes the coverage line. The caller has set lineStatus from the line
// table. Error 9 for a subline kind outside 0-2, error 6 when a status
// cannot be stored as a power of two.
PolicyRecordBuffer PackCoverageLineSingleModule(const CoverageLineRecord& line,
                                                bool thirdWorksheetRow);

// The same with the newer codec's type word (GLRB1-C): 7101, 7201 or 7301
// for subline kind 0, 1 or 2, and for any other kind what
// CoverageLineTypeToWrite gives (the line's own coverage-line type).
PolicyRecordBuffer PackCoverageLineSingleModuleByKind(const CoverageLineRecord& line,
                                                      bool thirdWorksheetRow);

// Reads the coverage line into the slot; lineStatus := `lineStatus`, the
// status the line table holds for the line number just read. The line flags
// keep the value held.
void UnpackCoverageLineSingleModule(const PolicyRecordBuffer& record, bool thirdWorksheetRow,
                                    std::int16_t lineStatus, CoverageLineRecord& line);

// The Texas fields of a manual-coverage record: the leading bytes of its
// carried tail (bytes 523-576).
inline constexpr std::size_t kTexasManualFieldsSize = 54;

struct TexasManualFields {
  std::array<float, 3> reals{};
  std::int16_t code = 0;
  std::array<float, 10> row{};
  friend bool operator==(const TexasManualFields&, const TexasManualFields&) = default;
};

// Read from and written into the record's carried bytes; the bytes behind
// the fields are left as they are.
TexasManualFields TexasManualFieldsOf(const ManualLinesRecord& record);
void SetTexasManualFields(ManualLinesRecord& record, const TexasManualFields& fields);

}  // namespace zq::formats
