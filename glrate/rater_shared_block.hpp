// RaterSharedBlock: the values a re-rating pass hands to the program it
// chains to. Both sides are built from this one declaration and exchange it
// in the fixed little-endian layout of the pass's generation (block_layout.hpp):
//
//   offset 0  uint16  layout version
//   offset 2  uint32  length of the whole encoding in bytes
//   offset 6  the members in the order of VisitMembers (rater_shared_block.cpp):
//             int16 fields as 2 bytes, reals as 4-byte IEEE singles, code
//             bytes as 1 byte, texts as a 1-byte length and a field of their
//             fixed capacity (zero bytes behind the text); a text of more
//             than 255 characters (classRecordText) has a 2-byte length.
//
// The layouts differ in the size of the line table. A layout must not
// change without a new version: the receiving programs refuse a version
// they do not know.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/class_group_file.hpp"
#include "formats/code_factor_file.hpp"
#include "formats/coverage_line_record.hpp"
#include "formats/factor_file.hpp"
#include "formats/index_table_file.hpp"
#include "formats/limit_list_file.hpp"
#include "formats/ny_rating_rows_file.hpp"
#include "formats/rate_reduction_file.hpp"
#include "formats/rate_table_file.hpp"
#include "formats/territory_file.hpp"
#include "glrate/block_layout.hpp"
#include "glrate/line_bounds.hpp"
#include "glrate/pass_registers.hpp"
#include "glrate/policy_values.hpp"
#include "glrate/prompt_field_types.hpp"
#include "glrate/startup_tables.hpp"

namespace zq::glrate {

using LineTable = std::array<std::array<std::int16_t, kMaxLineTableEntries>, 5>;

struct RaterSharedBlock {
  // The generation-18 layout's version.
  static constexpr std::uint16_t kVersion = kGeneration18Layout.version;

  // The layout this block is exchanged in, fixed by the build that makes it
  // or read from the block received.
  BlockLayout layout = kGeneration18Layout;

  // Text capacities of the layout (they are part of it).
  static constexpr std::size_t kPackedStringCapacity = 101;
  static constexpr std::size_t kFileNameCapacity = 12;
  static constexpr std::size_t kParameterTextCapacity = 128;
  static constexpr std::size_t kRegionTextCapacity = 60;
  static constexpr std::size_t kPathCapacity = 80;
  static constexpr std::size_t kTitleCapacity = 100;      // title and dictionary words
  static constexpr std::size_t kTableTextCapacity = 255;  // texts read from table files

  static constexpr int kHeaderIntCount = 51;
  // headerInts(31): the hand-over value classRefreshDone.
  static constexpr int kHeaderClassRefreshDone = 31;

  // ZQWORK record 1.
  std::array<std::int16_t, 21> settings{};  // S(0)..S(9) from ZQWORK, S(10)..S(20) the profile
  std::array<std::int16_t, 6> colourAttributes{};
  std::array<std::uint8_t, 14> frameCharacters{};
  std::array<std::string, 9> packedStrings;
  std::string profileFileName;               // N(0), 12 characters as stored
  std::array<std::string, 6> drivePrefixes;  // D(0)..D(5): letter and ":"

  // Company profile.
  std::array<std::string, 11> profileNames;    // 9 characters each
  std::array<std::int16_t, 4> profileCodes{};  // V(0)..V(3)
  std::array<std::int16_t, 7> companyCodes{};  // K(0)..K(6)

  // ZQP.
  std::array<std::string, 6> parameterStrings;  // P(0)..P(5); P(0) the file-name suffix
  std::string rateTableFileName;
  std::string classGroupFileName;
  std::array<std::int16_t, 21> parameterIntegers{};  // N(0)..N(20)

  // Region file.
  std::array<std::string, 44> regionStrings;
  std::uint8_t regionFlag = ' ';
  std::array<std::array<std::int16_t, 7>, 12> productTable{};
  std::array<std::array<float, 41>, 2> regionTotals{};
  std::array<std::int16_t, 12> regionCodes{};

  // Revision record and loss-cost check.
  std::string revisionId;                         // 6 characters
  std::array<std::string, 16> revisionFileNames;  // 12 characters each, blanks kept
  std::int16_t lossCostFlag = 0;
  std::int16_t lossCostRevision = 0;
  std::int16_t multiplierIndexRecord = 0;
  std::string multiplierFileName;

