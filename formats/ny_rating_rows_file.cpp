/*
 * Reads a row count and then that many rows of three items from a text file into a fresh table,
 * which replaces the caller's only after the last row has been read.
 */
#include "formats/ny_rating_rows_file.hpp"

#include "formats/rating_table_io.hpp"
#include "platform/basic_number.hpp"
#include "platform/subscript.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {

void ReadNyRatingRows(std::string_view programDrive, std::string_view name, NyRatingRows& rows) {
  platform::TextItemReader reader(platform::ReadTextLines(TableFilePath(programDrive, name)));
  const std::int16_t n = platform::RoundToInt16(reader.ReadNumber());
  platform::CheckSubscript(n, 0, kNyRatingRowsCapacity, "NyRatingRows");
  NyRatingRows read;
  for (int i = 0; i < n; ++i) {
    NyRatingRow row;
    row.code = platform::RoundToInt32(reader.ReadNumber());
    // A real that does not parse becomes 0 here instead of raising an error.
    row.first = platform::ParseBasicSingle(reader.ReadItem()).value_or(0.0f);
    row.second = platform::ParseBasicSingle(reader.ReadItem()).value_or(0.0f);
    read.push_back(row);
  }
  rows = std::move(read);
}

}  // namespace zq::formats
