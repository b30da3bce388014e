#include "formats/coverage_line_record.hpp"

#include <gtest/gtest.h>

namespace zq::formats {
namespace {

constexpr std::size_t kFlags = 617;     // bytes 618-619
constexpr std::size_t kThirdRow = 473;  // bytes 474-565

CoverageLineRecord Line(int sublineKind) {
  CoverageLineRecord line;
  line.lineInts[kLineIndex] = 12;
  line.lineInts[kSublineKind] = static_cast<std::int16_t>(sublineKind);
  line.lineInts[kLineStatus] = 4;
  line.lineTexts[0] = "Contractors";
  line.lineFactors[0] = 91583.0f;
  line.worksheet[0][16] = 120.0f;
  line.worksheet[2][16] = 75.5f;
  line.lineFlags = 0x0105;
  line.lineWord = 7;
  line.lineSubStatus = 4;
  line.recordMarker = '1';
  return line;
}

TEST(CoverageLineRecordTest, TheOlderFormsTakeNoLineFlags) {
  // A subline-1 line whose flags have bit 0 set.
  CoverageLineRecord newer = Line(1);
  const PolicyRecordBuffer written = PackCoverageLine(newer, true);
  EXPECT_EQ(DecodeInt16(written.data() + kFlags), 0x0104);
  EXPECT_EQ(newer.lineFlags, 0x0104) << "the newer form clears bit 0 in memory";

  CoverageLineRecord older = Line(1);
  const PolicyRecordBuffer old = PackCoverageLineOld(older, true);
  EXPECT_EQ(old[kFlags], ' ');
  EXPECT_EQ(old[kFlags + 1], ' ');
  EXPECT_EQ(older.lineFlags, 0x0105) << "the older form leaves memory alone";
  // Every other byte is as the newer form writes it.
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (i == kFlags || i == kFlags + 1) continue;
    EXPECT_EQ(old[i], written[i]) << "byte " << i + 1;
  }

  // Reading the newer form's record: the older form keeps the flags held.
  CoverageLineRecord slot;
  slot.lineFlags = 0x0040;
  UnpackCoverageLineOld(written, true, slot);
  EXPECT_EQ(slot.lineFlags, 0x0040);
  EXPECT_EQ(slot.lineWord, 7);
  EXPECT_EQ(slot.lineTexts[0], Line(1).lineTexts[0] + std::string(59, ' '));
  UnpackCoverageLineNE(written, slot);
  EXPECT_EQ(slot.lineFlags, 0x0040);
  UnpackCoverageLine(written, true, slot);
  EXPECT_EQ(slot.lineFlags, 0x0104);
}

TEST(CoverageLineRecordTest, TheNebraskaFormAlwaysCarriesTheThirdRowOfA7301Line) {
  CoverageLineRecord third = Line(2);
  const PolicyRecordBuffer ne = PackCoverageLineNE(third);
  EXPECT_EQ(DecodeReal(ne.data() + kThirdRow + 4 * 16), 75.5f);
  EXPECT_EQ(ne[kFlags], ' ');
  // The switched forms write the row only while the switch is on.
  CoverageLineRecord off = Line(2);
  EXPECT_EQ(PackCoverageLineOld(off, false)[kThirdRow], ' ');
  CoverageLineRecord on = Line(2);
  EXPECT_EQ(PackCoverageLineOld(on, true), ne);

  CoverageLineRecord back;
  UnpackCoverageLineNE(ne, back);
  EXPECT_EQ(back.worksheet[2][16], 75.5f);

  // A type-7201 line never gets a third row, whatever it holds.
  CoverageLineRecord second = Line(1);
  const PolicyRecordBuffer seven201 = PackCoverageLineNE(second);
  for (std::size_t i = kThirdRow; i < kThirdRow + 92; ++i) EXPECT_EQ(seven201[i], ' ') << i;
}

TEST(CoverageLineRecordTest, TheAccessorGivesTheEndOfASecondaryLinesDescription) {
  const std::string description = std::string(70, 'D') + "SECOND PART OF THE DESCRIPTION";
  const PolicyRecordBuffer record = PackSecondaryLine(NewCodeRecord(1, 4, 5, description, '1'));
  // The tail is padded to 185 characters: its last nine are blanks here.
  EXPECT_EQ(RecordAccessor(record), std::string(9, ' '));
  const PolicyRecordBuffer full = PackSecondaryLine(
      NewCodeRecord(1, 4, 5, std::string(70, 'D') + std::string(176, 'x') + "LAST NINE", '1'));
  EXPECT_EQ(RecordAccessor(full), "LAST NINE");
}

}  // namespace
}  // namespace zq::formats
