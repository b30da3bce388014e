// The start-up steps that load a revision's rating tables into the shared
// block (steps 11 to 13, 15 and 16 of the main sequence) and read the tables
// of the program data (step 17). Every table file is read from the program
// drive under the name the revision record gives it; a named table that is
// missing is error 53 and nothing is created in its place.
#pragma once

#include <cstdint>
#include <span>

#include "glrate/build_settings.hpp"
#include "glrate/program_data.hpp"
#include "glrate/rater_shared_block.hpp"

namespace zq::platform {
class Console;
}

namespace zq::glrate {

// Step 11: table 3 := 1.0, tables 1 and 2 := 1000.
void PresetRateFactorTables(RaterSharedBlock& block);
// Step 12: the rate-table file, with the region's rate-table selector.
void ReadRateTableStep(RaterSharedBlock& block);
// Step 13: the class-group file, with the region's label mode and offset.
void ReadClassGroupStep(RaterSharedBlock& block);
// Step 15: the multiplier option, then the New York code-factor file (name 6)
// in the builds that read it; elsewhere name 6 is left to the limit lists.
void ReadCodeFactorStep(RaterSharedBlock& block, const BuildSettings& settings);
// Step 16, LoadRatingTables: index table (4), rate reduction (10), limit
// lists (New York: 5, 7, 8, 9, 14; the other builds 5 to 9 and 14),
// territory (first "TER"), factor file (13), and in GLRA1 the rating rows
// (11). multiplierHeader is record 1 of the multiplier revision file while
// lossCostFlag is set (it may be empty otherwise).
void LoadRatingTables(RaterSharedBlock& block, std::span<const std::uint8_t> multiplierHeader,
                      const BuildSettings& settings);
// Step 17: ReadDataTables (items 1-51, then the build's sixth print image)
// and ReadDataTables2 (items 52-461), one after the other over the program
// data; ReadStartupTables runs both.
void ReadDataTablesStep(RaterSharedBlock& block, ProgramDataReader& data,
                        platform::Console* console, const BuildSettings& settings);
void ReadDataTables2Step(RaterSharedBlock& block, ProgramDataReader& data);
void ReadStartupTables(RaterSharedBlock& block, ProgramDataReader& data, platform::Console* console,
                       const BuildSettings& settings);

}  // namespace zq::glrate
