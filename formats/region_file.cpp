/*
 * Converts the 128-byte records of a region file to structs and back, and gathers a whole file
 * into one RegionValues. Each record struct has a Decode and an Encode that walk the same fields
 * in the same order, and an ApplyTo that copies decoded fields into numbered tables.
 * LoadRegionValues reads record 1 for the record count, then passes the data bytes of each later
 * record, chosen by its code, to a DecodeRegion function, which rebuilds a full record and runs
 * Decode and ApplyTo. The Pack functions bypass the structs and overwrite single reals in a raw
 * record.
 */
#include "formats/region_file.hpp"

#include <algorithm>
#include <vector>

#include "platform/record_file.hpp"

namespace zq::formats {
namespace {

// The terms are the field widths in the order the codecs walk them. FieldReader and FieldWriter
// check no bounds, so the widths must add up to the record size; the sums are kept by hand and do
// not notice a width changed only in Decode or Encode.
static_assert(2 + 13 + 2 + 8 + 60 + 25 + 1 + 2 + 8 + 1 + 1 + 1 + 1 + 1 + 2 == kRegionRecordSize);
static_assert(2 + 60 + 1 + 10 + 1 + 20 + 8 + 8 + 4 + 2 + 5 + 2 + 5 == kRegionRecordSize);
static_assert(2 + RegionEntryTableRecord::kEntryCount * RegionEntryTableRecord::kEntrySize + 6 ==
              kRegionRecordSize);
static_assert(1 + 2 + 1 + 2 + 1 + 2 + 1 == RegionEntryTableRecord::kEntrySize);
static_assert(2 + 8 + 60 + 58 == kRegionRecordSize);
static_assert(2 + RegionAmountsRecord::kAmountCount * 4 + 2 == kRegionRecordSize);
static_assert(2 + 88 + 11 * 2 + 16 == kRegionRecordSize);

// A whole record from a code and the 126 data bytes.
std::array<std::uint8_t, kRegionRecordSize> RecordFromData(std::int16_t code, Bytes data) {
  // Any length but 126 is refused before the copy, which would otherwise run past the record or
  // leave zeros at its end.
  CheckRecordLength(data, kRegionDataSize, "region data");
  std::array<std::uint8_t, kRegionRecordSize> record{};
  // The code goes in front because the record decoders count their offsets from it, so bare data
  // bytes can use the same layouts.
  EncodeInt16(record.data(), code);
  std::copy(data.begin(), data.end(), record.begin() + 2);
  return record;
}

}  // namespace

std::int16_t RegionRecordCode(Bytes record) {
  CheckRecordLength(record, kRegionRecordSize, "region");
  return DecodeInt16(record.data());
}

RegionHeaderRecord RegionHeaderRecord::Decode(Bytes record) {
  // The reader below moves through the bytes unchecked, so the length must be settled first.
  CheckRecordLength(record, kRecordSize, "region header");
  RegionHeaderRecord r;
  FieldReader in(record);
  r.recordCode = in.Int16();
  // Carried bytes are kept uninterpreted so that Encode can put them back; without them a decoded
  // and rewritten record would lose what was stored there.
  in.Raw(r.carried1);
  r.lastRecord = in.Int16();
  in.Raw(r.carried2);
  r.quoteTitle = in.Text(60);
  r.text6 = in.Text(25);
  r.text7 = in.Text(1);
  r.policyId = in.Text(2);
  r.text9 = in.Text(8);
  r.text10 = in.Text(1);
  r.text11 = in.Text(1);
  r.transactionCode = in.Text(1);
  r.text13 = in.Text(1);
  r.regionFlag = static_cast<char>(in.Byte());
  in.Raw(r.carried3);
  return r;
}

std::array<std::uint8_t, kRegionRecordSize> RegionHeaderRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Int16(recordCode);
  out.Raw(carried1);
  out.Int16(lastRecord);
  out.Raw(carried2);
  // A short text is filled with blanks and a long one cut, so the fields after it keep their
  // offsets whatever the text length.
  out.Text(quoteTitle, 60);
  out.Text(text6, 25);
  out.Text(text7, 1);
  out.Text(policyId, 2);
  out.Text(text9, 8);
  out.Text(text10, 1);
  out.Text(text11, 1);
  out.Text(transactionCode, 1);
  out.Text(text13, 1);
  out.Byte(static_cast<std::uint8_t>(regionFlag));
  out.Raw(carried3);
  return record;
}

