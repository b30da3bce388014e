#include "glrate/state_steps.hpp"

#include <algorithm>
#include <string>

#include "formats/coding.hpp"
#include "glrate/numerics.hpp"

namespace zq::glrate {
namespace {

// Manual line 0 in the 7800 record: label at bytes 3-42, amounts at 43-46,
// 47-50 and 51-54. The positions are those of the record and must not change.
constexpr std::size_t kLine0LabelOffset = 2;
// 2 + 40 = 42, the zero-based offset of byte 43; the three amounts follow at 42, 46 and 50.
constexpr std::size_t kLine0AmountsOffset = kLine0LabelOffset + kManualLabelWidth;

}  // namespace

bool ManualLineFree(const formats::ManualLinesRecord& manual, int line) {
  const std::string& label = manual.manualLabels.at(static_cast<std::size_t>(line));
  const bool blank = std::all_of(label.begin(), label.end(), [](char c) { return c == ' '; });
  return blank && manual.manualReals.at(static_cast<std::size_t>(line))[0] == 0.0f;
}

bool IsSurchargeLabel(std::string_view label, std::string_view surchargeLabel) {
  return label.substr(0, surchargeLabel.size()) == surchargeLabel;
}

void ReserveSurchargeLine(formats::ManualLinesRecord& manual, std::string_view surchargeLabel) {
  if (IsSurchargeLabel(manual.manualLabels[0], surchargeLabel) ||
      manual.manualReals[0][0] == 0.0f) {
    return;
  }
  int f = kManualLineCount - 1;
  for (int line = 0; line < kManualLineCount; ++line) {
    if (ManualLineFree(manual, line)) {
      f = line;
      break;
    }
  }
  for (int e = f; e >= 1; --e) {
    manual.manualLabels[static_cast<std::size_t>(e)] =
        manual.manualLabels[static_cast<std::size_t>(e - 1)];
    manual.manualReals[static_cast<std::size_t>(e)] =
        manual.manualReals[static_cast<std::size_t>(e - 1)];
  }
  manual.manualReals[0] = {0.0f, 0.0f, 0.0f};
}

void RewriteHigaLabel(formats::ManualLinesRecord& manual) {
  std::string& label = manual.manualLabels[0];
  if (label.substr(0, kHigaLabel.size()) != kHigaLabel) return;
  std::string rewritten(kHawaiiSurchargeLabel);
  // The new label takes 34 of the 40 characters, so at most six of the old tail survive: " 94" and
  // three of its padding blanks.
  if (label.size() > kHigaLabel.size()) rewritten += label.substr(kHigaLabel.size());
  if (rewritten.size() > kManualLabelWidth) rewritten.resize(kManualLabelWidth);
  label = std::move(rewritten);
}

void ClearCarriedSurchargeLine(formats::PolicyRecordBuffer& buffer, std::int16_t& surchargeAnswer) {
  if (surchargeAnswer != kAnswerYes) return;
  std::fill_n(buffer.begin() + kLine0LabelOffset, kManualLabelWidth, std::uint8_t{' '});
  for (std::size_t k = 0; k < 3; ++k) {
    formats::EncodeReal(buffer.data() + kLine0AmountsOffset + 4 * k, 0.0f);
  }
  surchargeAnswer = kAnswerNo;
}

float SurchargeStoredAmount(const formats::PolicyRecordBuffer& buffer,
                            std::int16_t transactionCode) {
  if (transactionCode >= 4) return 0.0f;
  return formats::DecodeReal(buffer.data() + kLine0AmountsOffset);
}

void ConvertClaimsMadePolicy(std::int16_t& policyType, std::int16_t& handOver3) {
  if (policyType != kClaimsMade) return;
  policyType = kOccurrence;
  handOver3 = SetBit(handOver3, 0);
  handOver3 = SetBit(handOver3, 6);
}

}  // namespace zq::glrate
