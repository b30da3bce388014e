// The program data of the General Liability pass: 553 items, numbers and
// texts, that the start-up subroutines read one after another in a fixed
// order and never start over (items 1-51 ReadDataTables, 52-461
// ReadDataTables2, 462-553 the prompt table's choice lists). Each item is
// kept as it stands in the data; a number item reads as text too, an empty
// item reads as 0 or empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zq::glrate {

inline constexpr std::size_t kProgramDataItems = 553;
// The items each subroutine consumes; a list one item longer or shorter
// would shift every later table.
inline constexpr std::size_t kDataTablesItems = 51;
inline constexpr std::size_t kDataTables2Items = 410;
inline constexpr std::size_t kPromptTableItems = 92;
static_assert(kDataTablesItems + kDataTables2Items + kPromptTableItems == kProgramDataItems);

// The New York build's program data (the reference).
extern const std::array<std::string_view, kProgramDataItems> kProgramData;
// Generation 17's program data: the reference's with one data line more
// behind the line-of-business names (item 51), the four lineChangeWords.
inline constexpr std::size_t kLineChangeWordItems = 4;
extern const std::array<std::string_view, kProgramDataItems + kLineChangeWordItems>
    kGeneration17ProgramData;
// Index in kProgramData of dictionary word 1 (words 1-52 follow in order).
inline constexpr std::size_t kFirstDictionaryWordItem = 75;

// READ over the items: the next item each call. Past the last item is
// "Out of DATA" (error 4).
class ProgramDataReader {
 public:
  explicit ProgramDataReader(std::span<const std::string_view> items) : items_(items) {}

  std::string ReadText();
  // A number item; an empty item is 0, a text item error 2 ("Syntax error").
  double ReadNumber();
  // A number into a 16-bit integer: nearest, a half to the even one.
  std::int16_t ReadInteger();
  float ReadSingle();

  // Items read so far: the next item is number Position() + 1.
  std::size_t Position() const { return next_; }

 private:
  std::string_view Next();
  std::span<const std::string_view> items_;
  std::size_t next_ = 0;
};

}  // namespace zq::glrate
