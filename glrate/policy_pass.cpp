// The pass over the policy work file: the header, the count, the record
// loop and its handlers. The status refresh steps are in status_refresh.cpp,
// the finish in policy_finish.cpp.
#include "glrate/policy_pass.hpp"

#include <algorithm>

#include "formats/single_module_policy_records.hpp"
#include "glrate/classification_lookup.hpp"
#include "glrate/numerics.hpp"
#include "glrate/pass_step.hpp"
#include "glrate/progress_line.hpp"
#include "glrate/single_module_steps.hpp"
#include "glrate/state_steps.hpp"
#include "platform/dos_error.hpp"
#include "platform/screen.hpp"

namespace zq::glrate {
namespace {

using formats::CoverageLineRecord;
using formats::PolicyRecordBuffer;
using platform::DosError;
namespace dos_error = platform::dos_error;

// Bytes 638-639 of the manual-coverage record: the sub-status word.
constexpr std::size_t kManualSubStatusOffset = 637;

// Header integers the pass interprets.
constexpr int kSublineBits = 3;
constexpr int kRecordCount = 9;
constexpr int kPass3Marker = 27;
constexpr int kHighestLineNumber = 33;
constexpr int kActiveLineCount = 34;
// Group integer 3 counts the active lines of a subline; group integer 8 of
// group 3 is the multiplier option.
constexpr int kActiveLinesInt = 3;
constexpr int kMultiplierOptionGroup = 3;
constexpr int kMultiplierOptionInt = 8;

// The 16-bit integer a region text holds as its two bytes (0 when shorter).
std::int16_t RegionTextInt16(const std::string& text) {
  if (text.size() < 2) return 0;
  return formats::DecodeInt16(reinterpret_cast<const std::uint8_t*>(text.data()));
}

}  // namespace

PolicyFileImage PolicyFileImage::FromBytes(std::span<const std::uint8_t> bytes) {
  PolicyFileImage image;
  const std::size_t whole = bytes.size() / formats::kPolicyRecordSize;
  image.records.resize(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * formats::kPolicyRecordSize),
                formats::kPolicyRecordSize, image.records[i].begin());
  }
  image.partialTail.assign(
      bytes.begin() + static_cast<std::ptrdiff_t>(whole * formats::kPolicyRecordSize), bytes.end());
  return image;
}

std::vector<std::uint8_t> PolicyFileImage::Bytes() const {
  std::vector<std::uint8_t> bytes(records.size() * formats::kPolicyRecordSize + partialTail.size());
  auto out = bytes.begin();
  for (const PolicyRecordBuffer& record : records)
    out = std::copy(record.begin(), record.end(), out);
  std::copy(partialTail.begin(), partialTail.end(), out);
  return bytes;
}

std::span<const std::uint8_t> PolicyFileImage::Bytes(std::vector<std::uint8_t>& room) const {
  static_assert(sizeof(PolicyRecordBuffer) == formats::kPolicyRecordSize);
  if (partialTail.empty()) {
    return {reinterpret_cast<const std::uint8_t*>(records.data()),
            records.size() * formats::kPolicyRecordSize};
  }
  room = Bytes();
  return room;
}

PolicyRecordBuffer PolicyFileImage::Get(std::int64_t recordNumber) const {
  if (recordNumber < 1) {
    throw DosError(dos_error::kBadRecordNumber,
                   "Bad record number " + std::to_string(recordNumber));
  }
  if (recordNumber > RecordCount()) return PolicyRecordBuffer{};
  return records[static_cast<std::size_t>(recordNumber - 1)];
}

void PolicyFileImage::Put(std::int64_t recordNumber, const PolicyRecordBuffer& record) {
  if (recordNumber < 1) {
    throw DosError(dos_error::kBadRecordNumber,
                   "Bad record number " + std::to_string(recordNumber));
  }
  if (recordNumber > RecordCount()) {
    // A record written past the end covers the partial record there.
    records.resize(static_cast<std::size_t>(recordNumber), PolicyRecordBuffer{});
    partialTail.clear();
  }
  records[static_cast<std::size_t>(recordNumber - 1)] = record;
}

PolicyPass::PolicyPass(RaterSharedBlock& block, const PolicyPassTables& tables, int handOverMode,
                       platform::Screen* screen, PolicyLevelSteps steps)
    : block_(block),
      tables_(tables),
      handOverMode_(handOverMode),
      screen_(screen),
      steps_(std::move(steps)),
      values_(block.policy),
      lineTable_(block.lineTable),
      slot_(block.slot) {}

