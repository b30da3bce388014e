#include <gtest/gtest.h>

#include "platform/basic_number.hpp"

namespace zq::platform {
namespace {

TEST(BasicValueTest, ValueReading) {
  const struct {
    const char* text;
    float value;
  } kCases[] = {
      {"", 0.0f},      {"abc", 0.0f}, {"  12", 12.0f},         {"1 250", 1250.0f}, {"1.5x3", 1.5f},
      {"-.5", -0.5f},  {"+7", 7.0f},  {"2E3", 2000.0f},        {"2D-1", 0.2f},     {"3E", 3.0f},
      {"1.2.3", 1.2f}, {"\r", 0.0f},  {"1e99", 3.4028235e38f},
  };
  for (const auto& c : kCases) EXPECT_FLOAT_EQ(BasicValue(c.text), c.value) << c.text;
}

TEST(BasicValueTest, NumberTextHasNoSignPosition) {
  const struct {
    float value;
    const char* text;
  } kCases[] = {
      {1.25f, "1.25"},
      {1250.0f, "1250"},
      {0.5f, ".5"},
      {-0.5f, "-.5"},
      {2.0f, "2"},
      {1.0f / 3.0f, ".3333333"},
      {12345678.0f, "1.234568E+07"},
  };
  for (const auto& c : kCases) EXPECT_EQ(NumberText(c.value), c.text);
}

}  // namespace
}  // namespace zq::platform