// Elements 1 to 5 and those from 14 up are left alone, so values already in the table survive.
// Texts go over with their trailing blanks.
void RegionHeaderRecord::ApplyTo(RegionStrings& strings) const {
  strings[0] = quoteTitle;
  strings[6] = text6;
  strings[7] = text7;
  strings[8] = policyId;
  strings[9] = text9;
  strings[10] = text10;
  strings[11] = text11;
  strings[12] = transactionCode;
  strings[13] = text13;
}

RegionLineRecord RegionLineRecord::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "region line");
  RegionLineRecord r;
  FieldReader in(record);
  r.recordCode = in.Int16();
  in.Raw(r.carried1);
  r.labelMode = in.Text(1);
  r.text17 = in.Text(10);
  r.rateTableSelector = in.Text(1);
  r.lineTitle = in.Text(20);
  r.text20 = in.Text(8);
  r.text21 = in.Text(8);
  r.text22 = in.Text(4);
  r.text23 = in.Text(2);
  r.text24 = in.Text(5);
  r.classGroupOffset = in.Text(2);
  in.Raw(r.carried2);
  return r;
}

std::array<std::uint8_t, kRegionRecordSize> RegionLineRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Int16(recordCode);
  out.Raw(carried1);
  out.Text(labelMode, 1);
  out.Text(text17, 10);
  out.Text(rateTableSelector, 1);
  out.Text(lineTitle, 20);
  out.Text(text20, 8);
  out.Text(text21, 8);
  out.Text(text22, 4);
  out.Text(text23, 2);
  out.Text(text24, 5);
  out.Text(classGroupOffset, 2);
  out.Raw(carried2);
  return record;
}

// In "GEN LIAB (7) EXTRA" the first ")" is at index 11, so 12 characters are kept.
std::string RegionLineRecord::TitleToParen() const {
  const std::size_t close = lineTitle.find(')');
  return close == std::string::npos ? std::string() : lineTitle.substr(0, close + 1);
}

// The text holds the raw bytes of an int16, not digits. Starting from blanks gives a short text
// the value it would have once Encode has padded it: an empty one yields 0x2020, or 8224.
std::int16_t RegionLineRecord::ClassGroupOffsetValue() const {
  std::uint8_t bytes[2] = {' ', ' '};
  for (std::size_t i = 0; i < 2 && i < classGroupOffset.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(classGroupOffset[i]);
  }
  return DecodeInt16(bytes);
}

void RegionLineRecord::ApplyTo(RegionStrings& strings) const {
  strings[16] = labelMode;
  strings[17] = text17;
  strings[18] = rateTableSelector;
  // Only the table gets the cut title; lineTitle keeps the stored text, so Encode can write the
  // whole field back.
  strings[19] = TitleToParen();
  strings[20] = text20;
  strings[21] = text21;
  strings[22] = text22;
  strings[23] = text23;
  strings[24] = text24;
  strings[25] = classGroupOffset;
}

RegionEntryTableRecord RegionEntryTableRecord::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "region product table");
  RegionEntryTableRecord r;
  FieldReader in(record);
  r.recordCode = in.Int16();
  // Entry p starts at 2 + 10p: entry 7 at 72, entry 11 at 112. The last one ends at 121, which
  // leaves the 6 carried bytes.
  for (ProductEntry& e : r.entries) {
    e.storedPolicy = in.Byte();
    e.revisionRecord = in.Int16();
    e.nameChoice = in.Byte();
    in.Raw(e.notRead);
    e.element4 = in.Byte();
    e.element5 = in.Int16();
    e.element6 = in.Byte();
  }
  in.Raw(r.carried);
  return r;
}