std::int16_t& PolicyPass::Header(int i) {
  CheckSubscript(i, 0, RaterSharedBlock::kHeaderIntCount - 1, "headerInts");
  return values_.header.headerInts[static_cast<std::size_t>(i)];
}

std::int16_t& PolicyPass::LineTableCell(int row, int lineNumber) {
  CheckSubscript(row, 0, 4, "lineTable row");
  CheckSubscript(lineNumber, 0, block_.layout.LastLineNumber(), "lineTable");
  return lineTable_[static_cast<std::size_t>(row)][static_cast<std::size_t>(lineNumber)];
}

std::int16_t PolicyPass::LineTable(int row, int lineNumber) const {
  CheckSubscript(row, 0, 4, "lineTable row");
  CheckSubscript(lineNumber, 0, block_.layout.LastLineNumber(), "lineTable");
  return lineTable_[static_cast<std::size_t>(row)][static_cast<std::size_t>(lineNumber)];
}

bool PolicyPass::ThirdWorksheetRow() const {
  return !tables_.build->forms.thirdWorksheetRowSwitch || block_.thirdWorksheetRow != 0;
}

std::int16_t& PolicyPass::Status(int lineNumber) {
  return LineTableCell(kLineStatusRow, lineNumber);
}

PolicyFileImage PolicyPass::Refresh(PolicyFileImage stored) {
  image_ = std::move(stored);
  if (image_.RecordCount() < 1) {
    throw DosError(dos_error::kInputPastEnd,
                   "Input past end: the policy work file holds no header record");
  }
  // The header values start from what start-up set (the record length,
  // the highest line number, the revision id in header text 6).
  // The package, manual-coverage and memo values start empty: those of an
  // earlier pass would be written into a policy that has no such record.
  block_.ForgetValuesNotCarried();
  values_.package = {};
  values_.manual = {};
  values_.memo = {};
  values_.header.headerTexts[6] = block_.revisionId;
  classValues_ =
      ClassLookupValues{block_.classKey, block_.classLastRecord(), block_.classFound,
                        block_.classRecordText, block_.passRegisters[kRegisterClassSteps]};
  lineTable_ = {};
  // Record numbers of an earlier pass would name records of another file.
  block_.passRegisters[kRegisterStatusRecord] = 0;
  block_.passRegisters[kRegisterManualRecord] = 0;
  block_.passRegisters[kRegisterMemoRecord] = 0;

  ReadPolicyHeader();
  CountPolicyRecords();
  RefreshPolicyRecords();
  if (steps_.selectFactors) steps_.selectFactors(values_);
  if (steps_.limitFactors) steps_.limitFactors(values_);
  if (steps_.deductibleFactors) steps_.deductibleFactors(values_);
  TestPackageStatuses();
  PrepareSublineStates();
  SweepManualLines();
  FinishPolicyPass();

  StorePolicyValues();
  classFile_.reset();
  return std::move(image_);
}

namespace {

void CutText(std::string& text, std::size_t width) {
  if (text.size() > width) text.resize(width);
}

template <std::size_t N>
void CutTexts(std::array<std::string, N>& texts, std::size_t width) {
  for (std::string& text : texts) CutText(text, width);
}

}  // namespace

void PolicyPass::StorePolicyValues() {
  for (std::size_t t = 0; t < values_.header.headerTexts.size(); ++t) {
    CutText(values_.header.headerTexts[t], formats::kHeaderTextWidths[t]);
  }
  for (std::size_t t = 0; t < slot_.lineTexts.size(); ++t) {
    CutText(slot_.lineTexts[t], formats::kLineTextWidths[t]);
  }
  CutTexts(slot_.lineCodes, formats::kLineCodeWidth);
  CutTexts(values_.package.packageCodes, formats::kPackageCodeWidth);
  CutTexts(values_.manual.manualLabels, formats::kManualLabelWidth);
  CutText(values_.memo.memoText, formats::kMemoTextWidth);
  // What the records hold in memory only stays with the pass.
  block_.ForgetValuesNotCarried();
  block_.classRefresh = classRefreshOn_ ? "ON" : "OFF";
  block_.classKey = classValues_.classKey;
  block_.classLastRecord() = classValues_.classLastRecord;
  block_.classFound = classValues_.classFound;
  block_.classRecordText = classValues_.classRecordText;
}

