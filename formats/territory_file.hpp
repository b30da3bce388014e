// Territory file of a revision (the first of the 16 revision file names
// whose last three characters are "TER"): a DOS text file.
//
//   line 1          the count c of territory lines (an item)
//   lines 2..c+1    the territory lines, read whole
//   line c+2        the trailer line, read whole
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/limit_list_file.hpp"

namespace zq::formats {

struct TerritoryTables {
  static constexpr int kMaxLines = 10;
  std::int16_t TerritoryCount = 0;
  std::array<std::string, kMaxLines> TerritoryLines{};
  std::string TerritoryTrailer;

  friend bool operator==(const TerritoryTables&, const TerritoryTables&) = default;
};

// Reads the first name ending "TER"; with none, nothing changes. A missing
// file is error 53, a line past the end error 62, more than 10 lines error 9.
void ReadTerritoryFile(std::string_view programDrive, RevisionFileNames revisionFileNames,
                       TerritoryTables& tables);

}  // namespace zq::formats
