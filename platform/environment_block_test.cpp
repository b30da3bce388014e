#include "platform/environment_block.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/environment.hpp"

namespace zq::platform {
namespace {

// A buffer of 14 blanks, as the passes set it before the lookup.
std::string Buffer() { return std::string(14, ' '); }

TEST(EnvironmentBlockTest, ValueEndsAtItsLengthWithinTheBuffer) {
  struct Case {
    const char* entry;
    int length;
    std::string buffer;  // the buffer after the lookup
  };
  const std::vector<Case> cases = {
      {"ZQD=C:", 2, std::string("C:\0           ", 14)},
      {"ZQD=   D:\\WORK", 7, std::string("D:\\WORK\0      ", 14)},
      {"ZQD=", 0, std::string("\0             ", 14)},
      // Thirteen characters still end inside the buffer.
      {"ZQD=C:\\ABCDEFGHIJ", 13, std::string("C:\\ABCDEFGHIJ\0", 14)},
      // Fourteen or more fill it: the length says 13 and the last byte is
      // the value's own, so the caller can tell that it was cut.
      {"ZQD=C:\\ABCDEFGHIJK", 13, std::string("C:\\ABCDEFGHIJK", 14)},
      {"ZQD=C:\\ABCDEFGHIJKLMNOP", 13, std::string("C:\\ABCDEFGHIJK", 14)},
  };
  for (const Case& c : cases) {
    const std::array<std::string_view, 1> environment = {c.entry};
    std::string value = Buffer();
    EXPECT_EQ(GetEnvironmentValue(environment, "ZQD", value), c.length) << c.entry;
    EXPECT_EQ(value, c.buffer) << c.entry;
    EXPECT_EQ(value.size(), 14u) << c.entry;
  }
}

TEST(EnvironmentBlockTest, NameMatchesExactlyAndTheFirstMatchWins) {
  const std::array<std::string_view, 5> environment = {
      "ZQDRIVE=X:", "zqd=Y:", "ZQ=W:", "ZQD=C:", "ZQD=D:"};
  std::string value = Buffer();
  ASSERT_EQ(GetEnvironmentValue(environment, "ZQD", value), 2);
  EXPECT_EQ(value.substr(0, 2), "C:");
}

TEST(EnvironmentBlockTest, NoMatchLeavesTheBufferAndGivesMinusOne) {
  const std::array<std::string_view, 3> environment = {"ZQDRIVE=X:", "ZQD", "PATH=/bin"};
  std::string value = Buffer();
  EXPECT_EQ(GetEnvironmentValue(environment, "ZQD", value), -1);
  EXPECT_EQ(value, Buffer());
  EXPECT_EQ(GetEnvironmentValue(std::span<const std::string_view>{}, "ZQD", value), -1);
}

TEST(EnvironmentBlockTest, ReadsTheProcessEnvironment) {
  SetEnvironment("ZQ_LOOKUP_TEST", "  E:");
  std::string value = Buffer();
  EXPECT_EQ(GetEnvironmentValue("ZQ_LOOKUP_TEST", value), 2);
  EXPECT_EQ(value.substr(0, 2), "E:");
  UnsetEnvironment("ZQ_LOOKUP_TEST");
  value = Buffer();
  EXPECT_EQ(GetEnvironmentValue("ZQ_LOOKUP_TEST", value), -1);
}

}  // namespace
}  // namespace zq::platform
