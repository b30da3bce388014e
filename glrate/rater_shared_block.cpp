/*
 * Turns a RaterSharedBlock into a fixed-length byte image and back. One walk over the block's
 * members is run with three interchangeable visitors: one adds up sizes, one writes and one reads.
 * Encoding measures the layout, puts the version and total size in front and lets the writer
 * follow the walk. Decoding checks those two values against the layout before the reader takes the
 * same walk. The block's layout decides which optional parts and how many table entries take part,
 * so it must be set before measuring, writing or reading.
 */
#include "glrate/rater_shared_block.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "formats/coding.hpp"
#include "platform/dos_error.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

// The version takes 2 bytes at offset 0 and the total size 4 bytes at offset 2, so the first
// member starts at offset 6. EncodeInto and Decode both rely on these offsets.
constexpr std::size_t kPreambleSize = 6;
// Header texts travel in fields of 10 whatever their record width.
constexpr std::size_t kHeaderTextCapacity = 10;
// Group integers 0-8 travel; 9 and 10 are held in memory only.
constexpr std::size_t kCarriedGroupInts = 9;

// Block is deduced as const when measuring or writing and as non-const when reading, so one body
// serves both directions. The order of calls is the order of bytes. Swapping two calls of equal
// size keeps the total size unchanged, so Decode could not notice the change unless the layout
// version changed too.
template <typename Io, typename Block>
void VisitRatingTables(Io& io, Block& b) {
  constexpr std::size_t kText = RaterSharedBlock::kTableTextCapacity;
  auto& rt = b.rateTables;
  io.Ints(rt.rateTableInts);
  io.Int(rt.groupColumnCount);
  io.Int(rt.groupLineCount);
  for (auto& row : rt.rateFactorTable1) io.Ints(row);
  for (auto& row : rt.rateFactorTable2) io.Ints(row);
  for (auto& row : rt.rateFactorTable3) io.Reals(row);

  auto& cg = b.classGroupList;
  for (auto& column : cg.value) io.Reals(column);
  io.Texts(cg.names, formats::ClassGroupRecord::kNameWidth);
  io.Texts(cg.codeTexts, 8);
  io.Ints(cg.codeBytes);

  for (auto& row : b.ratingMatrix) io.Ints(row);
  io.Ints(b.ratingTableKeys);
  // The layout sets how many entries of a row travel, at 2 bytes each. Entries past that count are
  // neither written nor read, so after Decode they hold whatever a new block starts with. The
  // count must not exceed the row's length.
  for (auto& row : b.limitLists) {
    io.Ints(std::span(row).first(static_cast<std::size_t>(b.layout.limitLists)));
  }

  auto& cf = b.codeFactorTables;
  io.Int(cf.CodeFactorCount);
  io.Reals(cf.headerFactors);
  io.Ints(cf.CodeFactorCodes);
  for (auto& factor : cf.CodeFactors) io.Reals(factor);

  auto& rr = b.rateReductionTables;
  for (auto& row : rr.RateReductionValues) io.Ints(row);
  for (auto& column : rr.RateReductionRows) io.Texts(column, kText);
  io.Int(rr.rateReductionEnabled);

  for (auto& column : b.factorRows) io.Reals(column);

  auto& tt = b.territoryTables;
  io.Int(tt.TerritoryCount);
  io.Texts(tt.TerritoryLines, kText);
  io.Text(tt.TerritoryTrailer, kText);

  io.RatingRows(b.nyRatingRows);
}

