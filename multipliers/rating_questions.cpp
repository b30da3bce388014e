/*
 * Finds one group's section by its mark line, then reads up to five blocks item by item into
 * questions. Every number passes through one conversion that holds it to 16 bits, and slot numbers
 * and counts are checked before a block is stored. The result has five entries or is nothing at
 * all.
 */
#include "multipliers/rating_questions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formats/coding.hpp"
#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {
namespace {

constexpr int kLastSlot = 64;

// An item as a BASIC integer: its value, held to 16 bits.
int Whole(const std::string& item) {
  // Non-finite values and values outside the range must go before the cast, which is undefined for
  // them. 12.9 gives 12, -3.7 gives -3 and 40000 gives 32767.
  const float v = platform::BasicValue(item);
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -32768.0f, 32767.0f));
}

}  // namespace

std::optional<std::vector<RatingQuestion>> ParseRatingQuestions(
    const std::vector<std::string>& lines, int group, std::string& refusal) {
  const std::string mark = ">> " + std::to_string(group);
  std::size_t at = 0;
  while (at < lines.size() && platform::TrimRight(lines[at], platform::kBlanksAndZeros) != mark)
    ++at;
  if (at >= lines.size()) return std::nullopt;
  // The reader gets all lines behind the mark, later sections included; the block count ends the
  // reading, not the next mark.
  platform::TextItemReader in(
      std::vector<std::string>(lines.begin() + static_cast<long>(at) + 1, lines.end()));
  std::vector<RatingQuestion> blocks;
  const auto refuse = [&](int b, const std::string& why) {
    // Counts "x" blocks too, so the slot named is the block's place in the file, not its stored
    // index.
    refusal = "RQMP: question of slot " + std::to_string(group + b) + " " + why;
    return std::nullopt;
  };
  try {
    for (int b = 0; b < 5; ++b) {
      const std::string first = in.ReadItem();
      // An "x" block takes no room: the next block is stored in its place.
      if (first == "x" || first == "X") continue;
      RatingQuestion q;
      q.asked = true;
      q.choiceCount = Whole(first);
      q.text = in.ReadItem();
      q.target = Whole(in.ReadItem());
      q.conditionSlot = Whole(in.ReadItem());
      q.conditionValue = Whole(in.ReadItem());
      q.defaultValue = Whole(in.ReadItem());
      q.lineChoice = Whole(in.ReadItem());
      if (q.choiceCount > kLastSlot) return refuse(b, "has too many choices");
      // Target 164 passes as slot 64, 165 is refused. A condition slot may be negative, so its
      // size is tested.
      if (q.target < 0 || q.target % 100 > kLastSlot ||
          std::abs(q.conditionSlot) % 100 > kLastSlot) {
        return refuse(b, "names a premium slot above 64");
      }
      for (int c = 0; c < q.choiceCount; ++c) q.choices.push_back(in.ReadItem());
      blocks.push_back(std::move(q));
    }
  } catch (const platform::DosError&) {
    // The section ends early: the slots it does not reach have no question.
  }
  blocks.resize(5);
  return blocks;
}

}  // namespace zq::multipliers
