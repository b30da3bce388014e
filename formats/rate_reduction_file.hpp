// Rate-reduction file of a revision (revision file name 10): a DOS text file
// read item by item (an item ends at a comma or the end of a line).
//
//   1. three groups of three integers: an index k (0 to 2), then the two
//      values of RateReductionValues(0, k) and (1, k)
//   2. rows of four text items, the last row being the one in which an item
//      equals "-1" (stored up to and including it), or up to the end of file
//   3. optionally one text item; "ENABLERATEREDUCTION" in any mix of cases
//      sets rateReductionEnabled
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zq::formats {

struct RateReductionTables {
  static constexpr int kMaxRows = 31;
  std::array<std::array<std::int16_t, 3>, 2> RateReductionValues{};      // [0 or 1][k]
  std::array<std::array<std::string, kMaxRows>, 4> RateReductionRows{};  // [j][row]
  std::int16_t rateReductionEnabled = 0;  // -1 when enabled; never set false here

  friend bool operator==(const RateReductionTables&, const RateReductionTables&) = default;
};

inline constexpr std::string_view kEnableRateReduction = "ENABLERATEREDUCTION";

// Reads the rate-reduction file. A missing file is error 53, an item past
// the end error 62, an index k outside 0-2 or a 32nd row error 9. The
// single-module passes read no keyword item (`readKeyword` false): their
// rateReductionEnabled keeps its value.
void ReadRateReductionFile(std::string_view programDrive, std::string_view name,
                           RateReductionTables& tables, bool readKeyword = true);

}  // namespace zq::formats
