/*
 * Checks how ReadClassGroupFile turns the records of a group file into a ClassGroupList: which
 * records count, which block a column's value comes from, and what stays in entries that no
 * counted group fills. The tests write GROUPS.TBL through the fixture, read it into list_ and
 * compare. Write and Read are given the same a, b and offset, except where a test varies the
 * offset on purpose. Within a test list_ is not cleared between reads, so a second Read meets what
 * the first one left.
 */
#include "formats/class_group_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

using fixtures::ClassGroupEntry;

class ClassGroupFileTest : public TableFileTest {
 protected:
  void Write(int a, int b, int offset, const std::vector<ClassGroupEntry>& groups) {
    // The line of business is fixed at 7 here and in Read, so a file with B = 7 uses the last
    // block of each column.
    fixtures::WriteClassGroupFile(Path("GROUPS.TBL"), a, b, 7, offset, groups);
  }
  void Read(int a, int b, int offset, int selector = 2) {
    ReadClassGroupFile("GROUPS.TBL", "C:", a, b, list_, selector, offset, 7);
  }
  ClassGroupList list_;
};

TEST_F(ClassGroupFileTest, OneByOneRecordTakesBlockZeroAtTheOffset) {
  Write(1, 1, 40, {{1, "Mercantile", 10, 65, {1.25f}}});
  // One block of 96 bytes behind the 32 bytes ahead of it gives 128; offset 40 puts the real at
  // bytes 41-44.
  EXPECT_EQ(std::filesystem::file_size(Path("GROUPS.TBL")), 128u);
  Read(1, 1, 40);
  EXPECT_EQ(list_.Count(), 1);
  EXPECT_EQ(list_.names[1], "Mercantile");
  EXPECT_EQ(list_.codeTexts[1], "(10)");
  EXPECT_EQ(list_.codeBytes[1], 65);
  EXPECT_FLOAT_EQ(list_.value[1][1], 1.25f);
}

TEST_F(ClassGroupFileTest, ValueOfEachColumnForTheLineOfBusiness) {
  // A = 2 columns, B = 7 lines: column k of line 7 is block (k - 1) x 7 + 6.
  EXPECT_EQ(ClassGroupRecord::ValuePosition(1, 7, 2, 7, 32), 96 * 6 + 33);
  EXPECT_EQ(ClassGroupRecord::ValuePosition(2, 7, 2, 7, 32), 96 * 13 + 33);
  EXPECT_EQ(ClassGroupRecord::ValuePosition(2, 7, 2, 1, 32), 96 * 1 + 33);
  EXPECT_EQ(ClassGroupRecord::ValuePosition(1, 7, 1, 7, 32), 96 * 6 + 33);
  Write(2, 7, 32, {{1, "Contracting", -12, 0, {0.5f, 2.5f}}});
  Read(2, 7, 32);
  EXPECT_EQ(list_.Count(), 1);
  EXPECT_FLOAT_EQ(list_.value[1][1], 0.5f);
  EXPECT_FLOAT_EQ(list_.value[2][1], 2.5f);
  EXPECT_EQ(list_.codeTexts[1], "(12)");  // sign dropped with a selector above 1
}

TEST_F(ClassGroupFileTest, InactiveAndDroppedRecordsCountNoEntry) {
  Write(2, 1, 32,
        {{0, "Inactive", 1, 1, {3.0f, 3.0f}},
         {1, "First  Second", 2, 2, {1.5f, 1.75f}},
         {1, "Dropped", 3, 3, {2.0f, 0.0f}},
         {1, "Third", 4, 4, {4.0f, 4.5f}}});
  // Of the four records the first is skipped as inactive and the third is dropped for its zero in
  // column 2, which leaves two.
  Read(2, 1, 32, 1);
  EXPECT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.names[1], "First");  // ends at the double blank
  // "Dropped" was not counted, so "Third" takes entry 2 and overwrites it.
  EXPECT_EQ(list_.names[2], "Third");
  EXPECT_EQ(list_.codeTexts[2], "(10)");  // selector 1: whatever the group code
  EXPECT_FLOAT_EQ(list_.value[2][2], 4.5f);
  // Element [0][0] holds the same number as Count().
  EXPECT_FLOAT_EQ(list_.value[0][0], 2.0f);
  EXPECT_EQ(list_.names[3], "");
}

