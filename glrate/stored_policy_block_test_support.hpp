// For tests of the pass over a stored policy: a block as the start-up
// leaves it for the stored policy "G01" + "A" of line of business 7, its
// header in a record of 640 bytes, under the revision given.
#pragma once

#include <string>

#include "glrate/pass_registers.hpp"
#include "glrate/rater_shared_block.hpp"

namespace zq::glrate {

inline constexpr int kStoredPolicyLob = 7;

inline void PrepareStoredPolicyBlock(RaterSharedBlock& block, const std::string& revisionId) {
  block.parameterIntegers[3] = kStoredPolicyLob;
  block.parameterStrings[0] = "A";
  block.regionStrings[8] = "01";
  block.productTable[kStoredPolicyLob][0] = 1;  // a stored policy
  block.thirdWorksheetRow = -1;
  block.revisionId = revisionId;
  block.passRegisters[kRegisterRecordMarker] = 1;
  block.policy.header.headerInts[8] = 640;
}

}  // namespace zq::glrate
