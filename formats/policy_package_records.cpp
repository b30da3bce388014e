/*
 * Converts the three optional records, types 7700, 7800 and 7900, between their structures and
 * 640-byte buffers. Each pack function blanks a buffer and writes the type word, the fields, the
 * carried bytes and the marker; its unpack partner reads the same offsets back. Unpacking decodes
 * the power-of-two words into locals before it touches the target. The unpack functions do not
 * look at the type word: the caller chooses the function by it.
 */
#include "formats/policy_package_records.hpp"

namespace zq::formats {
namespace {

// 0-based offsets of the stored layouts; they must not change.
constexpr std::size_t kPackageIntsOffset = 2;
constexpr std::size_t kPackageStatusesOffset = 84;
constexpr std::size_t kPackageCodesOffset = 96;
constexpr std::size_t kPackageCouplesOffset = 132;
constexpr std::size_t kPackageRowsOffset = 180;
constexpr std::size_t kPackageCarriedOffset = 612;
// These asserts prove that a field ends where the next begins, for instance 2 + 2 * 41 = 84, and
// that the carried bytes stop just before the marker at 639. The counts are literals and must
// follow the array sizes in the structures.
static_assert(kPackageIntsOffset + 2 * 41 == kPackageStatusesOffset);
static_assert(kPackageStatusesOffset + 2 * 6 == kPackageCodesOffset);
static_assert(kPackageCodesOffset + kPackageCodeWidth * 6 == kPackageCouplesOffset);
static_assert(kPackageCouplesOffset + 4 * 2 * 6 == kPackageRowsOffset);
static_assert(kPackageRowsOffset + 4 * 6 * 18 == kPackageCarriedOffset);
static_assert(kPackageCarriedOffset + 27 == kRecordMarkerOffset);

constexpr std::size_t kManualLinesOffset = 2;
constexpr std::size_t kManualLineSize = 52;
constexpr std::size_t kManualCarriedOffset = 522;
// Shared by the manual and memo layouts, which both keep this word in the two bytes before the
// marker. Moving it changes both records.
constexpr std::size_t kSubStatusOffset = 637;
static_assert(kManualLinesOffset + kManualLineSize * 10 == kManualCarriedOffset);
static_assert(kManualLabelWidth + 4 * 3 == kManualLineSize);
static_assert(kManualCarriedOffset + 115 == kSubStatusOffset);
static_assert(kSubStatusOffset + 2 == kRecordMarkerOffset);

constexpr std::size_t kMemoTextOffset = 2;
constexpr std::size_t kMemoRealsOffset = 242;
constexpr std::size_t kMemoCarriedOffset = 482;
static_assert(kMemoTextOffset + kMemoTextWidth == kMemoRealsOffset);
static_assert(kMemoRealsOffset + 4 * 60 == kMemoCarriedOffset);
static_assert(kMemoCarriedOffset + 155 == kSubStatusOffset);

}  // namespace

PolicyRecordBuffer Pack7700Record(const PolicyStatusRecord& s) {
  PolicyRecordBuffer r = BlankPolicyRecord();
  std::uint8_t* p = r.data();
  EncodeInt16(p, static_cast<std::int16_t>(PolicyRecordType::kPackage));
  for (std::size_t k = 0; k < s.packageInts.size(); ++k) {
    EncodeInt16(p + kPackageIntsOffset + 2 * k, s.packageInts[k]);
  }
  for (std::size_t k = 0; k < s.packageStatuses.size(); ++k) {
    // A status that has no stored power throws here, and the unfinished buffer is dropped with the
    // call.
    EncodeBitInt(p + kPackageStatusesOffset + 2 * k, s.packageStatuses[k]);
  }
  for (std::size_t k = 0; k < s.packageCodes.size(); ++k) {
    EncodeBlankPadded(p + kPackageCodesOffset + kPackageCodeWidth * k, kPackageCodeWidth,
                      s.packageCodes[k]);
  }
  for (std::size_t k = 0; k < s.packageCouples.size(); ++k) {
    for (std::size_t j = 0; j < 2; ++j) {
      // A couple takes 8 bytes. The last real, k = 5 and j = 1, lies at 132 + 40 + 4 = 176 and
      // ends at 180, where the rows start.
      EncodeReal(p + kPackageCouplesOffset + 8 * k + 4 * j, s.packageCouples[k][j]);
    }
  }
  for (std::size_t row = 0; row < s.packageRows.size(); ++row) {
    for (std::size_t j = 0; j < 6; ++j) {
      // Six singles make a row of 24 bytes: row 17, element 5 lies at 180 + 408 + 20 = 608, the
      // last four bytes before the carried part.
      EncodeReal(p + kPackageRowsOffset + 24 * row + 4 * j, s.packageRows[row][j]);
    }
  }
  EncodeCarried(p + kPackageCarriedOffset, s.carriedTail);
  p[kRecordMarkerOffset] = s.recordMarker;
  return r;
}

void Unpack7700Record(const PolicyRecordBuffer& r, PolicyStatusRecord& s) {
  const std::uint8_t* p = r.data();
  // Filled completely before s is changed: if the sixth status is the bad one, the first five must
  // not have reached s.
  std::array<std::int16_t, 6> statuses{};
  for (std::size_t k = 0; k < statuses.size(); ++k) {
    statuses[k] = DecodeBitInt(p + kPackageStatusesOffset + 2 * k, "a package status");
  }
  for (std::size_t k = 0; k < s.packageInts.size(); ++k) {
    s.packageInts[k] = DecodeInt16(p + kPackageIntsOffset + 2 * k);
  }
  s.packageStatuses = statuses;
  for (std::size_t k = 0; k < s.packageCodes.size(); ++k) {
    s.packageCodes[k] =
        DecodeBlankPadded(p + kPackageCodesOffset + kPackageCodeWidth * k, kPackageCodeWidth);
  }
  for (std::size_t k = 0; k < s.packageCouples.size(); ++k) {
    for (std::size_t j = 0; j < 2; ++j) {
      s.packageCouples[k][j] = DecodeReal(p + kPackageCouplesOffset + 8 * k + 4 * j);
    }
  }
  for (std::size_t row = 0; row < s.packageRows.size(); ++row) {
    for (std::size_t j = 0; j < 6; ++j) {
      s.packageRows[row][j] = DecodeReal(p + kPackageRowsOffset + 24 * row + 4 * j);
    }
  }
  // The 27 must equal the length of the member array, or the assignment does not compile.
  s.carriedTail = DecodeCarried<27>(p + kPackageCarriedOffset);
  s.recordMarker = p[kRecordMarkerOffset];
}

PolicyRecordBuffer Pack7800Record(const ManualLinesRecord& m) {
  PolicyRecordBuffer r = BlankPolicyRecord();
  std::uint8_t* p = r.data();
  EncodeInt16(p, static_cast<std::int16_t>(PolicyRecordType::kManualLines));
  EncodeBitInt(p + kSubStatusOffset, m.manualSubStatus);
  for (std::size_t line = 0; line < m.manualLabels.size(); ++line) {
    std::uint8_t* at = p + kManualLinesOffset + kManualLineSize * line;
    EncodeBlankPadded(at, kManualLabelWidth, m.manualLabels[line]);
    for (std::size_t k = 0; k < 3; ++k) {
      EncodeReal(at + kManualLabelWidth + 4 * k, m.manualReals[line][k]);
    }
  }
  EncodeCarried(p + kManualCarriedOffset, m.carriedTail);
  p[kRecordMarkerOffset] = m.recordMarker;
  return r;
}

void Unpack7800Record(const PolicyRecordBuffer& r, ManualLinesRecord& m) {
  const std::uint8_t* p = r.data();
  // Held in a local: if this throws, no label or real of m has been replaced yet.
  const std::int16_t subStatus = DecodeBitInt(p + kSubStatusOffset, "the manual sub-status");
  for (std::size_t line = 0; line < m.manualLabels.size(); ++line) {
    const std::uint8_t* at = p + kManualLinesOffset + kManualLineSize * line;
    m.manualLabels[line] = DecodeBlankPadded(at, kManualLabelWidth);
    for (std::size_t k = 0; k < 3; ++k) {
      m.manualReals[line][k] = DecodeReal(at + kManualLabelWidth + 4 * k);
    }
  }
  m.manualSubStatus = subStatus;
  m.carriedTail = DecodeCarried<115>(p + kManualCarriedOffset);
  m.recordMarker = p[kRecordMarkerOffset];
}

PolicyRecordBuffer Pack7900Record(const MemoRecord& m) {
  PolicyRecordBuffer r = BlankPolicyRecord();
  std::uint8_t* p = r.data();
  EncodeInt16(p, static_cast<std::int16_t>(PolicyRecordType::kMemo));
  // The memo's own copy is written as it stands and is not compared with the 7800 record, so the
  // caller must set it before packing if the two are to agree.
  EncodeBitInt(p + kSubStatusOffset, m.manualSubStatus);
  EncodeBlankPadded(p + kMemoTextOffset, kMemoTextWidth, m.memoText);
  for (std::size_t g = 0; g < 4; ++g) {
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t i = 0; i < 5; ++i) {
        // The index i runs fastest, then j, then g: 5 singles make 20 bytes and 3 such rows make
        // 60. Real (3, 2, 4) lies at 242 + 180 + 40 + 16 = 478 and ends at 482.
        EncodeReal(p + kMemoRealsOffset + 60 * g + 20 * j + 4 * i, m.memoReals[g][j][i]);
      }
    }
  }
  EncodeCarried(p + kMemoCarriedOffset, m.carriedTail);
  p[kRecordMarkerOffset] = m.recordMarker;
  return r;
}

void Unpack7900Record(const PolicyRecordBuffer& r, MemoRecord& m) {
  const std::uint8_t* p = r.data();
  // The text names the memo, so that a bad word here can be told from the same field of the 7800
  // record.
  const std::int16_t subStatus = DecodeBitInt(p + kSubStatusOffset, "the memo's manual sub-status");
  m.memoText = DecodeBlankPadded(p + kMemoTextOffset, kMemoTextWidth);
  for (std::size_t g = 0; g < 4; ++g) {
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t i = 0; i < 5; ++i) {
        // The strides must match those of Pack7900Record, or the reals come back under other
        // indexes.
        m.memoReals[g][j][i] = DecodeReal(p + kMemoRealsOffset + 60 * g + 20 * j + 4 * i);
      }
    }
  }
  m.manualSubStatus = subStatus;
  m.carriedTail = DecodeCarried<155>(p + kMemoCarriedOffset);
  m.recordMarker = p[kRecordMarkerOffset];
}

}  // namespace zq::formats
