/*
 * Checks the experience-rating index, record keys and file names against literal bytes and record
 * numbers, so that a change of the stored layout fails here even when Encode and Decode still
 * agree with each other. The index is tested in both directions, and then built from small sorted
 * record sets and from one large enough to reach the 16-bit limit.
 */
#include "formats/experience_rating_file.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "formats/format_test_util.hpp"

namespace zq::formats {
namespace {

using testing::ExpectDosError;

// Pads the text with blanks to a full 38-byte record. The text must not be longer than that,
// because std::copy does not check the room in the vector.
std::vector<std::uint8_t> Record(std::string_view text) {
  std::vector<std::uint8_t> r(ExperienceRecord::kSize, ' ');
  std::copy(text.begin(), text.end(), r.begin());
  return r;
}

TEST(ExperienceStateTable, PlacesOfTheStates) {
  EXPECT_EQ(ExperienceStateTableIndex("AL"), 0);
  EXPECT_EQ(ExperienceStateTableIndex("NY"), 32);
  EXPECT_EQ(ExperienceStateTableIndex("WY"), 51);
  EXPECT_EQ(ExperienceStateTableIndex("HO"), 52);
  EXPECT_EQ(ExperienceStateTableIndex("CW"), 53);
  EXPECT_EQ(ExperienceStateTableIndex("ZZ"), 53);
  // The comparison is case-sensitive, so a lower-case code falls to entry 53 like an unknown one.
  EXPECT_EQ(ExperienceStateTableIndex("ny"), 53);
}

// Entry i sits at bytes 2i, 2i+1 of the 108, three 36-byte pieces behind two
// blanks each: entry 17 straddles nothing, entry 18 opens record 2.
TEST(ExperienceStateIndex, BytesOfTheThreeRecords) {
  ExperienceStateIndex index;
  index.firstRecord[0] = 4;
  index.firstRecord[17] = 0x0102;
  index.firstRecord[18] = 0xFFFE;
  index.firstRecord[53] = 0x1234;
  const auto bytes = index.Encode();
  ASSERT_EQ(bytes.size(), 114u);
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(bytes[r * 38], ' ');
    EXPECT_EQ(bytes[r * 38 + 1], ' ');
  }
  // The low byte comes first: 4 is stored as 4, 0 and, below, 0x0102 as 0x02, 0x01.
  EXPECT_EQ(bytes[2], 4);
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[2 + 34], 0x02);
  EXPECT_EQ(bytes[2 + 35], 0x01);
  EXPECT_EQ(bytes[38 + 2], 0xFE);
  EXPECT_EQ(bytes[38 + 3], 0xFF);
  // Entry 53 starts at index byte 106, which is byte 34 of the third piece, so it fills the last
  // two of the 114 bytes.
  EXPECT_EQ(bytes[76 + 2 + 34], 0x34);
  EXPECT_EQ(bytes[76 + 2 + 35], 0x12);
  EXPECT_EQ(ExperienceStateIndex::Decode(bytes), index);
  for (const std::size_t n : testing::WrongLengths(114)) {
    std::vector<std::uint8_t> wrong(n, 0);
    ExpectDosError(62, [&] { ExperienceStateIndex::Decode(wrong); });
  }
}

TEST(ExperienceStateIndex, BuiltFromSortedRecords) {
  std::vector<std::uint8_t> records;
  for (const char* r : {"AK01", "AK02", "CW01", "NY01", "NY02", "NY03", "XX01", "ZZ01"}) {
    const auto b = Record(r);
    records.insert(records.end(), b.begin(), b.end());
  }
  const ExperienceStateIndex index = ExperienceStateIndex::Build(records);
  ExperienceStateIndex expected;
  expected.firstRecord[1] = 4;
  // Records count from 4: AK takes 4 and 5, CW 6, and NY starts at 7. XX at 10 and ZZ at 11 then
  // both write entry 53.
  expected.firstRecord[32] = 7;
  // CW, then two states not in the table: the last one seen stands.
  expected.firstRecord[53] = 11;
  EXPECT_EQ(index, expected);
  // Without records there is no run to enter, so the index keeps its initial state.
  EXPECT_EQ(ExperienceStateIndex::Build({}), ExperienceStateIndex{});
}

TEST(ExperienceStateIndex, ARecordNumberBeyondSixteenBitsIsRefused) {
  // 65,532 records of AL fill records 4 to 65,535; NY's first record, 65,536,
  // does not fit.
  std::vector<std::uint8_t> records;
  const auto al = Record("AL");
  for (int i = 0; i < 65532; ++i) records.insert(records.end(), al.begin(), al.end());
  const auto ny = Record("NY");
  std::vector<std::uint8_t> fits = records;
  // Dropping one AL record leaves 65,531 of them, so NY becomes record 4 + 65,531 = 65,535, the
  // largest number 16 bits hold.
  fits.resize(fits.size() - 38);
  fits.insert(fits.end(), ny.begin(), ny.end());
  EXPECT_EQ(ExperienceStateIndex::Build(fits).firstRecord[32], 65535);
  records.insert(records.end(), ny.begin(), ny.end());
  ExpectDosError(6, [&] { ExperienceStateIndex::Build(records); });
}

TEST(ExperienceRecord, KeysAndDroppedRecords) {
  //          key  kept    replaced: 6 + second key + 10
  const auto r = Record("NY01KEPTKEPTREPLACKEY2KEY2KK0123456789");
  ASSERT_EQ(r.size(), 38u);
  EXPECT_EQ(ExperienceRecord::MatchKey(r.data()), "NY01KEY2KEY2KK");
  EXPECT_FALSE(ExperienceRecord::IsDropped(r.data()));
  const auto dropped = Record("  01");
  EXPECT_TRUE(ExperienceRecord::IsDropped(dropped.data()));
  // One leading blank is not enough; both state bytes must be blank for a record to count as
  // dropped.
  const auto half = Record(" Y01");
  EXPECT_FALSE(ExperienceRecord::IsDropped(half.data()));
}

TEST(ExperienceFileNames, GenerationAndBase) {
  EXPECT_TRUE(IsExperienceFileName("ECWVUX07.REV"));
  EXPECT_TRUE(IsExperienceFileName("ECWVUX00.REV"));
  EXPECT_FALSE(IsExperienceFileName("ECWVUX7.REV"));
  EXPECT_FALSE(IsExperienceFileName("ECWVUXAB.REV"));
  EXPECT_FALSE(IsExperienceFileName("ECWVUX07.DAT"));
  EXPECT_EQ(ExperienceBaseName("ECWVUX07.REV"), "ECWVUX00.REV");
  EXPECT_EQ(ExperienceBaseName("ABCDEF12.REV"), "ABCDEF00.REV");
  EXPECT_TRUE(IsExperienceBaseName("ECWVUX00.REV"));
  EXPECT_FALSE(IsExperienceBaseName("ECWVUX10.REV"));
}

}  // namespace
}  // namespace zq::formats
