// The multiplier program's definition files from outside: the LCM factor
// tables and the RQMP rating questions. What they accept fits the grid and
// the 65 premiums, whatever the file holds.
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "multipliers/factor_tables.hpp"
#include "multipliers/rating_questions.hpp"
#include "platform/text_file.hpp"

// Splits the input into lines and gives the same lines to both parsers, whose results are checked
// against fixed bounds. Nothing touches the scratch drive, and a parser's exception is not caught
// here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = platform::SplitTextLines(text);
  // Each tuple is the starting line, then the grid's rows and columns.
  for (const auto& [line, rows, columns] :
       {std::tuple{7, 15, 6}, std::tuple{1, 18, 5}, std::tuple{10, 18, 5}}) {
    const multipliers::FactorTables tables =
        multipliers::ParseFactorTables(lines, line, rows, columns);
    if (!tables.refusal.empty() && !tables.tables.empty()) fuzz::Broken("refused tables were kept");
    if (tables.tables.size() > 10) fuzz::Broken("more than ten tables");
    for (const multipliers::FactorTableDefinition& t : tables.tables) {
      // Offsets count from zero: in the 15-row grid a table of 6 rows may start at row 9 (9 + 6 =
      // 15) but not at row 10.
      if (t.rowOffset < 0 || t.columnOffset < 0 || t.rowOffset + t.rows > rows ||
          t.columnOffset + t.columns > columns || t.rows < 1 || t.rows > 9 || t.columns < 1) {
        fuzz::Broken("a table leaves the grid");
      }
      if (t.rowLabels.size() != static_cast<std::size_t>(t.rows) + 2 ||
          t.headings.size() != static_cast<std::size_t>(t.columns) + 1) {
        fuzz::Broken("labels do not match the counts");
      }
      (void)multipliers::FormatFactor(1.0f, t.formatImage);
    }
  }
  for (int group = 0; group <= 60; group += 5) {
    std::string refusal;
    const auto blocks = multipliers::ParseRatingQuestions(lines, group, refusal);
    // No result means the section was not accepted, which is a valid outcome for arbitrary input.
    if (!blocks) continue;
    if (blocks->size() != 5) fuzz::Broken("a section of other than five blocks");
    for (const multipliers::RatingQuestion& q : *blocks) {
      if (!q.asked) continue;
      // The remainder by 100 picks the premium, 0 to 64: target 164 gives 64 and passes, 165 gives
      // 65 and fails. A condition slot may be negative, and its remainder then is too, so the
      // negated test catches -165.
      if (q.target < 0 || q.target % 100 > 64 || q.conditionSlot % 100 > 64 ||
          -q.conditionSlot % 100 > 64) {
        fuzz::Broken("a question outside the 65 premiums");
      }
      // A count of zero or less puts no bound on the choices here.
      if (q.choiceCount > 0 && q.choices.size() > static_cast<std::size_t>(q.choiceCount)) {
        fuzz::Broken("more choices than counted");
      }
    }
  }
  return 0;
}
