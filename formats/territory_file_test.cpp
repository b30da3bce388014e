/*
 * Runs ReadTerritoryFile on small text files in a scratch directory that stands for drive C:. Each
 * test sets up names_ and files as it needs, calls Read() and looks at tables_ or at the DOS error
 * code.
 */
#include "formats/territory_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/table_test_support.hpp"

namespace zq::formats {
namespace {

class TerritoryFileTest : public TableFileTest {
 protected:
  // The base SetUp maps C: to the scratch directory, which Read() depends on. Blank names mean
  // that a test starts with no territory file listed.
  void SetUp() override {
    TableFileTest::SetUp();
    names_.fill(std::string(12, ' '));
  }
  void Read() { ReadTerritoryFile("C:", names_, tables_); }
  std::array<std::string, 16> names_;
  TerritoryTables tables_;
};

TEST_F(TerritoryFileTest, TheFirstNameEndingTerIsRead) {
  fixtures::WriteTextTable(Path("FIRST001.TER"),
                           fixtures::TerritoryLines({"001 Entire State", "002, City"}, "Trailer"));
  fixtures::WriteTextTable(Path("SECOND01.TER"), fixtures::TerritoryLines({"009"}, "Other"));
  names_[2] = "GL.TER      ";  // "TER" not in the last three of the 12 characters
  names_[6] = "FIRST001.TER";
  // Also ends in TER, but the read returns after the name at index 6.
  names_[9] = "SECOND01.TER";
  Read();
  EXPECT_EQ(tables_.TerritoryCount, 2);
  EXPECT_EQ(tables_.TerritoryLines[0], "001 Entire State");
  EXPECT_EQ(tables_.TerritoryLines[1], "002, City");  // lines are read whole
  EXPECT_EQ(tables_.TerritoryTrailer, "Trailer");
}

TEST_F(TerritoryFileTest, NoTerritoryNameChangesNothing) {
  tables_.TerritoryCount = 3;
  tables_.TerritoryTrailer = "kept";
  Read();
  EXPECT_EQ(tables_.TerritoryCount, 3);
  EXPECT_EQ(tables_.TerritoryTrailer, "kept");
}

TEST_F(TerritoryFileTest, TenLinesAtMost) {
  names_[0] = "TERRITOR.TER";
  std::vector<std::string> lines(10, "line");
  lines.back() = "tenth";
  fixtures::WriteTextTable(Path("TERRITOR.TER"), fixtures::TerritoryLines(lines, "T"));
  Read();
  EXPECT_EQ(tables_.TerritoryLines[9], "tenth");
  // Eleven lines ask for index 10, one past the last, hence error 9.
  lines.push_back("eleventh");
  fixtures::WriteTextTable(Path("TERRITOR.TER"), fixtures::TerritoryLines(lines, "T"));
  EXPECT_EQ(CodeOf([&] { Read(); }), 9);
  // The count promises two lines; the second one is past the end of the file, so error 62 comes
  // before the trailer is reached.
  fixtures::WriteTextTable(Path("TERRITOR.TER"), {"2", "only one"});
  EXPECT_EQ(CodeOf([&] { Read(); }), 62);
  // The name is still listed but its file is gone: error 53, not the silent return for a list
  // without a TER name.
  std::filesystem::remove(Path("TERRITOR.TER"));
  EXPECT_EQ(CodeOf([&] { Read(); }), 53);
}

}  // namespace
}  // namespace zq::formats