template <typename Io, typename Tables>
void VisitStartupTables(Io& io, Tables& t) {
  constexpr std::size_t kText = RaterSharedBlock::kTitleCapacity;
  io.Ints(t.workingIntegers);
  io.Reals(t.workingSingles);
  io.Texts(t.workingTexts, kText);
  io.Text(t.ruleLine, 78);
  io.Text(t.formFeed1, 1);
  io.Text(t.formFeed2, 1);
  io.Texts(t.formatImages, 10);
  io.Texts(t.yesNoList, 3);
  io.Texts(t.lineOfBusinessNames, 24);
  io.Texts(t.functionKeyTexts, 2);
  io.Text(t.returnCaption, 6);
  io.Text(t.inputSuffix, 2);
  io.Texts(t.furtherWorkingValues, kText);
  io.Ints(t.escapeClassTable);
  io.Texts(t.promptDictionary, kText);
  io.Text(t.programTitle, kText + 2);
  io.Bytes(t.blankRecord);
  io.Ints(t.stepCodeTable);
  io.Ints(t.startupIntegers);
  for (auto& couple : t.fieldLists) io.Ints(couple);
  for (auto& row : t.tableLetters) io.Texts(row, 1);
  for (auto& row : t.worksheetSteps) io.Texts(row, 10);
  for (auto& row : t.worksheetFormats) io.Ints(row);
  // A range takes 25 bytes: 1 for the length of the name, 16 for its room, and 4 for either bound.
  for (auto& range : t.classGroupRanges) {
    io.Text(range.name, 16);
    io.Int32(range.low);
    io.Int32(range.high);
  }
  for (auto& line : t.shortWorksheets) io.Texts(line, 10);
  for (auto& line : t.shortWorksheetFormats) io.Ints(line);
  for (auto& entry : t.packageRowTable) io.Ints(entry);
  for (auto& row : t.statusMap) io.Ints(row);
  io.Texts(t.statusNames, 20);
  io.Ints(t.statusMasks);
  io.Ints(t.powerTable);
}

// Walks the members in layout order; the same walk encodes, decodes and
// measures, so the three cannot drift apart.
// The choice lists of the prompt table, in the order of PromptLists.
template <typename Io, typename Lists>
void VisitPromptLists(Io& io, Lists& l) {
  constexpr std::size_t kItem = RaterSharedBlock::kRegionTextCapacity;
  io.Texts(l.sublineNames, kItem);
  io.Texts(l.exposureBases, kItem);
  io.Texts(l.printOptions, kItem);
  io.Texts(l.printoutTypes, kItem);
  io.Texts(l.policyMenu, kItem);
  io.Texts(l.sublineMenu, kItem);
  io.Texts(l.codeMenu, kItem);
  io.Texts(l.ratingKinds, kItem);
  io.Texts(l.roundingBases, kItem);
  io.Texts(l.tables123, kItem);
  io.Texts(l.tablesABC, kItem);
  io.Texts(l.policyTypes, kItem);
  io.Texts(l.maturityYears, kItem);
  io.Texts(l.exclusions, kItem);
  io.Texts(l.transitionYears, kItem);
  io.Texts(l.limitsProcedures, RaterSharedBlock::kTitleCapacity);
  io.Texts(l.premiumBases, kItem);
  // These are raw bytes without a length in front, unlike the texts around them, so they take
  // exactly the size of the array.
  io.Bytes(l.premiumBaseUnits);
  io.Texts(l.deductibleKinds, kItem);
  io.Texts(l.deductibleTypes, kItem);
  io.Texts(l.codeTypes, kItem);
  io.Texts(l.packageGroups, kItem);
}