std::array<std::uint8_t, kRegionRecordSize> RegionEntryTableRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Int16(recordCode);
  for (const ProductEntry& e : entries) {
    out.Byte(e.storedPolicy);
    out.Int16(e.revisionRecord);
    out.Byte(e.nameChoice);
    out.Raw(e.notRead);
    out.Byte(e.element4);
    out.Int16(e.element5);
    out.Byte(e.element6);
  }
  out.Raw(carried);
  return record;
}

void RegionEntryTableRecord::ApplyTo(ProductTable& table) const {
  for (int p = 0; p < static_cast<int>(kEntryCount); ++p) {
    const ProductEntry& e = entries[p];
    ProductRow& row = table[p];
    // Code bytes widen without a sign, so 0xFF arrives as 255. Index 3 is missing from these
    // assignments because its two bytes stay in notRead.
    row[0] = e.storedPolicy;
    row[1] = e.revisionRecord;
    row[2] = e.nameChoice;
    row[4] = e.element4;
    row[5] = e.element5;
    row[6] = e.element6;
  }
}

RegionNoteRecord RegionNoteRecord::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "region note");
  RegionNoteRecord r;
  FieldReader in(record);
  r.recordCode = in.Int16();
  r.text29 = in.Text(8);
  r.text30 = in.Text(60);
  in.Raw(r.carried);
  return r;
}

std::array<std::uint8_t, kRegionRecordSize> RegionNoteRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Int16(recordCode);
  out.Text(text29, 8);
  out.Text(text30, 60);
  out.Raw(carried);
  return record;
}

void RegionNoteRecord::ApplyTo(RegionStrings& strings) const {
  strings[29] = text29;
  strings[30] = text30;
}

RegionAmountsRecord RegionAmountsRecord::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "region amounts");
  RegionAmountsRecord r;
  FieldReader in(record);
  r.recordCode = in.Int16();
  for (float& a : r.amounts) a = in.Real();
  in.Raw(r.carried);
  return r;
}

std::array<std::uint8_t, kRegionRecordSize> RegionAmountsRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Int16(recordCode);
  for (float a : amounts) out.Real(a);
  out.Raw(carried);
  return record;
}

// Elements 31 to 39 are not touched. Element 40 records where the amounts came from; a float holds
// whole numbers exactly up to 16777216, well above an int16 record count.
void RegionAmountsRecord::ApplyTo(RegionTotals& totals, std::int64_t recordNumber) const {
  for (int k = 0; k < static_cast<int>(kAmountCount); ++k) totals[k] = amounts[k];
  totals[40] = static_cast<float>(recordNumber);
}

RegionCodesRecord RegionCodesRecord::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "region codes");
  RegionCodesRecord r;
  FieldReader in(record);
  r.recordCode = in.Int16();
  in.Raw(r.carried1);
  // The first code lies at record offset 2 + 88 = 90 and the eleventh at 110.
  for (auto& c : r.codes) c = in.Int16();
  in.Raw(r.carried2);
  return r;
}

std::array<std::uint8_t, kRegionRecordSize> RegionCodesRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Int16(recordCode);
  out.Raw(carried1);
  for (auto c : codes) out.Int16(c);
  out.Raw(carried2);
  return record;
}

void RegionCodesRecord::ApplyTo(RegionCodes& regionCodes, std::int64_t recordNumber) const {
  // The narrowing loses nothing for LoadRegionValues, whose record numbers stop at an int16 count.
  regionCodes[0] = static_cast<std::int16_t>(recordNumber);
  for (int k = 1; k <= 11; ++k) regionCodes[k] = codes[k - 1];
}

// Decode does not compare the code with the struct it fills, so the caller must pick the function
// that fits the data, as the switch in LoadRegionValues does.
void DecodeRegion18200(RegionStrings& strings, Bytes data) {
  RegionLineRecord::Decode(RecordFromData(kRegionLineCode, data)).ApplyTo(strings);
}

void DecodeRegion18210(ProductTable& table, Bytes data) {
  RegionEntryTableRecord::Decode(RecordFromData(kRegionEntryTableCode, data)).ApplyTo(table);
}

void DecodeRegion18220(RegionStrings& strings, Bytes data) {
  RegionNoteRecord::Decode(RecordFromData(kRegionNoteCode, data)).ApplyTo(strings);
}

