// Every binary table of the sample revision cut at every length: a load
// either reads the whole table or fails with error 63, never with made-up
// values from the missing bytes.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures/rating_tables_fixture.hpp"
#include "formats/code_factor_file.hpp"
#include "formats/factor_file.hpp"
#include "formats/index_table_file.hpp"
#include "formats/limit_list_file.hpp"
#include "formats/rate_table_file.hpp"
#include "formats/table_test_support.hpp"
#include "platform/ascii_text.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

class RatingTableDamageTest : public TableFileTest {
 protected:
  void SetUp() override {
    TableFileTest::SetUp();
    fixtures::WriteSampleRatingTables(dir_.path(), names_);
  }
  // Cuts the file at each length below its size and expects error 63.
  void ExpectEveryCutRefused(const std::string& paddedName, const std::function<void()>& load) {
    const std::filesystem::path path =
        Path(platform::TrimRight(paddedName, platform::kBlanksAndZeros));
    const std::vector<std::uint8_t> whole = platform::ReadWholeFile(path);
    ASSERT_EQ(CodeOf(load), 0);
    for (std::size_t length = 0; length < whole.size(); ++length) {
      platform::ReplaceFile(path, std::span(whole).first(length));
      ASSERT_EQ(CodeOf(load), 63) << paddedName << " cut at " << length;
    }
  }
  fixtures::SampleRatingTableNames names_;
};

TEST_F(RatingTableDamageTest, EveryCutOfARecordTableIsError63) {
  RatingMatrix matrix{};
  RatingTableKeys keys{};
  ExpectEveryCutRefused(names_.indexTable, [&] {
    ReadIndexTableFile("C:", names_.indexTable, matrix, keys, false, {});
  });
  CodeFactorTables codes;
  ExpectEveryCutRefused(names_.codeFactor,
                        [&] { ReadCodeFactorFile("C:", names_.codeFactor, codes); });
  FactorRows rows{};
  ExpectEveryCutRefused(names_.factorFile,
                        [&] { ReadFactorFile("C:", names_.factorFile, rows, false, {}); });
  std::array<std::string, 16> revisionNames;
  revisionNames.fill(std::string(12, ' '));
  revisionNames[4] = names_.limitList0;
  revisionNames[13] = names_.limitList5;
  LimitLists lists{};
  ExpectEveryCutRefused(names_.limitList5, [&] { ReadNyFactorFiles("C:", revisionNames, lists); });
}

TEST_F(RatingTableDamageTest, ARateTableCutShortLosesTable3OrFails) {
  // Records 1 to 4 must be whole; table 3 (record 5) is taken only when it
  // is whole, and otherwise keeps its preset.
  const std::filesystem::path path =
      Path(platform::TrimRight(names_.rateTable, platform::kBlanksAndZeros));
  const std::vector<std::uint8_t> whole = platform::ReadWholeFile(path);
  ASSERT_EQ(whole.size(), 5u * 128);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    platform::ReplaceFile(path, std::span(whole).first(length));
    RateTables tables;
    PresetFactorTables(tables);
    CompanyCodeBytes k{0, 0, 0, 0, 0, 0, 0};
    ProfileCodeBytes v{0, 0, 0, 0};
    const int code = CodeOf([&] { ReadRateTableFile(names_.rateTable, "C:", tables, k, 7, v, 0); });
    if (length < 4 * 128) {
      EXPECT_EQ(code, 63) << length;
    } else {
      EXPECT_EQ(code, 0) << length;
      EXPECT_EQ(tables.rateFactorTable3[0][0], 1.0f) << length;
    }
  }
}

}  // namespace
}  // namespace zq::formats