// The refreshed policy values of the pass, behind everything else.
template <typename Io, typename Block>
void VisitPolicyValues(Io& io, Block& b) {
  auto& header = b.policy.header;
  io.Ints(header.furtherInts);
  // The groups are walked once per field, not once per group: the twin integers of all groups come
  // first, then the reals of all groups, then the words, codes and factors. Merging these loops
  // would keep the size but move the values to other offsets.
  for (auto& group : header.groups) {
    for (auto& twin : group.twinInts) io.Ints(twin);
  }
  for (auto& group : header.groups) io.Reals(group.reals);
  for (auto& group : header.groups) io.Int(group.word);
  for (auto& group : header.groups) io.Ints(group.codes);
  for (auto& group : header.groups) io.Reals(group.factors);
  // Both dimensions come from the layout, so this table takes 2 bytes times rows times entries.
  // Neither number may exceed the array's own bounds, as nothing here checks them.
  for (std::size_t row = 0; row < static_cast<std::size_t>(b.layout.lineTableRows); ++row) {
    io.Ints(std::span(b.lineTable[row]).first(static_cast<std::size_t>(b.layout.lineTableEntries)));
  }

  auto& slot = b.slot;
  io.Ints(slot.lineInts);
  // The texts differ in width, so text t takes its room from entry t of the capacity table. The
  // two lists must stay in step; a changed capacity shifts whatever follows.
  for (std::size_t t = 0; t < slot.lineTexts.size(); ++t) {
    io.Text(slot.lineTexts[t], RaterSharedBlock::kLineTextCapacities[t]);
  }
  io.Reals(slot.lineFactors);
  for (auto& row : slot.worksheet) io.Reals(row);
  io.Reals(slot.lineAmounts);
  for (auto& set : slot.limitCells) {
    for (auto& cells : set) io.Reals(cells);
  }
  io.Int(slot.lineFlags);
  io.Texts(slot.lineCodes, formats::kLineCodeWidth);
  io.Int(slot.lineSubStatus);

  auto& package = b.policy.package;
  io.Ints(package.packageInts);
  io.Ints(package.packageStatuses);
  io.Texts(package.packageCodes, formats::kPackageCodeWidth);
  for (auto& couple : package.packageCouples) io.Reals(couple);

  auto& manual = b.policy.manual;
  io.Texts(manual.manualLabels, formats::kManualLabelWidth);
  for (auto& line : manual.manualReals) io.Reals(line);
  io.Int(manual.manualSubStatus);
  for (auto& group : b.policy.memo.memoReals) {
    for (auto& row : group) io.Reals(row);
  }

  io.Text(b.classRefresh, 3);
  io.Real(b.classKey);
  io.Int(b.classFound);
  // The length is stored in 2 bytes here instead of 1, which lets this text go beyond 255
  // characters.
  io.LongText(b.classRecordText, RaterSharedBlock::kClassRecordTextCapacity);
  io.Ints(b.limitList);
  for (auto& group : b.limitWorkIntegers) {
    for (auto& set : group) io.Ints(set);
  }
  // This group is present only in layouts that ask for it. The flag is read from the block itself,
  // so measuring, writing and reading agree as long as the block carries the right layout.
  if (b.layout.lineChangeWords) {
    io.Texts(b.lineChangeWords, RaterSharedBlock::kLineChangeWordCapacity);
    io.Int(b.overrideSwitch);
  }
}

