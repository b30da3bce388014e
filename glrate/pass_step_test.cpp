/*
 * Checks that nested scopes restore the caller's number on normal return but keep the innermost
 * one after an exception.
 */
#include "glrate/pass_step.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zq::glrate {
namespace {

void Inner(bool fail) {
  const StepScope numbered(21000);
  if (fail) throw std::runtime_error("failed");
}

TEST(PassStepTest, ACalledStepGivesTheCallersNumberBackUnlessItFails) {
  MarkStep(22650);
  {
    const StepScope outer(21300);
    Inner(false);
    EXPECT_EQ(CurrentStep(), 21300);
  }
  EXPECT_EQ(CurrentStep(), 22650);
  try {
    const StepScope outer(21300);
    Inner(true);
  } catch (const std::runtime_error&) {
  }
  // Unwinding passes both scopes, and neither restores its caller's number.
  EXPECT_EQ(CurrentStep(), 21000);
}

}  // namespace
}  // namespace zq::glrate