void PolicyPass::ReadPolicyHeader() {
  const StepScope numbered(25200);
  formats::PolicyHeaderRecord& header = values_.header;
  const PolicyRecordBuffer buffer = image_.Get(1);
  const std::int16_t type = formats::RecordTypeWord(buffer.data());
  if (type != static_cast<std::int16_t>(formats::PolicyRecordType::kHeader)) {
    throw DosError(dos_error::kIllegalFunctionCall,
                   "Illegal function call: record 1 of the policy work file has type " +
                       std::to_string(type) + ", not a policy header");
  }
  if (Forms().policyHeader == PolicyHeaderForm::kSingleModule) {
    // The highest line number, the subline bits, text 6 and further real 10
    // are that form's own.
    formats::UnpackHeaderRecordSingleModule(buffer, header,
                                            tables_.build->highestLineNumberAsStored);
  } else {
    const std::int16_t keptHighest = Header(kHighestLineNumber);
    const std::string keptText6 = header.headerTexts[6];
    formats::UnpackHeaderRecord(buffer, header);
    Header(kHighestLineNumber) = std::max(Header(kHighestLineNumber), keptHighest);
    header.headerTexts[6] = keptText6;
  }
  if (tables_.build->AsksSurchargeQuestion()) {
    block_.surchargeAnswerCopy = Header(kSurchargeAnswerInt);
  }

  if (Forms().policyHeader != PolicyHeaderForm::kSingleModule) {
    if (Header(kSublineBits) > 4) {
      std::int16_t bits = 0;
      for (int s = 0; s < kSublines; ++s) {
        if (Header(s) > 1) bits = SetBit(bits, s);
      }
      Header(kSublineBits) = bits;
    }
    if (Header(kSublineBits) == 4 || Header(kSublineBits) == 16) {
      for (int i = 0; i < 4; ++i) Header(13 + i) = Header(4 + i);
    }
  }
  if (RegionTextInt16(block_.regionStrings[23]) == 1) {
    const int column = block_.labelMode - 1;
    CheckSubscript(column, 0, 3, "rateFactorTable3");
    header.furtherReals[9] = ChooseFactor(
        header.furtherReals[9], tables_.rateFactorTable3[0][static_cast<std::size_t>(column)],
        tables_.overrideSwitch);
  }
  header.groups[kMultiplierOptionGroup].ints[kMultiplierOptionInt] =
      MultiplierOptionFromFlag(block_.lossCostFlag);
  if (steps_.selectFactors) steps_.selectFactors(values_);
  if (tables_.build->convertClaimsMade) {
    ConvertClaimsMadePolicy(Header(kPolicyTypeInt), block_.handOver3());
  }
  if (Header(RaterSharedBlock::kHeaderClassRefreshDone) == 0) {
    classRefreshOn_ = true;
    Header(RaterSharedBlock::kHeaderClassRefreshDone) = 1;
  } else {
    classRefreshOn_ = false;
  }
}

void PolicyPass::CountPolicyRecords() {
  const StepScope numbered(25300);
  const std::int64_t count = image_.RecordCount();
  if (count > 32767) {
    throw DosError(dos_error::kOverflow,
                   "Overflow: the policy work file holds " + std::to_string(count) + " records");
  }
  Header(kRecordCount) = static_cast<std::int16_t>(count);
  block_.passRegisters[kRegisterPreset0] = 1;
  block_.passRegisters[kRegisterPreset23] = 1;
  refreshSteps_ = 0;
  Header(kActiveLineCount) = 0;
  for (int s = 0; s < kSublines; ++s)
    values_.header.groups[static_cast<std::size_t>(s)].ints[kActiveLinesInt] = 0;
  block_.passRegisters[kRegisterRefreshSteps] = 0;
  if (handOverMode_ == 3) return;
  if (TransactionIs(3)) {
    if (Header(kPass3Marker) == 1) refreshSteps_ = SetBit(refreshSteps_, 1);
  } else if (block_.ProductRow(block_.parameterIntegers[3])[5] == 0) {
    refreshSteps_ = SetBit(refreshSteps_, 2);
  }
  if (refreshSteps_ != 0) refreshSteps_ = SetBit(refreshSteps_, 3);
  block_.passRegisters[kRegisterRefreshSteps] = refreshSteps_;
}

