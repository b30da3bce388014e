/*
 * Pins the bytes the coding helpers store for integers, reals and blank-padded text, and checks
 * that decoding them gives the value back.
 */
#include "formats/coding.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zq::formats {
namespace {

TEST(CodingTest, ExactLittleEndianBytes) {
  std::uint8_t b[4];
  // -2 is 0xFFFE in two's complement, so the low byte 0xFE has to come first.
  EncodeInt16(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(DecodeInt16(b), -2);
  EncodeFixed32(b, 0x11223344u);
  EXPECT_EQ(std::vector<std::uint8_t>(b, b + 4),
            (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11}));
  EncodeReal(b, 1.0f);
  EXPECT_EQ(std::vector<std::uint8_t>(b, b + 4), (std::vector<std::uint8_t>{0, 0, 0x80, 0x3F}));
  EXPECT_EQ(DecodeReal(b), 1.0f);
}

TEST(CodingTest, BlankPaddedTextIsPaddedOrCut) {
  std::uint8_t b[5];
  EncodeBlankPadded(b, 5, "AB");
  EXPECT_EQ(DecodeBlankPadded(b, 5), "AB   ");
  EXPECT_EQ(DecodeTrimmed(b, 5), "AB");
  EncodeBlankPadded(b, 5, "ABCDEFG");
  EXPECT_EQ(DecodeBlankPadded(b, 5), "ABCDE");
}

}  // namespace
}  // namespace zq::formats