void DecodeRegion18100(RegionTotals& totals, Bytes data, std::int64_t recordNumber) {
  RegionAmountsRecord::Decode(RecordFromData(kRegionFirstAmountsCode, data))
      .ApplyTo(totals, recordNumber);
}

// The layout is that of 18100; only the totals table passed in keeps the two kinds apart.
void DecodeRegion18110(RegionTotals& totals, Bytes data, std::int64_t recordNumber) {
  RegionAmountsRecord::Decode(RecordFromData(kRegionSecondAmountsCode, data))
      .ApplyTo(totals, recordNumber);
}

void DecodeRegion18250(RegionCodes& codes, Bytes data, std::int64_t recordNumber) {
  RegionCodesRecord::Decode(RecordFromData(kRegionCodesCode, data)).ApplyTo(codes, recordNumber);
}

void PackRegionTotalsFour(MutableBytes record, float value24, float value26, float value27,
                          float value7) {
  // Checked before the first write, so a record of the wrong size is left unchanged.
  CheckRecordLength(Bytes(record.data(), record.size()), kRegionRecordSize, "region amounts");
  const auto put = [&](int k, float value) {
    // Real k starts at 2 + 4k: 24 at offset 98, 26 at 106, 27 at 110 and 7 at 30.
    EncodeReal(record.data() + 2 + 4 * static_cast<std::size_t>(k), value);
  };
  put(24, value24);
  put(26, value26);
  put(27, value27);
  put(7, value7);
}

void PackRegionTotals(MutableBytes record, float value24, float value26, float value27,
                      float value7, float value29) {
  // This call must come first: its length check also covers the write of real 29 at 2 + 116 = 118.
  PackRegionTotalsFour(record, value24, value26, value27, value7);
  EncodeReal(record.data() + 2 + 4 * 29, value29);
}

RegionValues LoadRegionValues(const platform::RecordFile& file, RegionValues initial) {
  // The found flags are only set to true below, so one already true in the initial values stays
  // true.
  RegionValues values = std::move(initial);
  std::array<std::uint8_t, kRegionRecordSize> record{};
  file.Get(1, record);
  const RegionHeaderRecord header = RegionHeaderRecord::Decode(record);
  // The header replaces its elements even for an empty file: record 1 then reads as zeros, which
  // also gives a count of 0 and ends the load here.
  header.ApplyTo(values.strings);
  values.regionFlag = header.regionFlag;
  values.lastRecord = header.lastRecord;

  // Records past the end read as zeros (code 0) and would be skipped: stop
  // at the last record the file holds, even a partly written one.
  const std::int64_t held =
      static_cast<std::int64_t>((file.Lof() + kRegionRecordSize - 1) / kRegionRecordSize);
  // Rounding up counts a partial record: 258 bytes give (258 + 127) / 128 = 3. A count of 1 or
  // less, negative included, keeps the loop from starting.
  const std::int64_t last = std::min<std::int64_t>(header.lastRecord, held);
  for (std::int64_t r = 2; r <= last; ++r) {
    file.Get(r, record);
    // A view into the buffer that the next Get overwrites; the decoders copy what they need before
    // then.
    const Bytes data(record.data() + 2, kRegionDataSize);
    // A record cut after one code byte has a zero high byte and matches no case. Once both code
    // bytes are there it is dispatched, even if later data is missing and reads as zeros.
    switch (DecodeInt16(record.data())) {
      case kRegionLineCode:
        DecodeRegion18200(values.strings, data);
        values.lineRecordFound = true;
        break;
      case kRegionEntryTableCode:
        DecodeRegion18210(values.productTable, data);
        values.productTableFound = true;
        break;
      case kRegionNoteCode:
        DecodeRegion18220(values.strings, data);
        break;
      case kRegionFirstAmountsCode:
        DecodeRegion18100(values.firstTotals, data, r);
        break;
      case kRegionSecondAmountsCode:
        DecodeRegion18110(values.secondTotals, data, r);
        break;
      case kRegionCodesCode:
        DecodeRegion18250(values.codes, data, r);
        break;
      default:
        break;
    }
  }
  return values;
}

}  // namespace zq::formats