void PolicyPass::RefreshPolicyRecords() {
  const StepScope numbered(25350);
  // The bound is read again before each record.
  for (std::int64_t number = 2; number <= Header(kRecordCount); ++number) {
    const PolicyRecordBuffer buffer = image_.Get(number);
    const std::int16_t type = formats::RecordTypeWord(buffer.data());
    block_.passRegisters[kRegisterCurrentRecord] = static_cast<std::int16_t>(number);
    block_.passRegisters[kRegisterCurrentType] = type;
    try {
      if (formats::IsCoverageLineType(type)) {
        RefreshCodeLine(number);
      } else if (formats::IsSecondaryLineType(type)) {
        // The generation-16 family leaves them alone, as any other type.
        if (Forms().indexesSecondaryLines) IndexSecondaryLine(number);
      } else if (type == static_cast<std::int16_t>(formats::PolicyRecordType::kPackage)) {
        RefreshStatusRecord(number);
      } else if (type == static_cast<std::int16_t>(formats::PolicyRecordType::kManualLines)) {
        RefreshManualLines(number);
      } else if (type == static_cast<std::int16_t>(formats::PolicyRecordType::kMemo)) {
        RefreshPolicy7900Record(number);
      }
      // Freed slots and other types are skipped.
    } catch (const DosError& e) {
      throw DosError(e.code(),
                     std::string(e.what()) + " (policy record " + std::to_string(number) + ")");
    }
  }
}

void PolicyPass::RefreshCodeLine(std::int64_t recordNumber) {
  PolicyRecordBuffer buffer = image_.Get(recordNumber);
  const int n = CheckedLineNumber(formats::DecodeInt16(buffer.data() + 2), recordNumber,
                                  block_.layout.LastLineNumber());
  const int s = CheckedSubline(formats::DecodeInt16(buffer.data() + 4), recordNumber);
  const std::int16_t status = BitNumber(formats::DecodeInt16(buffer.data() + 6));
  LineTableCell(kLineRecordRow, n) = static_cast<std::int16_t>(recordNumber);
  LineTableCell(kLineSublineRow, n) = static_cast<std::int16_t>(s);
  Status(n) = status;

  if (status <= kStatusAmended || (TransactionIs(5) && status == kStatusDeleted)) {
    ++values_.header.groups[static_cast<std::size_t>(s)].ints[kActiveLinesInt];
    ++Header(kActiveLineCount);
  }
  if (block_.regionCodes.at(static_cast<std::size_t>(block_.parameterIntegers[3])) == 0 &&
      n > Header(kHighestLineNumber)) {
    Header(kHighestLineNumber) = static_cast<std::int16_t>(n);
  }
  block_.passRegisters[kRegisterHighestLine] = Header(kHighestLineNumber);

  CoverageLineRecord& line = slot_;
  if (classRefreshOn_) {
    UnpackCurrentLine(buffer, line);
    LookUpClassification(line);
    buffer = PackCurrentLine(line);
    image_.Put(recordNumber, buffer);
  }
  if (refreshSteps_ != 0) {
    UnpackCurrentLine(buffer, line);
    ShowProgress(line);
    ApplyRefreshSteps(line);
    if (Status(n) != kStatusDoesNotExist) {
      buffer = PackCurrentLine(line);
    } else {
      const StepScope clear(9100);
      buffer = formats::ClearWorkRecord();
    }
    ShowProgress(line);
    image_.Put(recordNumber, buffer);
  }
}

void PolicyPass::IndexSecondaryLine(std::int64_t recordNumber) {
  const int n = CheckedLineNumber(formats::DecodeInt16(image_.Get(recordNumber).data() + 2),
                                  recordNumber, block_.layout.LastLineNumber());
  LineTableCell(kLineSecondaryRow, n) = static_cast<std::int16_t>(recordNumber);
}

void PolicyPass::RefreshStatusRecord(std::int64_t recordNumber) {
  block_.passRegisters[kRegisterStatusRecord] = static_cast<std::int16_t>(recordNumber);
  formats::Unpack7700Record(image_.Get(recordNumber), values_.package);
  if (TestBit(refreshSteps_, 1)) PackageStep1();
  if (TestBit(refreshSteps_, 2)) PackageStep2();
  if (TestBit(refreshSteps_, 3)) PackageStep3();
}

