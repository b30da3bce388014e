/*
 * Checks the two 384-byte records of a multiplier revision, the header and the territory record,
 * mostly by encoding an object and comparing bytes at fixed offsets, then decoding them again. The
 * offsets are written out as numbers, so a moved field shows even when encoder and decoder still
 * agree. Further cases check how shown grid cells map to stored ones, how a rebuilt header gets
 * its line table from the territory records, and which DosError bad lengths and subscripts raise.
 */
#include "formats/multiplier_revision.hpp"

#include <gtest/gtest.h>

#include "formats/format_test_util.hpp"

namespace zq::formats {
namespace {

using testing::At;
using testing::ExpectDosError;
using testing::PatternRecord;
using testing::ToVector;
namespace dos_error = platform::dos_error;

TEST(MultiplierRevisionTest, RoundTripsKeepEveryByte) {
  // Bytes chosen so that no real is a NaN (whose payload a copy might not keep).
  std::vector<std::uint8_t> bytes = PatternRecord(384);
  // The 91 reals of a territory record start at offset 15, so their top bytes lie at 18, 22 and so
  // on to 378. Clearing the two high bits keeps the exponent from being all ones, which a NaN
  // needs. The header decodes the same masked bytes.
  for (std::size_t i = 18; i < 379; i += 4) bytes[i] &= 0x3F;  // sign and exponent byte
  EXPECT_EQ(ToVector(MultiplierRevisionHeader::Decode(bytes).Encode()), bytes);
  EXPECT_EQ(ToVector(TerritoryFactorRecord::Decode(bytes).Encode()), bytes);
}

TEST(MultiplierRevisionTest, HeaderFieldsLandAtTheirPositions) {
  MultiplierRevisionHeader h;
  h.stateCode = "NY";
  h.sortedMark = -1;
  h.lastRecord = 3;
  h.lineFirstRecordTable[kGeneralLiabilityLineCode] = 2;
  h.lineFirstRecordTable[10] = 3;
  h.companyName = "FIRST MUTUAL";
  h.naicCodes = "12345AB";
  h.companyNumber = 1;
  h.lineEffectiveDates = std::string(56, ' ') + "01/01/94";  // line 7
  h.effectiveDate = "01/01/94";
  h.allowDisplayFlag = 2;
  h.minimumPremiums[0] = 100;
  h.minimumPremiums[64] = 2500;
  const auto b = ToVector(h.Encode());
  EXPECT_EQ(At(b, 0, 2), "NY");
  EXPECT_EQ(b[2], 0xFF);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[6], 3);
  EXPECT_EQ(At(b, 8, 4), "    ");
  // The line table starts at offset 12 with one 16-bit word a line code: code 7 lands at 12 + 2 *
  // 7 = 26 and code 10 at 32.
  EXPECT_EQ(b[26], 2);  // bytes 27-28: the General Liability word
  EXPECT_EQ(b[32], 3);
  EXPECT_EQ(At(b, 36, 13), "FIRST MUTUAL ");
  EXPECT_EQ(At(b, 96, 9), "12345AB  ");
  EXPECT_EQ(b[105], 1);
  EXPECT_EQ(At(b, 107 + 56, 8), "01/01/94");
  EXPECT_EQ(At(b, 203, 8), "01/01/94");
  EXPECT_EQ(b[211], 2);
  EXPECT_EQ(b[213], 100);
  EXPECT_EQ(b[213 + 128], 2500 & 0xFF);
  EXPECT_EQ(b[213 + 129], 2500 >> 8);
  EXPECT_EQ(b[343], 0);
  EXPECT_EQ(At(b, 345, 39), std::string(39, ' '));

