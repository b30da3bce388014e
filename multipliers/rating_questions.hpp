// The rating-question file RQMP of the multiplier program: per group of
// five minimum-premium slots a section ">> " + 5g of five blocks, each the
// question of one slot ("x" for none) with the slot its answer sets, the
// condition it is asked under, its default, its line of business and its
// answer choices. The file comes from outside: a slot outside the 65
// premiums is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zq::multipliers {

struct RatingQuestion {
  bool asked = false;  // false where an "x" or the section's end left no question
  int choiceCount = 0;
  std::string text;
  int target = 0;         // the premium slot the answer sets (mod 100); above 100 computed
  int conditionSlot = 0;  // > 0 asked when equal, < 0 when not equal, 0 always
  int conditionValue = 0;
  int defaultValue = 0;
  int lineChoice = 0;  // zero-based line of the line-of-business menu
  std::vector<std::string> choices;
};

// The five blocks of group g's section, in the order they are stored: an
// "x" block takes no room, so the blocks behind it move up. Nothing when
// the section is missing; nothing with a refusal for a slot above 64 or a
// choice count above 64. Numbers are whole 16-bit values.
std::optional<std::vector<RatingQuestion>> ParseRatingQuestions(
    const std::vector<std::string>& lines, int group, std::string& refusal);

}  // namespace zq::multipliers