  // The pass.
  std::array<std::int16_t, kPassRegisterCount> passRegisters{};
  // policy.header.headerInts travel here.
  std::int16_t transactionCode = 0;
  std::int16_t isTransaction3 = 0;
  std::int16_t labelMode = 0;
  std::int16_t thirdWorksheetRow = 0;
  std::string titleText;
  std::int16_t titleCursorRow = 0;
  std::int16_t tablesReadMarker = 0;
  std::string policyFileName;
  std::string regionFileName;

  // Rating tables of the revision, loaded at start-up.
  formats::RateTables rateTables;
  formats::ClassGroupList classGroupList;
  formats::RatingMatrix ratingMatrix{};
  formats::RatingTableKeys ratingTableKeys{};
  formats::LimitLists limitLists{};
  formats::CodeFactorTables codeFactorTables;
  formats::RateReductionTables rateReductionTables;
  formats::FactorRows factorRows{};
  formats::TerritoryTables territoryTables;
  formats::NyRatingRows nyRatingRows;  // at most formats::kNyRatingRowsCapacity rows

  // Tables read from program data at start-up.
  StartupTables startupTables;
  // The policy header's texts, reals, further reals and group integers 0-8
  // travel here.

  // Values of the state builds for the quote program: the surcharge
  // answer as the header held it and the surcharge line's amounts 0 and 1
  // (West Virginia, Hawaii, New Jersey), the Louisiana exception answer.
  std::int16_t surchargeAnswerCopy = 0;
  std::array<float, 2> surchargeLineAmounts{};
  std::int16_t louisianaAnswer = 0;
  // The single-module layouts only (layout.singleModuleTables), behind
  // their own tables: amount 0 of manual line 0 as the policy stored it
  // (California and Hawaii).
  float surchargeStoredAmount = 0.0f;
  // Texas (layout.texasValues): the worksheet lists of program data, and
  // the Texas fields of the manual-coverage record as read (bytes 523-534,
  // 535-536, 537-576), element 6 of the row the second real negated.
  static constexpr std::size_t kTexasWorksheetTextCapacity = 10;
  std::array<std::string, 3> texasWorksheetTexts;
  std::array<std::int16_t, 3> texasWorksheetFormats{};
  std::array<float, 3> texasManualReals{};
  std::int16_t texasManualCode = 0;
  std::array<float, 10> texasManualRow{};

  // The prompt and field table of the quote screens with its choice lists,
  // and the answer fields it names that live nowhere else in the block.
  static constexpr std::size_t kPromptTextCapacity = 255;
  PromptFieldTable promptTable;
  PromptLists promptLists;
  std::array<float, 6> limitFactorValues{};
  // The memo text and the package rows travel here.

  // The policy values: the header, package, manual-coverage and memo
  // records as the pass refreshes them in place (the start-up sets some
  // header values before the policy is read). They travel as the record
  // stores them; what the record holds in memory only (group integers 9
  // and 10, carried bytes, the name, the marker, the memo's copy of the
  // manual sub-status) does not.
  PolicyValues policy;
  // The rest of the header, the line table, slot 0 and the records travel
  // behind the prompt table, then the classification lookup and the limit
  // steps' values.
  static constexpr std::size_t kClassRecordTextCapacity = 300;
  static constexpr std::array<std::size_t, 5> kLineTextCapacities = formats::kLineTextWidths;
  // lineTable[row][line number]: row 0 the record, 1 the subline, 2 the
  // status, 3 cleared with them, 4 the record of the secondary line. The
  // layout's lineTableEntries of each row are used and travel; the room
  // behind them stays 0.
  LineTable lineTable{};
  // Slot 0 of the line tables: the current line as last unpacked and
  // packed. Its type, line word, the current line values A and B and its
  // carried bytes are not part of the block; they travel in the record only.
  formats::CoverageLineRecord slot;
  // "ON" when this pass looked every coverage line up again, else "OFF".
  std::string classRefresh;
  // The classification lookup: the last key searched, whether it was found
  // (1, 0) and the text of the last class found (128, 250 or 300
  // characters). classLastRecord is held in startupIntegers(0).
  float classKey = 0.0f;
  std::int16_t classFound = 0;
  std::string classRecordText;
  // The increased-limits and deductible steps: the last list searched
  // (element 0 its length) and the working integers (g, t, k), k = 1..8
  // (8 the limit class code). The search registers are in passRegisters.
  std::array<std::int16_t, 102> limitList{};
  std::array<std::array<std::array<std::int16_t, 9>, 2>, 4> limitWorkIntegers{};