  const MultiplierRevisionHeader back = MultiplierRevisionHeader::Decode(b);
  EXPECT_EQ(back.LineFirstRecord(kGeneralLiabilityLineCode), 2);
  EXPECT_EQ(back.LineEffectiveDate(7), "01/01/94");
  EXPECT_TRUE(back.IsSorted());
}

TEST(MultiplierRevisionTest, TerritoryRecord) {
  TerritoryFactorRecord t;
  t.lineCode = kGeneralLiabilityLineCode;
  t.territory = "000";
  t.factors.fill(1.0f);
  t.SetCell(1, 0.85f);
  t.SetCell(90, 1.25f);
  const auto b = ToVector(t.Encode());
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(At(b, 2, 3), "000");
  EXPECT_EQ(DecodeReal(b.data() + 15), 0.85f);
  EXPECT_EQ(DecodeReal(b.data() + 15 + 4 * 89), 1.25f);
  // Cell n lies at 15 + 4 * (n - 1). Behind cell 90 comes a 91st real that SetCell does not reach,
  // so it keeps the value from fill.
  EXPECT_EQ(DecodeReal(b.data() + 15 + 4 * 90), 1.0f);
  EXPECT_EQ(b[379], 1);
  EXPECT_EQ(b[383], ' ');
  EXPECT_EQ(TerritoryFactorRecord::Decode(b).Cell(90), 1.25f);
}

TEST(MultiplierRevisionTest, AddingTerritoriesBlanksBytesThreeToFive) {
  MultiplierRevisionHeader h;
  h.stateCode = "NY";
  h.sortedMark = -1;
  h.lastRecord = 3;
  h.MarkTerritoriesAdded();
  const auto b = ToVector(h.Encode());
  // Three blanks overwrite the sorted mark and the low byte of the word behind it. The mark then
  // reads 0x2020 instead of -1, which is why IsSorted turns false below.
  EXPECT_EQ(At(b, 0, 5), "NY   ");
  EXPECT_EQ(b[5], 0);  // the high byte of the integer 1 stays
  EXPECT_EQ(b[6], 3);
  const MultiplierRevisionHeader back = MultiplierRevisionHeader::Decode(b);
  EXPECT_FALSE(back.IsSorted());
  EXPECT_EQ(ToVector(back.Encode()), b);
}

TEST(MultiplierRevisionTest, NewTerritoryRecordHoldsOnesEverywhere) {
  TerritoryFactorRecord t;
  t.lineCode = 8;
  t.territory = "001";
  t.fleetCode = 2;
  const auto b = ToVector(t.Encode());
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(At(b, 2, 3), "001");
  EXPECT_EQ(b[5], 2);
  for (std::size_t offset : {7u, 8u, 9u, 10u}) EXPECT_EQ(b[offset], 0) << offset;
  EXPECT_EQ(At(b, 11, 4), "    ");
  for (int n = 0; n < 91; ++n) EXPECT_EQ(DecodeReal(b.data() + 15 + 4 * n), 1.0f) << n;
  EXPECT_EQ(b[379], 1);
  EXPECT_EQ(b[380], 0);
  EXPECT_EQ(b[381], 0);
  EXPECT_EQ(b[382], 0);
  EXPECT_EQ(b[383], ' ');
}

TEST(MultiplierRevisionTest, ShownCellsMapToStoredCells) {
  struct Case {
    int lineCode;
    int shownRow;
    int column;
    int storedCell;
  };
  // Codes 5, 8 and 10 and General Liability number their cells row by row, (row - 1) * columns +
  // column, so General Liability 15,6 is 14 * 6 + 6 = 90. Property shows stored row 12 as its
  // seventh, which moves stored rows 7 to 11 down by one; Inland Marine shows stored row 8 as its
  // second, which moves stored rows 2 to 7 down.
  const Case cases[] = {
      {kPropertyLineCode, 1, 1, 1},
      {kPropertyLineCode, 6, 5, 30},
      {kPropertyLineCode, 7, 1, 56},
      {kPropertyLineCode, 8, 1, 31},
      {kPropertyLineCode, 12, 5, 55},
      {kPropertyLineCode, 13, 1, 61},
      {kPropertyLineCode, 18, 5, 90},
      {kInlandMarineLineCode, 1, 1, 1},
      {kInlandMarineLineCode, 2, 1, 36},
      {kInlandMarineLineCode, 3, 1, 6},
      {kInlandMarineLineCode, 8, 5, 35},
      {kInlandMarineLineCode, 9, 1, 41},
      {kGeneralLiabilityLineCode, 1, 6, 6},
      {kGeneralLiabilityLineCode, 2, 1, 7},
      {kGeneralLiabilityLineCode, 15, 6, 90},
      {5, 7, 1, 31},
      {8, 2, 1, 6},
      {10, 18, 5, 90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredFactorCell(c.lineCode, c.shownRow, c.column), c.storedCell)
        << c.lineCode << " " << c.shownRow << "," << c.column;
    TerritoryFactorRecord t;
    t.lineCode = static_cast<std::int16_t>(c.lineCode);
    t.SetShownCell(c.shownRow, c.column, 0.5f);
    EXPECT_EQ(t.Cell(c.storedCell), 0.5f);
    EXPECT_EQ(t.ShownCell(c.shownRow, c.column), 0.5f);
  }
  // Every stored cell is reached once.
  for (int line : {1, 4, 7, 9}) {
    const FactorGridShape grid = FactorGridOf(line);
    // Cell numbers serve as subscripts directly, so element 0 stays out of use. A count of one for
    // each means that no two shown cells share a stored one, and setting one cannot overwrite
    // another.
    std::vector<int> seen(91, 0);
    for (int r = 1; r <= grid.rows; ++r)
      for (int k = 1; k <= grid.columns; ++k) ++seen[StoredFactorCell(line, r, k)];
    for (int n = 1; n <= 90; ++n) EXPECT_EQ(seen[n], 1) << line << " " << n;
  }
  ExpectDosError(dos_error::kSubscriptOutOfRange,
                 [] { (void)StoredFactorCell(kGeneralLiabilityLineCode, 16, 1); });
  // The column needs a check of its own, since the computed number would not give it away: row 1,
  // column 7 of this six-column grid would come to 7, the valid cell of row 2, column 1.
  ExpectDosError(dos_error::kSubscriptOutOfRange,
                 [] { (void)StoredFactorCell(kGeneralLiabilityLineCode, 1, 7); });
  ExpectDosError(dos_error::kSubscriptOutOfRange,
                 [] { (void)StoredFactorCell(kPropertyLineCode, 1, 6); });
  ExpectDosError(dos_error::kSubscriptOutOfRange,
                 [] { (void)StoredFactorCell(kPropertyLineCode, 0, 1); });
}

CheckedArray<std::int16_t, 65> Premiums() {
  CheckedArray<std::int16_t, 65> p;
  for (int s = 0; s < 65; ++s) p[s] = static_cast<std::int16_t>(100 + s);
  return p;
}

TEST(MultiplierRevisionTest, NewHeaderHasAZeroLineTable) {
  const auto b = ToVector(
      NewRevisionHeader("NY", "ACME MUTUAL", "12345ABCD", 2, "01/01/95", Premiums()).Encode());
  EXPECT_EQ(At(b, 0, 2), "NY");
  EXPECT_EQ(b[2], 0);  // sorted mark 0
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[6], 1);  // last record 1
  EXPECT_EQ(At(b, 8, 4), "    ");
  // The line table is zero bytes: the General Liability word reads 0.
  for (std::size_t i = 12; i < 36; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(At(b, 36, 11), "ACME MUTUAL");
  EXPECT_EQ(At(b, 96, 9), "12345ABCD");
  EXPECT_EQ(b[105], 2);
  // The 96 bytes of line dates open with two zero bytes and only then turn to blanks; 109 + 94 =
  // 203 is where the effective date starts.
  EXPECT_EQ(b[107], 0);
  EXPECT_EQ(b[108], 0);
  EXPECT_EQ(At(b, 109, 94), std::string(94, ' '));
  EXPECT_EQ(At(b, 203, 8), "01/01/95");
  EXPECT_EQ(b[211], 1);  // display allowed
  EXPECT_EQ(b[213], 100);
  EXPECT_EQ(b[213 + 2 * 64], 164);
  EXPECT_EQ(b[343], 0);
  EXPECT_EQ(At(b, 345, 39), std::string(39, ' '));
}

TEST(MultiplierRevisionTest, RebuiltHeaderChangesOnlyTheSortFields) {
  std::vector<std::uint8_t> bytes = PatternRecord(384);
  MultiplierRevisionHeader own = MultiplierRevisionHeader::Decode(bytes);
  // The sorted mark is spoiled first, so the checks below prove that the rebuild writes it and
  // does not just carry it over.
  own.MarkTerritoriesAdded();
  // One entry for each territory record, in file order. The header is record 1, so entry i is
  // record i + 2: code 8 first stands at i = 3 and gets record 5, while a code that is absent gets
  // 0.
  const std::vector<std::uint8_t> lineCodes = {1, 1, 7, 8, 8, 8, 10};
  const auto rebuilt = ToVector(RebuildRevisionHeader(own, lineCodes).Encode());
  EXPECT_EQ(rebuilt[2], 0xFF);
  EXPECT_EQ(rebuilt[3], 0xFF);
  EXPECT_EQ(rebuilt[4], 1);
  EXPECT_EQ(rebuilt[5], 0);
  EXPECT_EQ(rebuilt[6], 8);  // seven territory records behind the header
  const MultiplierRevisionHeader h = MultiplierRevisionHeader::Decode(rebuilt);
  EXPECT_EQ(h.LineFirstRecord(1), 2);
  EXPECT_EQ(h.LineFirstRecord(7), 4);
  EXPECT_EQ(h.LineFirstRecord(8), 5);
  EXPECT_EQ(h.LineFirstRecord(10), 8);
  EXPECT_EQ(h.LineFirstRecord(4), 0);
  EXPECT_EQ(h.LineFirstRecord(0), 0);
  // Everything from the company name on is the file's own, byte for byte,
  // the carried bytes behind the last record too.
  EXPECT_EQ(std::vector<std::uint8_t>(rebuilt.begin() + 36, rebuilt.end()),
            std::vector<std::uint8_t>(bytes.begin() + 36, bytes.end()));
  EXPECT_EQ(std::vector<std::uint8_t>(rebuilt.begin() + 8, rebuilt.begin() + 12),
            std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12));

