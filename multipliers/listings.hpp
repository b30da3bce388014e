// The page of one factor table in a printed multiplier listing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "multipliers/factor_tables.hpp"

namespace zq::multipliers {

struct ListingPageInput {
  std::string headerLine;  // state, date, company
  std::string lineText;    // the line's menu text ("Commercial Auto Fleet")
  std::string lineDate;    // the 8 characters of the header's per-line dates
  std::string territory;
  const FactorTableDefinition* table = nullptr;
  // The territory's grid by shown row (1-18) and column (1-6).
  std::array<std::array<float, 7>, 19> grid{};
};

// The page's lines: the revision, the line and its date, the territory,
// the headings and one line per row with each value in the table's format
// in a 12-character field (blanks for an excluded cell).
std::vector<std::string> ListingPage(const ListingPageInput& in);

}  // namespace zq::multipliers
