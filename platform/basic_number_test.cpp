#include "platform/basic_number.hpp"

#include <gtest/gtest.h>

namespace zq::platform {
namespace {

TEST(BasicNumberTest, IntegersHaveASignPosition) {
  EXPECT_EQ(IntegerText(0), " 0");
  EXPECT_EQ(IntegerText(205), " 205");
  EXPECT_EQ(IntegerText(-32768), "-32768");
  EXPECT_EQ(PrintedInteger(53), " 53 ");
}

TEST(BasicNumberTest, SinglesAsPrintShowsThem) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, " 0"},
      {41620.0f, " 41620"},
      {-1.5f, "-1.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {2.35f, " 2.35"},
      {100.1f, " 100.1"},
      {1.0f / 3.0f, " .3333333"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {0.001f, " .001"},
      {0.0000001f, " .0000001"},
      {1.5e-8f, " 1.5E-08"},
      {0.000012345f, " 1.2345E-05"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(SingleText(value), text) << value;
  EXPECT_EQ(PrintedSingle(41620.0f), " 41620 ");
}

}  // namespace
}  // namespace zq::platform