  // Per-line dates changed in memory reach the header; nothing else moves.
  std::string dates(96, ' ');
  dates.replace(56, 8, "01/01/95");
  const auto withDates = ToVector(RebuildRevisionHeader(own, lineCodes, &dates).Encode());
  EXPECT_EQ(At(withDates, 107, 96), dates);
  EXPECT_EQ(std::vector<std::uint8_t>(withDates.begin() + 203, withDates.end()),
            std::vector<std::uint8_t>(bytes.begin() + 203, bytes.end()));

  // 32767 territory records and the header make 32768, one more than a 16-bit last record number
  // can hold.
  ExpectDosError(dos_error::kOverflow,
                 [&] { RebuildRevisionHeader(own, std::vector<std::uint8_t>(32767, 7)); });
}

TEST(MultiplierRevisionTest, DamagedInputAndBadSubscripts) {
  for (std::size_t length : testing::WrongLengths(384)) {
    const std::vector<std::uint8_t> bad(length, ' ');
    ExpectDosError(dos_error::kInputPastEnd, [&] { MultiplierRevisionHeader::Decode(bad); });
    ExpectDosError(dos_error::kInputPastEnd, [&] { TerritoryFactorRecord::Decode(bad); });
  }
  MultiplierRevisionHeader h;
  // The line table has twelve words, for codes 0 to 11, so 12 is the first subscript outside.
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)h.LineFirstRecord(12); });
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)h.LineEffectiveDate(-1); });
  TerritoryFactorRecord t;
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { (void)t.Cell(0); });
  // Refused although the record stores a 91st real; only 1 to 90 are cells.
  ExpectDosError(dos_error::kSubscriptOutOfRange, [&] { t.SetCell(91, 1.0f); });
}

}  // namespace
}  // namespace zq::formats