// Fixes the byte order of the whole image behind the preamble. A member added, removed, resized or
// moved here changes the format, so blocks encoded earlier can no longer be read under the same
// version. A member left out of the walk does not travel and comes back with its initial value;
// ForgetValuesNotCarried resets such members of the policy and the slot in memory.
template <typename Io, typename Block>
void VisitMembers(Io& io, Block& b) {
  io.Ints(b.settings);
  io.Ints(b.colourAttributes);
  io.Bytes(b.frameCharacters);
  io.Texts(b.packedStrings, RaterSharedBlock::kPackedStringCapacity);
  io.Text(b.profileFileName, RaterSharedBlock::kFileNameCapacity);
  io.Texts(b.drivePrefixes, 2);

  io.Texts(b.profileNames, 9);
  io.Ints(b.profileCodes);
  io.Ints(b.companyCodes);

  io.Texts(b.parameterStrings, RaterSharedBlock::kParameterTextCapacity);
  io.Text(b.rateTableFileName, RaterSharedBlock::kParameterTextCapacity);
  io.Text(b.classGroupFileName, RaterSharedBlock::kParameterTextCapacity);
  io.Ints(b.parameterIntegers);

  io.Texts(b.regionStrings, RaterSharedBlock::kRegionTextCapacity);
  io.Byte(b.regionFlag);
  for (auto& row : b.productTable) io.Ints(row);
  for (auto& totals : b.regionTotals) io.Reals(totals);
  io.Ints(b.regionCodes);

  io.Text(b.revisionId, 6);
  io.Texts(b.revisionFileNames, RaterSharedBlock::kFileNameCapacity);
  io.Int(b.lossCostFlag);
  io.Int(b.lossCostRevision);
  io.Int(b.multiplierIndexRecord);
  io.Text(b.multiplierFileName, RaterSharedBlock::kFileNameCapacity);

  io.Ints(b.passRegisters);
  io.Ints(b.policy.header.headerInts);
  io.Int(b.transactionCode);
  io.Int(b.isTransaction3);
  io.Int(b.labelMode);
  io.Int(b.thirdWorksheetRow);
  io.Text(b.titleText, RaterSharedBlock::kRegionTextCapacity);
  io.Int(b.titleCursorRow);
  io.Int(b.tablesReadMarker);
  io.Text(b.policyFileName, RaterSharedBlock::kPathCapacity);
  io.Text(b.regionFileName, RaterSharedBlock::kPathCapacity);

  VisitRatingTables(io, b);
  VisitStartupTables(io, b.startupTables);
  auto& header = b.policy.header;
  io.Texts(header.headerTexts, kHeaderTextCapacity);
  io.Reals(header.headerReals);
  io.Reals(header.furtherReals);
  // A group gives 9 integers, 18 bytes, from the front of its array. The same constant marks where
  // ForgetValuesNotCarried starts clearing, so the carried and the cleared part meet without a
  // gap.
  for (auto& group : header.groups)
    io.Ints(std::span(group.ints).template first<kCarriedGroupInts>());

  io.Int(b.surchargeAnswerCopy);
  io.Reals(b.surchargeLineAmounts);
  io.Int(b.louisianaAnswer);

  io.Int(b.promptTable.slotCount);
  io.Texts(b.promptTable.texts, RaterSharedBlock::kPromptTextCapacity);
  for (auto& columns : b.promptTable.columns) io.Ints(columns);
  VisitPromptLists(io, b.promptLists);
  io.Reals(b.limitFactorValues);
  io.Text(b.policy.memo.memoText, formats::kMemoTextWidth);
  for (auto& row : b.policy.package.packageRows) io.Reals(row);

  VisitPolicyValues(io, b);

  // The two optional groups close the image, and either can be present without the other. When
  // both are, the rounding group comes first.
  if (b.layout.singleModuleTables) {
    io.Reals(b.startupTables.roundingBases);
    io.Reals(b.startupTables.smallSingles);
    io.Real(b.surchargeStoredAmount);
  }
  if (b.layout.texasValues) {
    io.Texts(b.texasWorksheetTexts, RaterSharedBlock::kTexasWorksheetTextCapacity);
    io.Ints(b.texasWorksheetFormats);
    io.Reals(b.texasManualReals);
    io.Int(b.texasManualCode);
    io.Reals(b.texasManualRow);
  }
}

// Adds up the room each member takes and ignores the values. Text lengths and the number of rating
// rows in use make no difference, which is why one size per layout is enough. The amounts must
// equal the steps by which Writer and Reader advance, or they would run past the end of the
// buffer.
class Measurer {
 public:
  void Int(const std::int16_t&) { size += 2; }
  template <typename Range>
  void Ints(const Range& a) {
    size += 2 * std::size(a);
  }
  template <typename Range>
  void Reals(const Range& a) {
    size += 4 * std::size(a);
  }
  void Byte(const std::uint8_t&) { size += 1; }
  template <std::size_t N>
  void Bytes(const std::array<std::uint8_t, N>&) {
    size += N;
  }
  void Int32(const std::int32_t&) { size += 4; }
  // A count, then room for every row the layout holds.
  void RatingRows(const formats::NyRatingRows&) {
    // The count takes 2 bytes and a row 12: 4 for the code and 4 for either real. A block with 3
    // rows in use takes as much room as a full one.
    size += 2 + 12 * static_cast<std::size_t>(formats::kNyRatingRowsCapacity);
  }
  void Real(const float&) { size += 4; }
  // One length byte comes before the full capacity. A 78-character field therefore takes 79 bytes,
  // even when its text is empty.
  void Text(const std::string&, std::size_t capacity) { size += 1 + capacity; }
  void LongText(const std::string&, std::size_t capacity) { size += 2 + capacity; }
  template <std::size_t N>
  void Texts(const std::array<std::string, N>&, std::size_t capacity) {
    size += N * (1 + capacity);
  }
  std::size_t size = 0;
};

