#include "glrate/policy_level_steps.hpp"

#include <gtest/gtest.h>

namespace zq::glrate {
namespace {

TEST(LimitFactorStateTest, TheStepsWorkingValuesTravelInTheBlock) {
  LimitFactorState state;
  state.limitFactorValues = {1.35f, 1.15f, 1.1f, 0, 0, 0};
  state.limitList[0] = 3;
  state.limitList[3] = 500;
  state.limitWork[2][0][8] = 41;
  state.search = {500, 2, 3, 1};
  RaterSharedBlock block;
  StoreLimitFactorState(state, block);
  EXPECT_EQ(block.passRegisters[24], 500);
  EXPECT_EQ(block.passRegisters[25], 2);
  EXPECT_EQ(block.passRegisters[26], 3);
  EXPECT_EQ(block.passRegisters[27], 1);
  EXPECT_EQ(block.limitWorkIntegers[2][0][8], 41);
  LimitFactorState back;
  LoadLimitFactorState(RaterSharedBlock::Decode(block.Encode()), back);
  EXPECT_EQ(back.limitFactorValues, state.limitFactorValues);
  EXPECT_EQ(back.limitList, state.limitList);
  EXPECT_EQ(back.limitWork, state.limitWork);
  EXPECT_EQ(back.search.position, 3);
  EXPECT_EQ(back.search.foundFlag, 1);
}

}  // namespace
}  // namespace zq::glrate
