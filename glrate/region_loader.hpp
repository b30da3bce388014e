// The finish of the pass rewrites five totals of region records 2 and 3.
#pragma once

#include "glrate/rater_shared_block.hpp"

namespace zq::glrate {

// Reals 24, 26, 27, 7 and 29 of a totals record.
struct RegionTotalValues {
  float value24 = 0;
  float value26 = 0;
  float value27 = 0;
  float value7 = 0;
  float value29 = 0;
};

// Opens the region file of the quote again and writes the values into
// record 2 when its code is 18100 and, unless the transaction is 3, into
// record 3 when its code is 18110. Other records are not touched; a
// missing file is error 53.
void RewriteRegionTotals(const RaterSharedBlock& block, const RegionTotalValues& record2,
                         const RegionTotalValues& record3);

}  // namespace zq::glrate