// Writes straight into the block's buffer, which is zero-filled and sized
// beforehand: one pass, no growth.
// Writes into zero room and leaves zero values unwritten: a page of the
// block that holds only zeros is then never touched.
class Writer {
 public:
  explicit Writer(std::uint8_t* out) : out_(out) {}
  void Int(const std::int16_t& v) {
    if (v != 0) formats::EncodeInt16(out_, v);
    // The position moves on even when a zero was skipped, so later values keep their offsets.
    out_ += 2;
  }
  template <typename Range>
  void Ints(const Range& a) {
    for (const std::int16_t v : a) Int(v);
  }
  template <typename Range>
  void Reals(const Range& a) {
    for (const float v : a) Real(v);
  }
  void Real(const float& v) {
    // The bits are compared, not the value: negative zero equals 0.0 but has its sign bit set, so
    // it counts as non-zero here and is passed to the encoder.
    if (std::bit_cast<std::uint32_t>(v) != 0) formats::EncodeReal(out_, v);
    out_ += 4;
  }
  void Byte(const std::uint8_t& v) {
    if (v != 0) *out_ = v;
    ++out_;
  }
  void Int32(const std::int32_t& v) {
    if (v != 0) formats::EncodeInt32(out_, v);
    out_ += 4;
  }
  void RatingRows(const formats::NyRatingRows& rows) {
    // Checked before the count is written, since surplus rows would overwrite the members that
    // follow.
    if (rows.size() > static_cast<std::size_t>(formats::kNyRatingRowsCapacity)) {
      throw DosError(dos_error::kOverflow, "too many rating rows for the shared block");
    }
    Int(static_cast<std::int16_t>(rows.size()));
    for (const formats::NyRatingRow& row : rows) {
      Int32(row.code);
      Real(row.first);
      Real(row.second);
    }
    // The rows beyond the count are zero, as the buffer already is.
    out_ += 12 * (static_cast<std::size_t>(formats::kNyRatingRowsCapacity) - rows.size());
  }
  template <std::size_t N>
  void Bytes(const std::array<std::uint8_t, N>& a) {
    std::memcpy(out_, a.data(), N);
    out_ += N;
  }
  // Stores the length in one byte, then the characters, and steps over the full room. "ABC" in a
  // field of 10 gives the byte 3, three characters and 7 bytes left at zero, 11 in total. An empty
  // text writes nothing, as its length byte is already zero. The capacity must be at most 255 for
  // the length to fit its byte.
  void Text(const std::string& text, std::size_t capacity) {
    CheckFits(text, capacity);
    if (!text.empty()) {
      *out_ = static_cast<std::uint8_t>(text.size());
      std::memcpy(out_ + 1, text.data(), text.size());
    }
    out_ += 1 + capacity;
  }
  // A text longer than a length byte can count: a 16-bit length.
  void LongText(const std::string& text, std::size_t capacity) {
    CheckFits(text, capacity);
    if (!text.empty()) {
      formats::EncodeFixed16(out_, static_cast<std::uint16_t>(text.size()));
      std::memcpy(out_ + 2, text.data(), text.size());
    }
    out_ += 2 + capacity;
  }
  template <std::size_t N>
  void Texts(const std::array<std::string, N>& a, std::size_t capacity) {
    for (const std::string& t : a) Text(t, capacity);
  }

 private:
  // A text that exactly fills its room is accepted; a longer one is refused rather than cut. The
  // exception leaves the walk midway, so a buffer handed to EncodeInto may then be partly written.
  // Encode discards its own buffer in that case.
  static void CheckFits(const std::string& text, std::size_t capacity) {
    if (text.size() > capacity) {
      throw DosError(dos_error::kOverflow, "text too long for the shared block: \"" + text + "\"");
    }
  }
  std::uint8_t* out_;
};

