// The refreshed policy values in RaterSharedBlock: the pass keeps its
// header, current line, package, manual-coverage and memo values in the
// record structures and moves them into the block at the end of step 20;
// the program it chains to can check them against the policy work file it
// receives open.
#pragma once

#include <string>
#include <vector>

#include "formats/coverage_line_record.hpp"
#include "formats/policy_header_record.hpp"
#include "formats/policy_package_records.hpp"
#include "formats/policy_work_file.hpp"
#include "glrate/limit_factors.hpp"
#include "glrate/rater_shared_block.hpp"

namespace zq::glrate {

// The header values as the block holds them (group integers 9 and 10,
// which the block does not carry, are 0).
formats::PolicyHeaderRecord BlockHeader(const RaterSharedBlock& block);
// Texts are kept as the record stores them: cut at their field width.
void StoreHeader(const formats::PolicyHeaderRecord& header, RaterSharedBlock& block);

// Slot 0 of the line tables as the block holds it, and back. The line word
// and the current line values A and B stay outside the block.
formats::CoverageLineRecord BlockSlot(const RaterSharedBlock& block);
void StoreSlot(const formats::CoverageLineRecord& line, RaterSharedBlock& block);

void StorePackage(const formats::PolicyStatusRecord& package, RaterSharedBlock& block);
void StoreManualLines(const formats::ManualLinesRecord& manual, RaterSharedBlock& block);
void StoreMemo(const formats::MemoRecord& memo, RaterSharedBlock& block);

// The working values of the increased-limits and deductible steps: the
// table factors, the list searched, the working integers and the search
// registers (passRegisters 24-27).
void LoadLimitFactorState(const RaterSharedBlock& block, LimitFactorState& state);
void StoreLimitFactorState(const LimitFactorState& state, RaterSharedBlock& block);

// Where the block's policy values and the refreshed file differ, one text
// each; empty when they agree. Compared: the stored header values, the line
// table against every coverage and secondary line (and no entry without
// its record), the current line against its record when this pass unpacked
// lines, and the package, manual-coverage and memo values against the
// records their numbers name (a number of 0 or a freed slot: the file holds
// no such record).
std::vector<std::string> PolicyValueDisagreements(const RaterSharedBlock& block,
                                                  const formats::PolicyWorkFile& file);

}  // namespace zq::glrate
