/*
 * Converts the policy header between its structure in memory and the 640-byte record of type 7000.
 * Packing starts from a blank buffer and places the fields at fixed offsets; unpacking reads the
 * same offsets into a header the caller supplies. Numbers kept as powers of two take a separate
 * path both ways, and on reading they are decoded before the first member of the header changes.
 * The offset constants serve both directions, so changing one moves the field for writing and
 * reading alike.
 */
#include "formats/policy_header_record.hpp"

#include <algorithm>

namespace zq::formats {
namespace {

// 0-based offsets of the fields; they are the stored layout and must not
// change.
constexpr std::size_t kNameOffset = 2;
constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kCarriedAfterNameOffset = 10;
// Unpacking skips bytes 13 to 18 and takes the values from the header integers, where element 8
// lies at 25 + 2 * 8 = 41. A copy that differs from its element is therefore replaced at the next
// write.
constexpr std::size_t kRecordLengthCopyOffset = 13;
constexpr std::size_t kRecordCountCopyOffset = 15;
constexpr std::size_t kInt10TextOffset = 17;
constexpr std::size_t kRevisionIdOffset = 19;
constexpr std::size_t kRevisionIdWidth = 6;
constexpr std::size_t kHeaderIntsOffset = 25;
constexpr std::size_t kStoredHeaderInts = 44;
// Each offset is the one before plus its width in kHeaderTextWidths: 113 + 6 = 119, 137 + 8 = 145,
// 145 + 5 = 150. The asserts cover the first start and the last end, so the inner offsets must be
// kept in step by hand.
constexpr std::array<std::size_t, 7> kHeaderTextOffsets = {113, 119, 125, 131, 137, 145, 150};
constexpr std::size_t kHeaderRealsOffset = 160;
constexpr std::size_t kFurtherRealsOffset = 304;
constexpr std::size_t kFurtherIntsOffset = 348;
constexpr std::size_t kGroupIntsOffset = 380;
constexpr std::size_t kStoredGroupInts = 9;
constexpr std::size_t kGroupTwinOffset = 452;
// A row index into twinInts, not a count: the other rows of a group are neither written nor read.
constexpr std::size_t kStoredTwinRow = 8;
constexpr std::size_t kGroupRealsOffset = 468;
constexpr std::size_t kGroupWordOffset = 516;
constexpr std::size_t kGroupCodesOffset = 524;
constexpr std::size_t kGroupFactorsOffset = 556;
constexpr std::size_t kCarriedTailOffset = 604;

static_assert(kHeaderTextOffsets[6] + kHeaderTextWidths[6] == kHeaderRealsOffset);
static_assert(kHeaderIntsOffset + 2 * kStoredHeaderInts == kHeaderTextOffsets[0]);
// The counts in these asserts are literals, while the loops run to the array sizes. An array that
// is resized needs its number changed here too, or its loop runs into the next field.
static_assert(kHeaderRealsOffset + 4 * 36 == kFurtherRealsOffset);
static_assert(kFurtherRealsOffset + 4 * 11 == kFurtherIntsOffset);
static_assert(kFurtherIntsOffset + 2 * 16 == kGroupIntsOffset);
static_assert(kGroupIntsOffset + 4 * 2 * kStoredGroupInts == kGroupTwinOffset);
static_assert(kGroupTwinOffset + 4 * 2 * 2 == kGroupRealsOffset);
static_assert(kGroupRealsOffset + 4 * 3 * 4 == kGroupWordOffset);
static_assert(kGroupWordOffset + 4 * 2 == kGroupCodesOffset);
static_assert(kGroupCodesOffset + 4 * 8 == kGroupFactorsOffset);
static_assert(kGroupFactorsOffset + 4 * 3 * 4 == kCarriedTailOffset);
static_assert(kCarriedTailOffset + 35 == kRecordMarkerOffset);

bool IsHeaderBitInt(std::size_t element) {
  return std::find(kHeaderBitIntElements.begin(), kHeaderBitIntElements.end(),
                   static_cast<int>(element)) != kHeaderBitIntElements.end();
}

// The last two characters of the runtime's decimal text of n: a leading
// blank for a number that is not negative.
std::string LastTwoOfDecimalText(std::int16_t n) {
  // The blank or the minus sign guarantees two characters, so size() - 2 cannot wrap: 5 gives "
  // 5", 123 gives "23" and -7 gives "-7".
  const std::string text = (n >= 0 ? " " : "") + std::to_string(n);
  return text.substr(text.size() - 2);
}

}  // namespace

std::string PolicyFileBaseName(std::string_view policyId, std::string_view suffix) {
  return "G" + std::string(policyId) + std::string(suffix);
}

// Fills a local buffer, so when EncodeBitInt throws, the caller gets no half-written record.
PolicyRecordBuffer PackHeaderRecord(const PolicyHeaderRecord& h) {
  PolicyRecordBuffer r = BlankPolicyRecord();
  std::uint8_t* p = r.data();
  EncodeInt16(p, static_cast<std::int16_t>(PolicyRecordType::kHeader));
  EncodeBlankPadded(p + kNameOffset, kNameWidth, h.fileBaseName);
  EncodeCarried(p + kCarriedAfterNameOffset, h.carriedAfterName);
  EncodeInt16(p + kRecordLengthCopyOffset, h.headerInts[8]);
  EncodeInt16(p + kRecordCountCopyOffset, h.headerInts[9]);
  EncodeBlankPadded(p + kInt10TextOffset, 2, LastTwoOfDecimalText(h.headerInts[10]));
  EncodeBlankPadded(p + kRevisionIdOffset, kRevisionIdWidth, h.revisionId);
  for (std::size_t i = 0; i < kStoredHeaderInts; ++i) {
    std::uint8_t* field = p + kHeaderIntsOffset + 2 * i;
    // A 3 in one of these elements goes out as 8. Both directions take the set from
    // kHeaderBitIntElements, so they cannot disagree on which words are powers.
    if (IsHeaderBitInt(i)) {
      EncodeBitInt(field, h.headerInts[i]);
    } else {
      EncodeInt16(field, h.headerInts[i]);
    }
  }
  for (std::size_t t = 0; t < kHeaderTextWidths.size(); ++t) {
    EncodeBlankPadded(p + kHeaderTextOffsets[t], kHeaderTextWidths[t], h.headerTexts[t]);
  }
  for (std::size_t i = 0; i < h.headerReals.size(); ++i) {
    EncodeReal(p + kHeaderRealsOffset + 4 * i, h.headerReals[i]);
  }
  for (std::size_t i = 0; i < h.furtherReals.size(); ++i) {
    EncodeReal(p + kFurtherRealsOffset + 4 * i, h.furtherReals[i]);
  }
  for (std::size_t i = 0; i < h.furtherInts.size(); ++i) {
    EncodeInt16(p + kFurtherIntsOffset + 2 * i, h.furtherInts[i]);
  }
  for (std::size_t g = 0; g < h.groups.size(); ++g) {
    const PolicyHeaderGroup& group = h.groups[g];
    for (std::size_t k = 0; k < kStoredGroupInts; ++k) {
      // One group's nine stored integers take 18 bytes, so group 2, element 3 lies at 380 + 36 + 6
      // = 422.
      EncodeInt16(p + kGroupIntsOffset + 18 * g + 2 * k, group.ints[k]);
    }
    for (std::size_t k = 0; k < 2; ++k) {
      EncodeInt16(p + kGroupTwinOffset + 4 * g + 2 * k, group.twinInts[kStoredTwinRow][k]);
    }
    for (std::size_t k = 0; k < 3; ++k) {
      // Two separate blocks are filled in one loop: group 3, element 2 lies at 468 + 36 + 8 = 512
      // among the reals and at 556 + 36 + 8 = 600 among the factors.
      EncodeReal(p + kGroupRealsOffset + 12 * g + 4 * k, group.reals[k]);
      EncodeReal(p + kGroupFactorsOffset + 12 * g + 4 * k, group.factors[k]);
    }
    EncodeInt16(p + kGroupWordOffset + 2 * g, group.word);
    std::uint8_t* codes = p + kGroupCodesOffset + 8 * g;
    // A group has room for four code words in its 8 bytes; codes 0 to 3 have no place in the
    // record.
    EncodeInt16(codes, group.codes[4]);
    EncodeInt16(codes + 2, group.codes[5]);
    EncodeInt16(codes + 4, group.codes[6]);
    EncodeBitInt(codes + 6, group.codes[7]);
  }
  EncodeCarried(p + kCarriedTailOffset, h.carriedTail);
  p[kRecordMarkerOffset] = h.recordMarker;
  return r;
}

// The caller must have checked the type word, as DecodePolicyWorkFile does. Header integers 44 to
// 50 and the group elements without a stored place keep the values h had before the call.
void UnpackHeaderRecord(const PolicyRecordBuffer& r, PolicyHeaderRecord& h) {
  const std::uint8_t* p = r.data();
  // The power-of-two words first, so that a damaged one leaves memory as it was.
  std::array<std::int16_t, kHeaderBitIntElements.size()> bitInts{};
  for (std::size_t b = 0; b < kHeaderBitIntElements.size(); ++b) {
    const auto i = static_cast<std::size_t>(kHeaderBitIntElements[b]);
    bitInts[b] = DecodeBitInt(p + kHeaderIntsOffset + 2 * i, "a header status");
  }
  std::array<std::int16_t, 4> code7{};
  for (std::size_t g = 0; g < code7.size(); ++g) {
    code7[g] = DecodeBitInt(p + kGroupCodesOffset + 8 * g + 6, "a header group code");
  }

  h.fileBaseName = DecodeBlankPadded(p + kNameOffset, kNameWidth);
  h.carriedAfterName = DecodeCarried<3>(p + kCarriedAfterNameOffset);
  h.revisionId = DecodeBlankPadded(p + kRevisionIdOffset, kRevisionIdWidth);
  for (std::size_t i = 0; i < kStoredHeaderInts; ++i) {
    // For the power-of-two elements this puts in the raw stored word, such as 8 for 3. The next
    // loop replaces it with the decoded number, so it has to come after this one.
    h.headerInts[i] = DecodeInt16(p + kHeaderIntsOffset + 2 * i);
  }
  for (std::size_t b = 0; b < kHeaderBitIntElements.size(); ++b) {
    h.headerInts[static_cast<std::size_t>(kHeaderBitIntElements[b])] = bitInts[b];
  }
  for (std::size_t t = 0; t < kHeaderTextWidths.size(); ++t) {
    h.headerTexts[t] = DecodeBlankPadded(p + kHeaderTextOffsets[t], kHeaderTextWidths[t]);
  }
  for (std::size_t i = 0; i < h.headerReals.size(); ++i) {
    h.headerReals[i] = DecodeReal(p + kHeaderRealsOffset + 4 * i);
  }
  for (std::size_t i = 0; i < h.furtherReals.size(); ++i) {
    h.furtherReals[i] = DecodeReal(p + kFurtherRealsOffset + 4 * i);
  }
  for (std::size_t i = 0; i < h.furtherInts.size(); ++i) {
    h.furtherInts[i] = DecodeInt16(p + kFurtherIntsOffset + 2 * i);
  }
  for (std::size_t g = 0; g < h.groups.size(); ++g) {
    PolicyHeaderGroup& group = h.groups[g];
    for (std::size_t k = 0; k < kStoredGroupInts; ++k) {
      group.ints[k] = DecodeInt16(p + kGroupIntsOffset + 18 * g + 2 * k);
    }
    for (std::size_t k = 0; k < 2; ++k) {
      group.twinInts[kStoredTwinRow][k] = DecodeInt16(p + kGroupTwinOffset + 4 * g + 2 * k);
    }
    for (std::size_t k = 0; k < 3; ++k) {
      group.reals[k] = DecodeReal(p + kGroupRealsOffset + 12 * g + 4 * k);
      group.factors[k] = DecodeReal(p + kGroupFactorsOffset + 12 * g + 4 * k);
    }
    group.word = DecodeInt16(p + kGroupWordOffset + 2 * g);
    const std::uint8_t* codes = p + kGroupCodesOffset + 8 * g;
    group.codes[4] = DecodeInt16(codes);
    group.codes[5] = DecodeInt16(codes + 2);
    group.codes[6] = DecodeInt16(codes + 4);
    // Taken from the first pass, because the word at codes + 6 holds the power and not the number.
    group.codes[7] = code7[g];
  }
  h.carriedTail = DecodeCarried<35>(p + kCarriedTailOffset);
  h.recordMarker = p[kRecordMarkerOffset];
}

}  // namespace zq::formats