// Takes values from the image in the order Writer put them there. It does not look for the end of
// the data itself: Decode has already matched the byte count to the measured size, and the steps
// taken here add up to that size.
class Reader {
 public:
  explicit Reader(const std::uint8_t* data) : data_(data) {}
  void Int(std::int16_t& v) {
    v = formats::DecodeInt16(data_ + pos_);
    pos_ += 2;
  }
  // A forwarding reference is needed because the walk passes temporary spans as well as whole
  // arrays. The elements are still changed in place, since a span refers to the block's own
  // storage.
  template <typename Range>
  void Ints(Range&& a) {
    for (std::int16_t& v : a) Int(v);
  }
  template <typename Range>
  void Reals(Range&& a) {
    for (float& v : a) Real(v);
  }
  void Real(float& v) {
    v = formats::DecodeReal(data_ + pos_);
    pos_ += 4;
  }
  void Byte(std::uint8_t& v) { v = data_[pos_++]; }
  void Int32(std::int32_t& v) {
    v = formats::DecodeInt32(data_ + pos_);
    pos_ += 4;
  }
  void RatingRows(formats::NyRatingRows& rows) {
    std::int16_t count = 0;
    Int(count);
    // The count is checked before it is used as a size: a negative one would turn into a huge
    // unsigned number in assign.
    if (count < 0 || count > formats::kNyRatingRowsCapacity) {
      throw DosError(dos_error::kInputPastEnd,
                     "damaged shared block: rating-row count " + std::to_string(count));
    }
    rows.assign(static_cast<std::size_t>(count), {});
    // Runs over the full capacity, not just the count, to bring the position to the next member.
    // With a count of 2, rows 0 and 1 are kept and the remaining ones are read and dropped.
    for (int i = 0; i < formats::kNyRatingRowsCapacity; ++i) {
      formats::NyRatingRow row;
      Int32(row.code);
      Real(row.first);
      Real(row.second);
      if (i < count) rows[static_cast<std::size_t>(i)] = row;
    }
  }
  template <std::size_t N>
  void Bytes(std::array<std::uint8_t, N>& a) {
    for (std::uint8_t& v : a) v = data_[pos_++];
  }
  void Text(std::string& text, std::size_t capacity) {
    // A length beyond the capacity would pull bytes of the next member into this text. The
    // position later advances by the capacity, not by the length, so a short text does not shift
    // what follows.
    const std::size_t length = data_[pos_];
    if (length > capacity) {
      throw DosError(dos_error::kInputPastEnd,
                     "damaged shared block: text length " + std::to_string(length));
    }
    text.assign(reinterpret_cast<const char*>(data_ + pos_ + 1), length);
    pos_ += 1 + capacity;
  }
  void LongText(std::string& text, std::size_t capacity) {
    // The 2-byte length is checked against the capacity before any character is copied.
    const std::size_t length = formats::DecodeFixed16(data_ + pos_);
    if (length > capacity) {
      throw DosError(dos_error::kInputPastEnd,
                     "damaged shared block: text length " + std::to_string(length));
    }
    text.assign(reinterpret_cast<const char*>(data_ + pos_ + 2), length);
    pos_ += 2 + capacity;
  }
  template <std::size_t N>
  void Texts(std::array<std::string, N>& a, std::size_t capacity) {
    for (std::string& t : a) Text(t, capacity);
  }

 private:
  const std::uint8_t* data_;
  std::size_t pos_ = 0;
};

}  // namespace

// Names are numbered from 1: name 1 is element 0 and name 16 is element 15. Any other number
// throws. The reference points into the block and is valid only as long as the block lives.
const std::string& RaterSharedBlock::RevisionFileName(int i) const {
  if (i < 1 || i > 16) {
    throw DosError(dos_error::kSubscriptOutOfRange, "revision file name " + std::to_string(i));
  }
  return revisionFileNames[static_cast<std::size_t>(i - 1)];
}

// Rows count from 0 to 11 here, without the shift by one that RevisionFileName makes. The result
// refers to the block's own row of 7 numbers, not to a copy.
const std::array<std::int16_t, 7>& RaterSharedBlock::ProductRow(int row) const {
  if (row < 0 || row > 11) {
    throw DosError(dos_error::kSubscriptOutOfRange, "product table row " + std::to_string(row));
  }
  return productTable[static_cast<std::size_t>(row)];
}

