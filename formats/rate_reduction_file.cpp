/*
 * Parses one text table in a single forward pass over its items, each read taking the next one:
 * three indexed value pairs, then rows of four, then the optional keyword. Results go straight
 * into the caller's tables, so whatever was stored before an error stays there.
 */
#include "formats/rate_reduction_file.hpp"

#include "formats/rating_table_io.hpp"
#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/subscript.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {

void ReadRateReductionFile(std::string_view programDrive, std::string_view name,
                           RateReductionTables& tables, bool readKeyword) {
  platform::TextItemReader reader(platform::ReadTextLines(TableFilePath(programDrive, name)));
  for (int g = 0; g < 3; ++g) {
    const int k = platform::RoundToInt16(reader.ReadNumber());
    platform::CheckSubscript(k, 0, 2, "RateReductionValues");
    const std::int16_t first = platform::RoundToInt16(reader.ReadNumber());
    const std::int16_t second = platform::RoundToInt16(reader.ReadNumber());
    tables.RateReductionValues[0][static_cast<std::size_t>(k)] = first;
    tables.RateReductionValues[1][static_cast<std::size_t>(k)] = second;
  }
  bool endSeen = false;
  for (int row = 0; !reader.AtEnd() && !endSeen; ++row) {
    platform::CheckSubscript(row, 0, RateReductionTables::kMaxRows - 1, "RateReductionRows");
    for (std::size_t j = 0; j < 4; ++j) {
      // The groups may come in any order, since k places each pair; a repeated k overwrites the
      // earlier pair.
      std::string item = reader.ReadItem();
      // The comparison has to precede the move, which gives the text away. The break leaves the
      // later columns of the row as the caller had them.
      endSeen = item == "-1";
      tables.RateReductionRows[j][static_cast<std::size_t>(row)] = std::move(item);
      if (endSeen) break;
    }
  }
  if (readKeyword && !reader.AtEnd() &&
      platform::AsciiUpper(reader.ReadItem()) == kEnableRateReduction) {
    tables.rateReductionEnabled = -1;
  }
}

}  // namespace zq::formats