TEST_F(ClassGroupFileTest, ADroppedGroupThatNoKeptOneFollowsStaysInTheNextEntry) {
  // Entry 2 is filled beforehand so that the test can tell what Read overwrites from what it
  // leaves alone.
  list_.names[2] = "earlier";
  list_.codeBytes[2] = 9;
  list_.value[1][2] = 8.0f;
  list_.value[2][2] = 8.0f;
  list_.value[3][2] = 8.0f;
  Write(2, 1, 32,
        {{1, "Kept", 2, 2, {1.5f, 1.75f}},
         {1, "Dropped", 3, 3, {2.0f, 0.0f}},
         {0, "Inactive", 4, 4, {3.0f, 3.0f}}});
  Read(2, 1, 32);
  EXPECT_EQ(list_.Count(), 1);
  // The dropped group was stored in entry 2 before it was refused, and the inactive record behind
  // it wrote nothing there.
  EXPECT_EQ(list_.names[2], "Dropped");
  EXPECT_EQ(list_.codeTexts[2], "(3)");
  EXPECT_EQ(list_.codeBytes[2], 3);
  EXPECT_FLOAT_EQ(list_.value[1][2], 2.0f);
  EXPECT_FLOAT_EQ(list_.value[2][2], 0.0f);
  EXPECT_FLOAT_EQ(list_.value[3][2], 8.0f);  // past the file's columns
}

TEST_F(ClassGroupFileTest, EntryOneKeepsItsPresetWhenNoGroupIsKept) {
  list_.names[1] = "earlier";
  list_.value[3][1] = 5.0f;
  Write(2, 1, 32, {});
  Read(2, 1, 32);
  EXPECT_EQ(list_.Count(), 0);
  // Read sets the values of entry 1 to 1.0 in columns 0 to 9, so the 5.0 put in column 3 is gone,
  // while the name is left as it was.
  for (int k = 0; k <= 9; ++k) EXPECT_FLOAT_EQ(list_.value[static_cast<std::size_t>(k)][1], 1.0f);
  EXPECT_EQ(list_.names[1], "earlier");

  // A dropped group fills entry 1 all the same; the columns it lacks keep
  // the preset.
  list_ = {};
  Write(2, 1, 32, {{1, "Negative", 5, 5, {2.0f, -1.0f}}, {0, "Off", 6, 6, {7.0f, 7.0f}}});
  Read(2, 1, 32);
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(list_.names[1], "Negative");
  EXPECT_FLOAT_EQ(list_.value[1][1], 2.0f);
  EXPECT_FLOAT_EQ(list_.value[2][1], -1.0f);
  EXPECT_FLOAT_EQ(list_.value[3][1], 1.0f);
}

TEST_F(ClassGroupFileTest, LimitsAndErrors) {
  EXPECT_EQ(CodeOf([&] { Read(1, 1, 32); }), 53);
  // A failed read must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(Path("GROUPS.TBL")));

  std::vector<ClassGroupEntry> groups(30, ClassGroupEntry{1, "Group", 1, 1, {1.0f}});
  // The limit of 30 is on counted groups: a dropped one behind 30 kept ones still reads without
  // error, a 31st kept one gives error 9.
  groups.push_back({1, "Dropped", 1, 1, {0.0f}});
  Write(1, 1, 32, groups);
  Read(1, 1, 32);
  EXPECT_EQ(list_.Count(), 30);
  groups.push_back({1, "Thirty-first", 1, 1, {1.0f}});
  Write(1, 1, 32, groups);
  EXPECT_EQ(CodeOf([&] { Read(1, 1, 32); }), 9);

  // Nine columns are the most the list takes; ten give error 9.
  Write(9, 1, 32, {{1, "Nine", 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
  Read(9, 1, 32);
  EXPECT_FLOAT_EQ(list_.value[9][1], 9.0f);
  Write(10, 1, 32, {{1, "Ten", 1, 1, {}}});
  EXPECT_EQ(CodeOf([&] { Read(10, 1, 32); }), 9);

  Write(1, 1, 32, {{1, "Mercantile", 10, 65, {1.25f}}});
  EXPECT_EQ(CodeOf([&] { Read(1, 1, 124); }), 0);  // last real of the 128 bytes
  // A real at offset 125 would need bytes 126-129, one more than the record has.
  EXPECT_EQ(CodeOf([&] { Read(1, 1, 125); }), 9);
  EXPECT_EQ(CodeOf([&] { Read(1, 1, -1); }), 9);
}

}  // namespace
}  // namespace zq::formats