void PolicyPass::RefreshManualLines(std::int64_t recordNumber) {
  const StepScope numbered(25800);
  block_.passRegisters[kRegisterManualRecord] = static_cast<std::int16_t>(recordNumber);
  const BuildSettings& build = *tables_.build;
  formats::ManualLinesRecord& manual = values_.manual;
  PolicyRecordBuffer buffer = image_.Get(recordNumber);
  if (build.manualLines == ManualLineHandling::kCarriedLineCleared) {
    ClearCarriedSurchargeLine(buffer, Header(kSurchargeAnswerInt));
  }
  if (Forms().manualCoverage == ManualCoverageForm::kSingleModule) {
    // The stored word goes its own way to the sub-status; the rest of the
    // record unpacks as any other.
    const std::int16_t stored = formats::DecodeInt16(buffer.data() + kManualSubStatusOffset);
    formats::EncodeInt16(buffer.data() + kManualSubStatusOffset, 1);
    formats::Unpack7800Record(buffer, manual);
    manual.manualSubStatus = ManualSubStatusFromStored(stored, block_.transactionCode);
    if (build.manualLines == ManualLineHandling::kTexasFields) {
      TakeTexasManualFields(formats::TexasManualFieldsOf(manual), block_);
    }
    const SingleModuleManualInputs inputs{
        block_.transactionCode, handOverMode_, refreshSteps_, RegionMultiplier(),
        build.SurchargeBuild() ? build.surchargeLabel : std::string_view{}};
    const bool refreshed =
        RefreshManualLinesSingleModule(manual, inputs, block_.surchargeLineAmounts);
    // Not under hand-over mode 3, which stops before the amounts.
    if (refreshed && build.manualLines == ManualLineHandling::kStoredFirstAmount) {
      block_.surchargeStoredAmount = SurchargeStoredAmount(buffer, block_.transactionCode);
    }
    return;
  }
  formats::Unpack7800Record(buffer, manual);
  std::int16_t& subStatus = manual.manualSubStatus;
  if (!(subStatus > 0 && block_.isTransaction3 == 0)) subStatus = 1;
  const bool surchargeLine = build.SurchargeBuild();
  if (surchargeLine) {
    if (build.rewriteHigaLabel) RewriteHigaLabel(manual);
    ReserveSurchargeLine(manual, build.surchargeLabel);
  }
  if (handOverMode_ == 3) return;
  if (TestBit(refreshSteps_, 1) || TestBit(refreshSteps_, 2)) {
    for (auto& row : manual.manualReals) row[1] = 0.0f;
  }
  if (block_.transactionCode > 3) SetManualAmounts();
  if (TransactionIs(1) && TestBit(refreshSteps_, 2)) subStatus = 4;
  if (surchargeLine && block_.transactionCode < 4) {
    block_.surchargeLineAmounts = {manual.manualReals[0][0], manual.manualReals[0][1]};
  }
  if (TransactionIs(4) || TransactionIs(6) || TransactionIs(7) || TransactionIs(8)) {
    subStatus = 6;
  } else if (TransactionIs(5)) {
    subStatus = 3;
  }
  if (subStatus == 0) subStatus = 1;
  if (build.resetSurchargeAnswer) {
    manual.manualReals[0][0] = 0.0f;
    Header(kSurchargeAnswerInt) = kAnswerNo;
  }
}

void PolicyPass::RefreshPolicy7900Record(std::int64_t recordNumber) {
  block_.passRegisters[kRegisterMemoRecord] = static_cast<std::int16_t>(recordNumber);
  formats::Unpack7900Record(image_.Get(recordNumber), values_.memo);
}

float PolicyPass::RegionMultiplier() const {
  const std::string& text = block_.regionStrings[22];
  if (text.size() < 4) return 0.0f;
  return formats::DecodeReal(reinterpret_cast<const std::uint8_t*>(text.data()));
}

void PolicyPass::SetManualAmounts() {
  const float multiplier = RegionMultiplier();
  for (auto& row : values_.manual.manualReals) {
    const float amount0 = row[0];
    const float sign = amount0 > 0.0f ? 1.0f : (amount0 < 0.0f ? -1.0f : 0.0f);
    const float scaled = amount0 * multiplier;
    row[1] = sign * RoundAbsToWhole(scaled);
  }
}

