/*
 * Runs the three limit-list readers over files whose contents tell which name they came from, and
 * checks one limit across all seven lists at a time. Names start blank and lists start at -7, so a
 * list that was not touched is visible. Names and lists carry over between reads within a test.
 */
#include "formats/limit_list_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

class LimitListFileTest : public TableFileTest {
 protected:
  void SetUp() override {
    TableFileTest::SetUp();
    names_.fill(std::string(12, ' '));
    for (auto& row : lists_) row.fill(-7);
  }
  // Writes limits i, 10i, 2, 3 and -i, so name 14 gives 14, 140, 2, 3, -14. The file gets the bare
  // name, while the name table gets it padded to 12 characters.
  void Name(int i, const std::string& name) {
    std::string padded = name;
    padded.resize(12, ' ');
    names_[static_cast<std::size_t>(i - 1)] = padded;
    fixtures::WriteLimitListFile(
        Path(name), {static_cast<std::int16_t>(i), static_cast<std::int16_t>(10 * i), 2, 3,
                     static_cast<std::int16_t>(-i)});
  }
  // Takes a limit number, not a list number: the result is limit j of lists 0 to 6.
  std::array<std::int16_t, 7> Column(int j) const { return lists_[static_cast<std::size_t>(j)]; }
  std::array<std::string, 16> names_;
  LimitLists lists_{};
};

TEST_F(LimitListFileTest, NewYorkReaderSkipsBlankNamesAndCopiesListZero) {
  Name(5, "NYGL194P.OC1");
  Name(6, "CODES.TBL");  // never a limit list in New York
  Name(14, "LIMIT14.TBL");
  ReadNyFactorFiles("C:", names_, lists_);
  EXPECT_EQ(Column(0), (std::array<std::int16_t, 7>{5, 5, -7, -7, -7, 14, -7}));
  EXPECT_EQ(Column(1), (std::array<std::int16_t, 7>{50, 50, -7, -7, -7, 140, -7}));
  EXPECT_EQ(Column(4), (std::array<std::int16_t, 7>{-5, -5, -7, -7, -7, -14, -7}));

  Name(7, "LIMIT7.TBL");
  Name(9, "LIMIT9.TBL");
  ReadNyFactorFiles("C:", names_, lists_);
  // Name 8 is still blank, so list 3 keeps its -7 between two lists that were read.
  EXPECT_EQ(Column(0), (std::array<std::int16_t, 7>{5, 5, 7, -7, 9, 14, -7}));
}

TEST_F(LimitListFileTest, OtherBuildsReadNameSixUnlessBlank) {
  Name(5, "LIMIT5.TBL");
  Name(7, "LIMIT7.TBL");
  Name(14, "LIMIT14.TBL");
  ReadFactorFileList("C:", names_, lists_);
  EXPECT_EQ(Column(0), (std::array<std::int16_t, 7>{5, 5, 7, -7, -7, 14, -7}));
  Name(6, "LIMIT6.TBL");
  ReadFactorFileList("C:", names_, lists_);
  // List 1 changes from a copy of list 0 to name 6's own limits once that name is filled.
  EXPECT_EQ(Column(0), (std::array<std::int16_t, 7>{5, 6, 7, -7, -7, 14, -7}));
}

TEST_F(LimitListFileTest, TheGeneration16ReaderReadsEveryNameAndRefusesABlankOne) {
  for (int k : {5, 6, 7, 8, 9, 14}) Name(k, "LIMIT" + std::to_string(k) + ".TBL");
  ReadEveryLimitList("C:", names_, lists_);
  // List 1 is name 6's own, never a copy of list 0.
  EXPECT_EQ(Column(0), (std::array<std::int16_t, 7>{5, 6, 7, 8, 9, 14, -7}));
  // Name 7 writes -7 as its limit 4, the same as the starting value, so it is the check of limit 0
  // above that proves list 2 was read.
  EXPECT_EQ(Column(4), (std::array<std::int16_t, 7>{-5, -6, -7, -8, -9, -14, -7}));
  // A blank name is refused by the name check, not opened as a name of blanks.
  names_[5] = std::string(12, ' ');
  EXPECT_EQ(CodeOf([&] { ReadEveryLimitList("C:", names_, lists_); }), 64);
}

TEST_F(LimitListFileTest, MissingOrBadNamesAreErrors) {
  Name(14, "LIMIT14.TBL");
  // Set directly rather than through Name, which would create the file. Element 4 is name 5, the
  // first one read.
  names_[4] = "NOSUCH.TBL  ";
  EXPECT_EQ(CodeOf([&] { ReadNyFactorFiles("C:", names_, lists_); }), 53);
  EXPECT_FALSE(std::filesystem::exists(Path("NOSUCH.TBL")));
  names_[4] = "..\\ZQWORK   ";
  EXPECT_EQ(CodeOf([&] { ReadNyFactorFiles("C:", names_, lists_); }), 64);
  Name(5, "LIMIT5.TBL");
  // Nine of the ten bytes remain, and a partial record counts as past the end.
  std::filesystem::resize_file(Path("LIMIT5.TBL"), 9);  // record 1 cut short
  EXPECT_EQ(CodeOf([&] { ReadNyFactorFiles("C:", names_, lists_); }), 63);
}

}  // namespace
}  // namespace zq::formats
