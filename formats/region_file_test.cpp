/*
 * Tests the region record codecs, the in-place writing of totals and the loading of whole files.
 * The codec tests work on byte vectors in memory and check fixed offsets as well as round trips,
 * so a layout shifted alike in Decode and Encode would still show. The loader tests write real
 * files in a temporary directory and read them back through LoadRegionValues, covering dispatch by
 * code, odd record counts and files cut short. The last test feeds wrong lengths to the decoders
 * and expects error 62.
 */
#include "formats/region_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "formats/format_test_util.hpp"
#include "platform/record_file.hpp"
#include "platform/temp_dir.hpp"

namespace zq::formats {
namespace {

using platform::OpenMode;
using platform::RecordFile;
using testing::At;
using testing::ExpectDosError;
using testing::PatternRecord;
using testing::ToVector;
namespace dos_error = platform::dos_error;

// The record is taken by value, so the caller's bytes stay as they were. It must hold at least two
// bytes.
std::vector<std::uint8_t> WithCode(std::vector<std::uint8_t> record, std::int16_t code) {
  EncodeInt16(record.data(), code);
  return record;
}

// Comparing all 128 bytes also covers the carried ones, which a check of named fields would miss.
// The pattern's own code bytes serve for each struct, since Decode does not examine them.
TEST(RegionFileTest, RoundTripsKeepEveryByte) {
  const auto bytes = PatternRecord(128);
  EXPECT_EQ(ToVector(RegionHeaderRecord::Decode(bytes).Encode()), bytes);
  EXPECT_EQ(ToVector(RegionLineRecord::Decode(bytes).Encode()), bytes);
  EXPECT_EQ(ToVector(RegionEntryTableRecord::Decode(bytes).Encode()), bytes);
  EXPECT_EQ(ToVector(RegionNoteRecord::Decode(bytes).Encode()), bytes);
  EXPECT_EQ(ToVector(RegionCodesRecord::Decode(bytes).Encode()), bytes);
  auto amounts = bytes;
  // Offsets 5, 9 and so on to 125 are the high bytes of the 31 reals. Masking with 0x3F clears the
  // sign and the top exponent bit, so no exponent can be all ones; a NaN might not keep its exact
  // bits when passed as a float.
  for (std::size_t i = 5; i < 126; i += 4) amounts[i] &= 0x3F;  // no NaN among the reals
  EXPECT_EQ(ToVector(RegionAmountsRecord::Decode(amounts).Encode()), amounts);
}

TEST(RegionFileTest, HeaderFields) {
  // Starting from blanks fills the texts not set below to their full width.
  RegionHeaderRecord h = RegionHeaderRecord::Decode(std::vector<std::uint8_t>(128, ' '));
  h.lastRecord = 8;
  h.quoteTitle = "ACME HARDWARE";
  h.policyId = "01";
  h.transactionCode = "3";
  h.regionFlag = 'Y';
  const auto b = ToVector(h.Encode());
  // The count 8 is stored low byte first, at 15, with its zero high byte at 16.
  EXPECT_EQ(b[15], 8);
  EXPECT_EQ(b[16], 0);
  // The title has 13 characters; the fourteenth shows that the rest of the field is blank-padded.
  EXPECT_EQ(At(b, 25, 14), "ACME HARDWARE ");
  EXPECT_EQ(At(b, 111, 2), "01");
  EXPECT_EQ(b[123], '3');
  EXPECT_EQ(b[125], 'Y');
  RegionStrings s;
  RegionHeaderRecord::Decode(b).ApplyTo(s);
  EXPECT_EQ(s[8], "01");
  EXPECT_EQ(s[12], "3");
  EXPECT_EQ(s[0].size(), 60u);  // kept as stored
}

TEST(RegionFileTest, LineRecordTitleIsCutAfterItsParenthesis) {
  RegionLineRecord r;
  r.lineTitle = "GEN LIAB (7) EXTRA";
  EXPECT_EQ(r.TitleToParen(), "GEN LIAB (7)");
  r.lineTitle = "NO PARENTHESIS";
  EXPECT_EQ(r.TitleToParen(), "");
  // The two bytes are low then high, so 0x10, 0x02 reads as 0x0210, or 528.
  r.classGroupOffset = std::string("\x10\x02", 2);
  EXPECT_EQ(r.ClassGroupOffsetValue(), 0x0210);
  r.labelMode = "2";
  r.rateTableSelector = "4";
  const auto b = ToVector(r.Encode());
  EXPECT_EQ(DecodeInt16(b.data()), kRegionLineCode);
  EXPECT_EQ(b[62], '2');
  EXPECT_EQ(b[73], '4');
  // The title is stored whole even though TitleToParen gives an empty text for it.
  EXPECT_EQ(At(b, 74, 14), "NO PARENTHESIS");
  EXPECT_EQ(b[121], 0x10);
  EXPECT_EQ(b[122], 0x02);
}

TEST(RegionFileTest, ProductTableEntries) {
  RegionEntryTableRecord r;
  r.entries[0].revisionRecord = 3;
  r.entries[0].element5 = 6;
  r.entries[7].storedPolicy = 1;
  r.entries[7].revisionRecord = 2;
  r.entries[7].nameChoice = 1;
  // These bytes must come through Encode although ApplyTo ignores them.
  r.entries[7].notRead = {0xAA, 0xBB};
  r.entries[11].element6 = 0xFF;
  const auto b = ToVector(r.Encode());
  EXPECT_EQ(b[2 + 1], 3);
  EXPECT_EQ(b[2 + 7], 6);
  // Entry 7 starts at 2 + 10 * 7 = 72; its revision number follows at 73, its name choice at 75
  // and the unread bytes at 76.
  EXPECT_EQ(b[72], 1);
  EXPECT_EQ(b[73], 2);
  EXPECT_EQ(b[75], 1);
  EXPECT_EQ(b[76], 0xAA);
  // The last byte of entry 11: 2 + 110 + 9 = 121.
  EXPECT_EQ(b[121], 0xFF);

  ProductTable table;
  // A marker value: if the decoder wrote element 3, the 42 would be gone.
  table[7][3] = 42;  // element 3 is not read
  DecodeRegion18210(table, Bytes(b.data() + 2, 126));
  EXPECT_EQ(table[0][kRevisionRecordElement], 3);
  EXPECT_EQ(table[0][kMultiplierIndexElement], 6);
  EXPECT_EQ(table[7][kStoredPolicyElement], 1);
  EXPECT_EQ(table[7][kRevisionRecordElement], 2);
  EXPECT_EQ(table[7][kNameChoiceElement], 1);
  EXPECT_EQ(table[7][3], 42);
  EXPECT_EQ(table[11][6], 255);  // a code byte reads 0-255
}

TEST(RegionFileTest, PackRegionTotalsWritesFiveRealsAndKeepsTheRest) {
  auto record = PatternRecord(128);
  const auto before = record;
  // Each value equals its element number, so two swapped arguments or offsets would show in the
  // checks below.
  PackRegionTotals(record, 24.0f, 26.0f, 27.0f, 7.0f, 29.0f);
  EXPECT_EQ(DecodeReal(record.data() + 98), 24.0f);
  EXPECT_EQ(DecodeReal(record.data() + 106), 26.0f);
  EXPECT_EQ(DecodeReal(record.data() + 110), 27.0f);
  EXPECT_EQ(DecodeReal(record.data() + 30), 7.0f);
  EXPECT_EQ(DecodeReal(record.data() + 118), 29.0f);
  for (std::size_t i = 0; i < 128; ++i) {
    // The range 106 to 113 spans two neighbouring reals, 26 and 27. All bytes outside the listed
    // ranges must match the copy taken before the call.
    const bool written = (i >= 98 && i < 102) || (i >= 106 && i < 114) || (i >= 30 && i < 34) ||
                         (i >= 118 && i < 122);
    if (!written) {
      EXPECT_EQ(record[i], before[i]) << i;
    }
  }
}

TEST(RegionFileTest, PackRegionTotalsFourLeavesTheFifthAsItWas) {
  auto record = PatternRecord(128);
  const auto before = record;
  PackRegionTotalsFour(record, 24.0f, 26.0f, 27.0f, 7.0f);
  EXPECT_EQ(DecodeReal(record.data() + 98), 24.0f);
  EXPECT_EQ(DecodeReal(record.data() + 106), 26.0f);
  EXPECT_EQ(DecodeReal(record.data() + 110), 27.0f);
  EXPECT_EQ(DecodeReal(record.data() + 30), 7.0f);
  for (std::size_t i = 0; i < 128; ++i) {
    // Bytes 118 to 121, the place of real 29, are not listed here, so the loop proves that they
    // are kept.
    const bool written = (i >= 98 && i < 102) || (i >= 106 && i < 114) || (i >= 30 && i < 34);
    if (!written) {
      EXPECT_EQ(record[i], before[i]) << i;
    }
  }
}

// Gives each loader test an empty record file of its own. Tests fill it through Put, with record
// numbers counted from 1, and then load it through the same open file.
class RegionLoadTest : public ::testing::Test {
 protected:
  void Put(std::int64_t n, const std::vector<std::uint8_t>& record) { file_.Put(n, record); }
  // Takes the arrays that Encode returns, so that tests need not turn them into vectors.
  template <std::size_t N>
  void Put(std::int64_t n, const std::array<std::uint8_t, N>& record) {
    file_.Put(n, record);
  }

