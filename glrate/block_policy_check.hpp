// The refreshed policy values in RaterSharedBlock against the policy work
// file: the program a pass chains to can check what the block carries
// against the file it receives open.
#pragma once

#include <string>
#include <vector>

#include "formats/policy_work_file.hpp"
#include "glrate/rater_shared_block.hpp"

namespace zq::glrate {

// Where the block's policy values and the refreshed file differ, one text
// each; empty when they agree. Compared: the stored header values, the line
// table against every coverage and secondary line (and no entry without
// its record), the current line against its record when this pass unpacked
// lines, and the package, manual-coverage and memo values against the
// records their numbers name (a number of 0 or a freed slot: the file holds
// no such record), with the Texas fields of the manual-coverage record in a
// block that carries them.
std::vector<std::string> PolicyValueDisagreements(const RaterSharedBlock& block,
                                                  const formats::PolicyWorkFile& file);

}  // namespace zq::glrate