  // Generation 17 only (layout.lineChangeWords): the words "Unchanged",
  // "Added", "Amended", "Deleted" of program data for the program chained
  // to, and the override switch the factor choice reads.
  static constexpr std::size_t kLineChangeWordCapacity = 20;
  std::array<std::string, 4> lineChangeWords;
  std::int16_t overrideSwitch = 0;

  // The hand-over values.
  std::int16_t& handOver1() { return passRegisters[kRegisterHandOver1]; }
  std::int16_t& handOver2() { return passRegisters[kRegisterHandOver2]; }
  std::int16_t& handOver3() { return passRegisters[kRegisterHandOver3]; }
  std::int16_t& handOver4() { return passRegisters[kRegisterHandOver4]; }
  std::int16_t& classRefreshDone() { return policy.header.headerInts[kHeaderClassRefreshDone]; }
  std::int16_t handOver1() const { return passRegisters[kRegisterHandOver1]; }
  std::int16_t handOver2() const { return passRegisters[kRegisterHandOver2]; }
  std::int16_t handOver3() const { return passRegisters[kRegisterHandOver3]; }
  std::int16_t handOver4() const { return passRegisters[kRegisterHandOver4]; }
  std::int16_t classRefreshDone() const {
    return policy.header.headerInts[kHeaderClassRefreshDone];
  }

  // Policy values that live in the pass registers and the header groups.
  std::int16_t& packageFlag() { return passRegisters[kRegisterPackageFlag]; }
  std::int16_t& statusRecordNumber() { return passRegisters[kRegisterStatusRecord]; }
  std::int16_t& manualRecordNumber() { return passRegisters[kRegisterManualRecord]; }
  std::int16_t& memoRecordNumber() { return passRegisters[kRegisterMemoRecord]; }
  std::int16_t& refreshSteps() { return passRegisters[kRegisterRefreshSteps]; }
  std::int16_t& classLastRecord() { return startupTables.startupIntegers[0]; }
  std::int16_t packageFlag() const { return passRegisters[kRegisterPackageFlag]; }
  std::int16_t statusRecordNumber() const { return passRegisters[kRegisterStatusRecord]; }
  std::int16_t manualRecordNumber() const { return passRegisters[kRegisterManualRecord]; }
  std::int16_t memoRecordNumber() const { return passRegisters[kRegisterMemoRecord]; }
  std::int16_t refreshSteps() const { return passRegisters[kRegisterRefreshSteps]; }
  std::int16_t classLastRecord() const { return startupTables.startupIntegers[0]; }
  // Active coverage lines of subline s (group integer 3); DosError 9
  // outside 0..2.
  std::int16_t& activeLines(int s);
  std::int16_t activeLines(int s) const;

  // What the records hold in memory only, as a received block has it: the
  // pass starts from this, so that one run in one program and a block
  // handed over behave alike.
  void ForgetValuesNotCarried();

  // Drive prefixes by role.
  const std::string& programDrive() const { return drivePrefixes[0]; }
  const std::string& policyDrive() const { return drivePrefixes[1]; }
  const std::string& dataDrive() const { return drivePrefixes[2]; }
  const std::string& workDrive() const { return drivePrefixes[3]; }

  // Revision file name i = 1..16 as stored; DosError 9 outside.
  const std::string& RevisionFileName(int i) const;
  // Row of the product table; DosError 9 outside 0..11.
  const std::array<std::int16_t, 7>& ProductRow(int row) const;

  // In the block's layout. A text longer than its capacity is DosError 6
  // (it would not survive).
  std::vector<std::uint8_t> Encode() const;
  // The same into `out`, of EncodedBlockSize() zero bytes (DosError 5 for
  // another size).
  void EncodeInto(std::span<std::uint8_t> out) const;
  // A block of any layout of kBlockLayouts, or only of `expected`. DosError
  // 62 for a short or long block, DosError 5 for another version.
  static RaterSharedBlock Decode(std::span<const std::uint8_t> bytes);
  static RaterSharedBlock Decode(std::span<const std::uint8_t> bytes, const BlockLayout& expected);
  static std::size_t EncodedSize(const BlockLayout& layout = kGeneration18Layout);
  // The same for this block's layout.
  std::size_t EncodedBlockSize() const;

  friend bool operator==(const RaterSharedBlock&, const RaterSharedBlock&) = default;
};

}  // namespace zq::glrate