void PolicyPass::UnpackCurrentLine(const PolicyRecordBuffer& buffer, CoverageLineRecord& line) {
  const StepScope numbered(7300);
  block_.passRegisters[kRegisterProgressWord] = kWordReading;
  switch (tables_.build->forms.coverageLines) {
    case CoverageLineForm::kWithLineFlags:
      formats::UnpackCoverageLine(buffer, ThirdWorksheetRow(), line);
      break;
    case CoverageLineForm::kWithoutLineFlags:
      formats::UnpackCoverageLineOld(buffer, ThirdWorksheetRow(), line);
      break;
    case CoverageLineForm::kNebraska:
      formats::UnpackCoverageLineNE(buffer, line);
      break;
    case CoverageLineForm::kSingleModule:
    case CoverageLineForm::kSingleModuleByKind: {
      // The status is the line table's for the line number just read.
      const int n = CheckedLineNumber(formats::DecodeInt16(buffer.data() + 2), 0,
                                      block_.layout.LastLineNumber());
      formats::UnpackCoverageLineSingleModule(buffer, ThirdWorksheetRow(), Status(n), line);
      break;
    }
  }
  // Values A and B are not per slot: reading a line sets them, so a line
  // that no step reopens is written back with its own.
  currentLineValueA_ = line.currentLineValueA;
  currentLineValueB_ = line.currentLineValueB;
}

PolicyRecordBuffer PolicyPass::PackCurrentLine(CoverageLineRecord& line) {
  const StepScope numbered(8300);
  block_.passRegisters[kRegisterProgressWord] = kWordSaving;
  line.lineInts[formats::kLineStatus] = Status(line.lineInts[formats::kLineIndex]);
  // The line is built in a blank buffer: nothing of the stored record
  // survives but what the fields hold.
  line.carriedThirdRow = formats::BlankBytes<92>();
  line.carriedAfterWord = formats::BlankBytes<2>();
  line.carriedAfterFlags = formats::BlankBytes<4>();
  line.limitCellsReadBlank.fill(false);
  line.currentLineValueA = currentLineValueA_;
  line.currentLineValueB = currentLineValueB_;
  const std::int16_t marker = block_.passRegisters[kRegisterRecordMarker];
  if (marker < 0 || marker > 255) {
    throw DosError(dos_error::kIllegalFunctionCall,
                   "Illegal function call: record marker " + std::to_string(marker));
  }
  line.recordMarker = static_cast<std::uint8_t>(marker);
  switch (tables_.build->forms.coverageLines) {
    case CoverageLineForm::kWithLineFlags:
      break;
    case CoverageLineForm::kWithoutLineFlags:
      return formats::PackCoverageLineOld(line, ThirdWorksheetRow());
    case CoverageLineForm::kNebraska:
      return formats::PackCoverageLineNE(line);
    case CoverageLineForm::kSingleModule:
      return formats::PackCoverageLineSingleModule(line, ThirdWorksheetRow());
    case CoverageLineForm::kSingleModuleByKind:
      return formats::PackCoverageLineSingleModuleByKind(line, ThirdWorksheetRow());
  }
  return formats::PackCoverageLine(line, ThirdWorksheetRow());
}

void PolicyPass::ShowProgress(const CoverageLineRecord& line) {
  if (screen_ == nullptr) return;
  if (tables_.build->progressLineNeedsClassCode && line.lineFactors[0] == 0.0f) return;
  const bool saving = block_.passRegisters[kRegisterProgressWord] == kWordSaving;
  ShowProgressLine(*screen_, saving ? tables_.savingWord : tables_.readingWord,
                   line.lineInts[formats::kLineIndex], line.lineFactors[0], line.lineTexts[0],
                   block_.colourAttributes[3], block_.colourAttributes[1]);
}

void PolicyPass::LookUpClassification(CoverageLineRecord& line) {
  const StepScope numbered(19000);
  // The file is opened once for the pass rather than once per line: the
  // search reads the same records either way.
  if (!classFile_) {
    classFile_ = formats::ClassificationFile::OpenOnDrive(block_.programDrive(),
                                                          block_.RevisionFileName(16));
  }
  glrate::LookUpClassification(*classFile_, line, classValues_, Forms().classification);
  block_.passRegisters[kRegisterClassSteps] = classValues_.stepCounter;
}

}  // namespace zq::glrate
