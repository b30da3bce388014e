/*
 * Checks that both range checks return an accepted value unchanged and throw just past either end.
 */
#include "glrate/line_bounds.hpp"

#include <gtest/gtest.h>

#include "platform/dos_error_testing.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

TEST(LineBoundsTest, LineNumbersAndSublinesOutsideTheTablesAreErrors) {
  using platform::dos_error::kSubscriptOutOfRange;
  // The 2 is a record number that goes only into the error text; the last line number, 205, is
  // itself accepted.
  for (std::int16_t n : {0, 1, 205}) EXPECT_EQ(CheckedLineNumber(n, 2, 205), n);
  for (std::int16_t n : {-1, 206, 32767, -32768}) {
    EXPECT_EQ(CodeOf([&] { CheckedLineNumber(n, 2, 205); }), kSubscriptOutOfRange) << n;
  }
  for (std::int16_t s : {0, 1, 2}) EXPECT_EQ(CheckedSubline(s, 2), s);
  for (std::int16_t s : {-1, 3, 100}) {
    EXPECT_EQ(CodeOf([&] { CheckedSubline(s, 2); }), kSubscriptOutOfRange) << s;
  }
}

}  // namespace
}  // namespace zq::glrate
