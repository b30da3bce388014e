#include "platform/terminal_backend.hpp"

#include <gtest/gtest.h>

namespace zq::platform {
namespace {

TEST(TerminalBackendTest, AttributesAsTerminalColours) {
  const struct {
    std::uint8_t attribute;
    bool sixteen;
    TerminalColour shown;
  } kCases[] = {
      {MakeAttribute(7, 0), true, {7, 0, false, false}},    // grey on black
      {MakeAttribute(1, 0), true, {4, 0, false, false}},    // blue
      {MakeAttribute(4, 1), true, {1, 4, false, false}},    // red on blue
      {MakeAttribute(6, 3), true, {3, 6, false, false}},    // brown on cyan
      {MakeAttribute(14, 0), true, {11, 0, false, false}},  // yellow: bright brown
      {MakeAttribute(14, 0), false, {3, 0, true, false}},   // bold on 8 colours
      {MakeAttribute(15, 2), false, {7, 2, true, false}},
      {MakeAttribute(28, 0), true, {9, 0, false, true}},  // blinking light red
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(MapAttribute(c.attribute, c.sixteen), c.shown) << int(c.attribute) << c.sixteen;
  }
}

}  // namespace
}  // namespace zq::platform