namespace {

// Accepts 0 up to and including kLastSubline, and checks the signed number before the cast, so a
// negative one cannot become a large index.
std::size_t ActiveLinesIndex(int s) {
  if (s < 0 || s > kLastSubline) {
    throw DosError(dos_error::kSubscriptOutOfRange, "activeLines(" + std::to_string(s) + ")");
  }
  return static_cast<std::size_t>(s);
}

}  // namespace

// Group integer 3 of group s counts its active lines.
std::int16_t& RaterSharedBlock::activeLines(int s) {
  return policy.header.groups[ActiveLinesIndex(s)].ints[3];
}
std::int16_t RaterSharedBlock::activeLines(int s) const {
  return policy.header.groups[ActiveLinesIndex(s)].ints[3];
}

// Sets policy and slot members that the walk skips back to the values of newly built records,
// without encoding anything. What the walk carries is left alone. When a member is added to the
// walk it must be taken out of this list, or a value that travels would be cleared here; a new
// member of these records that does not travel belongs in the list.
void RaterSharedBlock::ForgetValuesNotCarried() {
  const formats::PolicyHeaderRecord freshHeader;
  formats::PolicyHeaderRecord& h = policy.header;
  h.fileBaseName = freshHeader.fileBaseName;
  h.carriedAfterName = freshHeader.carriedAfterName;
  h.revisionId = freshHeader.revisionId;
  for (formats::PolicyHeaderGroup& group : h.groups) {
    // Clears integers 9 and up and leaves 0 to 8, which travel, as they are.
    std::fill(group.ints.begin() + kCarriedGroupInts, group.ints.end(), std::int16_t{0});
  }
  h.carriedTail = freshHeader.carriedTail;
  h.recordMarker = freshHeader.recordMarker;

  const formats::CoverageLineRecord freshSlot;
  slot.recordType = freshSlot.recordType;
  slot.limitCellsReadBlank = freshSlot.limitCellsReadBlank;
  slot.lineWord = freshSlot.lineWord;
  slot.currentLineValueA = freshSlot.currentLineValueA;
  slot.currentLineValueB = freshSlot.currentLineValueB;
  slot.carriedThirdRow = freshSlot.carriedThirdRow;
  slot.carriedAfterWord = freshSlot.carriedAfterWord;
  slot.carriedAfterFlags = freshSlot.carriedAfterFlags;
  slot.recordMarker = freshSlot.recordMarker;

  PolicyValues fresh;
  policy.package.carriedTail = fresh.package.carriedTail;
  policy.package.recordMarker = fresh.package.recordMarker;
  policy.manual.carriedTail = fresh.manual.carriedTail;
  policy.manual.recordMarker = fresh.manual.recordMarker;
  policy.memo.manualSubStatus = fresh.memo.manualSubStatus;
  policy.memo.carriedTail = fresh.memo.carriedTail;
  policy.memo.recordMarker = fresh.memo.recordMarker;
}

namespace {

// The measure reads no value, only the layout: a block of that layout at
// hand is measured rather than an empty one made (48 KB of fresh memory).
std::size_t MeasuredSize(const BlockLayout& layout, const RaterSharedBlock* sample) {
  Measurer m;
  if (sample != nullptr && sample->layout == layout) {
    VisitMembers(m, *sample);
  } else {
    RaterSharedBlock empty;
    empty.layout = layout;
    VisitMembers(m, empty);
  }
  return kPreambleSize + m.size;
}

std::size_t SizeOfLayout(const BlockLayout& layout, const RaterSharedBlock* sample) {
  // Measured once per layout, and only for a layout asked for: measuring
  // walks a whole block.
  static std::array<std::size_t, kBlockLayouts.size()> sizes{};
  for (std::size_t i = 0; i < kBlockLayouts.size(); ++i) {
    if (kBlockLayouts[i] != layout) continue;
    // Zero marks a layout not measured yet. A real size can never be zero, since the preamble
    // alone adds 6. Once a size is stored, later calls no longer look at the sample.
    if (sizes[i] == 0) sizes[i] = MeasuredSize(layout, sample);
    return sizes[i];
  }
  // A layout outside the known list has no place in the table, so it is measured again at each
  // call.
  return MeasuredSize(layout, sample);
}

// Returns the first known layout with this version, or null when there is none. The pointer refers
// to an entry of the constant table, so the caller does not own it.
const BlockLayout* KnownLayout(std::uint16_t version) {
  for (const BlockLayout& layout : kBlockLayouts) {
    if (layout.version == version) return &layout;
  }
  return nullptr;
}

}  // namespace

