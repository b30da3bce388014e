// The finish of the pass rewrites five totals of region records 2 and 3.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "glrate/rater_shared_block.hpp"

namespace zq::glrate {

// Reals 24, 26, 27, 7 and 29 of a totals record.
struct RegionTotalValues {
  float value24 = 0;
  float value26 = 0;
  float value27 = 0;
  float value7 = 0;
  float value29 = 0;
  // The single-module passes write the first four only.
  bool writesValue29 = true;
};

// The region file of the quote (RGN and ZQP's suffix on the policy drive).
std::filesystem::path RegionHostPath(const RaterSharedBlock& block);

// The bytes of a region file with the values in record 2 when its code is
// 18100 and, unless the transaction is 3, in record 3 when its code is
// 18110. Every other byte is kept.
std::vector<std::uint8_t> RegionWithTotals(const RaterSharedBlock& block,
                                           std::vector<std::uint8_t> bytes,
                                           const RegionTotalValues& record2,
                                           const RegionTotalValues& record3);

// Replaces the region file of the quote with RegionWithTotals of it; a
// missing file is error 53.
void RewriteRegionTotals(const RaterSharedBlock& block, const RegionTotalValues& record2,
                         const RegionTotalValues& record3);

}  // namespace zq::glrate
