/*
 * Finds the first revision file name with the ending TER and loads its count, lines and trailer
 * into the caller's tables.
 */
#include "formats/territory_file.hpp"

#include "formats/rating_table_io.hpp"
#include "platform/basic_number.hpp"
#include "platform/subscript.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {

void ReadTerritoryFile(std::string_view programDrive, RevisionFileNames revisionFileNames,
                       TerritoryTables& tables) {
  for (const std::string& name : revisionFileNames) {
    // Blank padding to 12 makes the ending characters 10-12 and keeps compare(9, 3) within the
    // string for short names.
    std::string padded = name.substr(0, 12);
    padded.resize(12, ' ');
    if (padded.compare(9, 3, "TER") != 0) continue;
    platform::TextItemReader reader(platform::ReadTextLines(TableFilePath(programDrive, name)));
    const std::int16_t count = platform::RoundToInt16(reader.ReadNumber());
    // Checked before the tables are touched, so a count of 11 leaves them as they were. A count of
    // 0 or less goes straight to the trailer.
    if (count > 0)
      platform::CheckSubscript(count - 1, 0, TerritoryTables::kMaxLines - 1, "TerritoryLines");
    tables.TerritoryCount = count;
    for (int i = 0; i < count; ++i)
      tables.TerritoryLines[static_cast<std::size_t>(i)] = reader.ReadLine();
    tables.TerritoryTrailer = reader.ReadLine();
    return;
  }
}

}  // namespace zq::formats