// Needs no block at hand, but the first call for a layout may have to build an empty one to
// measure.
std::size_t RaterSharedBlock::EncodedSize(const BlockLayout& layout) {
  return SizeOfLayout(layout, nullptr);
}

std::size_t RaterSharedBlock::EncodedBlockSize() const { return SizeOfLayout(layout, this); }

std::vector<std::uint8_t> RaterSharedBlock::Encode() const {
  // Zero-filled: the room behind each text and the unused rating rows stay 0.
  std::vector<std::uint8_t> out(EncodedBlockSize());
  EncodeInto(out);
  return out;
}

// Needs room of exactly the encoded size, already filled with zeros. Writer skips zero values and
// unused text room, so old bytes in a reused buffer would stay there and be read back as data.
void RaterSharedBlock::EncodeInto(std::span<std::uint8_t> out) const {
  const std::size_t size = EncodedBlockSize();
  if (out.size() != size) {
    throw DosError(dos_error::kIllegalFunctionCall,
                   "shared block room of " + std::to_string(out.size()) + " bytes, the layout takes " +
                       std::to_string(size));
  }
  formats::EncodeFixed16(out.data(), layout.version);
  // The stored size counts the 6 bytes of the preamble too, so it equals the length of the whole
  // image.
  formats::EncodeFixed32(out.data() + 2, static_cast<std::uint32_t>(size));
  Writer w(out.data() + kPreambleSize);
  VisitMembers(w, *this);
}

// Picks the layout from the version in the data, then leaves the remaining checks to the other
// overload. Use this one when blocks of several layouts may arrive, and the other when only one
// layout is acceptable.
RaterSharedBlock RaterSharedBlock::Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kPreambleSize) {
    throw DosError(dos_error::kInputPastEnd,
                   "shared block of " + std::to_string(bytes.size()) + " bytes");
  }
  const std::uint16_t version = formats::DecodeFixed16(bytes.data());
  const BlockLayout* layout = KnownLayout(version);
  if (layout == nullptr) {
    throw DosError(
        dos_error::kIllegalFunctionCall,
        "shared block version " + std::to_string(version) + " is not one this program reads");
  }
  return Decode(bytes, *layout);
}

RaterSharedBlock RaterSharedBlock::Decode(std::span<const std::uint8_t> bytes,
                                          const BlockLayout& expected) {
  // Checked here as well because callers can reach this overload directly, and the version and
  // size fields must exist before they are read.
  if (bytes.size() < kPreambleSize) {
    throw DosError(dos_error::kInputPastEnd,
                   "shared block of " + std::to_string(bytes.size()) + " bytes");
  }
  const std::uint16_t version = formats::DecodeFixed16(bytes.data());
  if (version != expected.version) {
    throw DosError(dos_error::kIllegalFunctionCall,
                   "shared block version " + std::to_string(version) + ", this program reads " +
                       std::to_string(expected.version));
  }
  RaterSharedBlock block;
  // The layout has to be set before the size is asked for and before the walk starts, as both
  // depend on it. The walk does not restore it from the data.
  block.layout = expected;
  const std::size_t size = block.EncodedBlockSize();
  // Both the bytes received and the size stored in the preamble must equal the layout's size. The
  // first comparison keeps Reader inside the data, and the second catches an image whose preamble
  // disagrees with its length.
  if (bytes.size() != size || formats::DecodeFixed32(bytes.data() + 2) != size) {
    throw DosError(dos_error::kInputPastEnd, "shared block of " + std::to_string(bytes.size()) +
                                                 " bytes, expected " + std::to_string(size));
  }
  Reader r(bytes.data() + kPreambleSize);
  // If a length or count turns out to be invalid, the exception discards the local block, so a
  // caller never receives a half-filled one.
  VisitMembers(r, block);
  return block;
}

}  // namespace zq::glrate