  // Must be declared before file_, which is opened inside this directory; members are destroyed in
  // reverse order, so the file object goes before the directory object.
  platform::TempDir dir_;
  RecordFile file_ = RecordFile::Open(dir_.path() / "RGNA1", 128, OpenMode::kUpdate);
};

TEST_F(RegionLoadTest, DispatchesEveryRecordByItsCode) {
  RegionHeaderRecord header;
  header.lastRecord = 8;
  header.policyId = "01";
  header.transactionCode = "5";
  header.regionFlag = 'R';
  Put(1, header.Encode());
  RegionLineRecord line;
  line.lineTitle = "GL (12)";
  line.rateTableSelector = "1";
  Put(2, line.Encode());
  RegionEntryTableRecord products;
  products.entries[7].storedPolicy = 1;
  Put(3, products.Encode());
  RegionAmountsRecord first;
  first.amounts[0] = 10.0f;
  Put(4, first.Encode());
  // Besides the amount, the record number in element 40 must move on from 4 to 5.
  first.amounts[0] = 20.0f;  // a second 18100 overwrites the first
  Put(5, first.Encode());
  RegionAmountsRecord second;
  // The struct defaults to the first amounts code, so the second kind has to be set by hand.
  second.recordCode = kRegionSecondAmountsCode;
  second.amounts[30] = 5.5f;
  Put(6, second.Encode());
  Put(7, WithCode(PatternRecord(128), 12345));  // an unknown code is skipped
  RegionCodesRecord codes;
  codes.codes[10] = 77;
  Put(8, codes.Encode());
  // The file holds this record, but the header's count of 8 stops the loader before it.
  RegionNoteRecord note;  // behind the last record: not read
  note.text29 = "NOTE";
  Put(9, note.Encode());

  const RegionValues v = LoadRegionValues(file_);
  EXPECT_EQ(v.lastRecord, 8);
  EXPECT_EQ(v.strings[8], "01");
  EXPECT_EQ(v.strings[12], "5");
  EXPECT_EQ(v.regionFlag, 'R');
  EXPECT_EQ(v.strings[19], "GL (12)");
  EXPECT_EQ(v.strings[18], "1");
  EXPECT_TRUE(v.lineRecordFound);
  EXPECT_TRUE(v.productTableFound);
  EXPECT_EQ(v.productTable[7][kStoredPolicyElement], 1);
  EXPECT_EQ(v.firstTotals[0], 20.0f);
  EXPECT_EQ(v.firstTotals[40], 5.0f);  // the record it was read from
  EXPECT_EQ(v.secondTotals[30], 5.5f);
  EXPECT_EQ(v.secondTotals[40], 6.0f);
  EXPECT_EQ(v.codes[0], 8);
  EXPECT_EQ(v.codes[11], 77);
  EXPECT_EQ(v.strings[29], "");
}

TEST_F(RegionLoadTest, ShortLastRecordNumbersLoadTheHeaderOnly) {
  // Each of these counts is below 2, the first record the loop would read, so the product table in
  // record 2 stays unread.
  for (std::int16_t last : {0, 1, -5}) {
    RegionHeaderRecord header;
    header.lastRecord = last;
    Put(1, header.Encode());
    Put(2, RegionEntryTableRecord().Encode());
    RegionValues initial;
    // Record 2 holds 0 at this place, so a 9 that survives shows that the record was not applied.
    initial.productTable[7][0] = 9;
    const RegionValues v = LoadRegionValues(file_, initial);
    EXPECT_FALSE(v.productTableFound) << last;
    EXPECT_EQ(v.productTable[7][0], 9) << last;
  }
}

TEST_F(RegionLoadTest, LastRecordBeyondTheFileAndAnEmptyFile) {
  // Nothing has been written yet: record 1 reads as zeros and its count is 0.
  RegionValues v = LoadRegionValues(file_);
  EXPECT_EQ(v.lastRecord, 0);
  EXPECT_FALSE(v.productTableFound);

  RegionHeaderRecord header;
  // The file will hold two records, so the loader stops at 2 and not at 32000.
  header.lastRecord = 32000;
  Put(1, header.Encode());
  Put(2, RegionEntryTableRecord().Encode());
  v = LoadRegionValues(file_);
  EXPECT_TRUE(v.productTableFound);
}

TEST_F(RegionLoadTest, AFileCutAtAnyLengthLoadsWhatItHolds) {
  RegionHeaderRecord header;
  header.lastRecord = 3;
  RegionLineRecord line;
  line.lineTitle = "GL (7)";
  RegionEntryTableRecord products;
  products.entries[7].storedPolicy = 1;
  std::vector<std::uint8_t> bytes;
  for (const auto& r : {header.Encode(), line.Encode(), products.Encode()}) {
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  const auto path = dir_.path() / "RGNCUT";
  // Every length around the header's count, each record's code and the
  // stored-policy byte of row 7.
  std::vector<std::size_t> lengths;
  // Where each part becomes complete: the count at 17, the codes of records 2 and 3 at 130 and
  // 258, the policy byte at 256 + 72 + 1 = 329, and the whole file at 384.
  for (std::size_t edge : {0, 17, 130, 258, 329, 384}) {
    for (std::size_t d = 0; d < 4; ++d) {
      // The two guards keep the unsigned difference from wrapping below zero and the write from
      // reading past the prepared bytes.
      if (edge >= d) lengths.push_back(edge - d);
      if (edge + d <= bytes.size()) lengths.push_back(edge + d);
    }
  }
  for (std::size_t length : lengths) {
    SCOPED_TRACE(length);
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before it is opened again below.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(length));
    const RegionValues v = LoadRegionValues(RecordFile::Open(path, 128, OpenMode::kReadOnly));
    // A record counts once its code is there; what is missing reads as zeros.
    EXPECT_EQ(v.lineRecordFound, length >= 128 + 2);
    EXPECT_EQ(v.productTableFound, length >= 256 + 2);
    // The byte sits at offset 328, so a file of 328 bytes still gives 0 and one of 329 gives 1.
    EXPECT_EQ(v.productTable[7][kStoredPolicyElement], length > 256 + 72 ? 1 : 0);
  }
}

TEST(RegionFileTest, DamagedInput) {
  for (std::size_t length : testing::WrongLengths(128)) {
    const std::vector<std::uint8_t> bad(length, ' ');
    ExpectDosError(dos_error::kInputPastEnd, [&] { RegionHeaderRecord::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { RegionLineRecord::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { RegionEntryTableRecord::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { RegionAmountsRecord::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { RegionCodesRecord::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { RegionNoteRecord::Decode(bad); });
    // PackRegionTotals needs bytes it may write to, so it gets a buffer that is not const.
    std::vector<std::uint8_t> buffer(length, ' ');
    ExpectDosError(dos_error::kInputPastEnd,
                   [&] { PackRegionTotals(buffer, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); });
  }
  RegionStrings s;
  // One byte short of the 126 data bytes, so the check made while rebuilding the record must
  // refuse it.
  const std::vector<std::uint8_t> data(125, ' ');
  ExpectDosError(dos_error::kInputPastEnd, [&] { DecodeRegion18200(s, data); });
}

}  // namespace
}  // namespace zq::formats
