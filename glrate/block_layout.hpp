// The layouts RaterSharedBlock is exchanged in. A generation's builds fix
// theirs when they are built (BuildSettings::forms); the receiving programs
// read every layout listed here and refuse any other version.
#pragma once

#include <array>
#include <cstdint>

namespace zq::glrate {

struct BlockLayout {
  // Stored first in every block; it must change whenever the layout does.
  std::uint16_t version = 0;
  // Entries of each row of lineTable: line numbers 0 to lineTableEntries - 1.
  std::int16_t lineTableEntries = 0;
  // Generation 17 and the single-module passes: the four lineChangeWords
  // of program data and the override switch of the factor choice travel
  // behind everything else.
  bool lineChangeWords = false;
  // Rows of lineTable that travel (of 5): the generation-16 family has no
  // row of secondary-line record numbers.
  std::int16_t lineTableRows = 5;
  // Lists of LimitLists that travel (of 7).
  std::int16_t limitLists = 7;
  // Whether the single-module program-data tables travel (the rounding
  // bases and the two small singles).
  bool singleModuleTables = false;
  // GLRC5: the Texas worksheet lists and the Texas fields of the
  // manual-coverage record travel behind everything else.
  bool texasValues = false;

  constexpr int LastLineNumber() const { return lineTableEntries - 1; }
  friend constexpr bool operator==(const BlockLayout&, const BlockLayout&) = default;
};

// The largest line table of any layout: the block's rows have this room.
inline constexpr int kMaxLineTableEntries = 206;

inline constexpr BlockLayout kGeneration18Layout{.version = 6, .lineTableEntries = 206};
// Its own numbering, apart from generation 18's.
inline constexpr BlockLayout kGeneration17Layout{
    .version = 1701, .lineTableEntries = 201, .lineChangeWords = true};
// GLRC1 to GLRC3: line numbers 0-200, limit lists 0-5 (there is no list 6),
// the change words and, behind them, the program-data tables of their own.
inline constexpr BlockLayout kSingleModuleLayout{.version = 1601,
                                                 .lineTableEntries = 201,
                                                 .lineChangeWords = true,
                                                 .limitLists = 6,
                                                 .singleModuleTables = true};

// GLRC4 to GLRC11: the single-module layout without the fifth row of the
// line table, so everything behind it comes 402 bytes earlier.
inline constexpr BlockLayout kGeneration16Layout{.version = 1602,
                                                 .lineTableEntries = 201,
                                                 .lineChangeWords = true,
                                                 .lineTableRows = 4,
                                                 .limitLists = 6,
                                                 .singleModuleTables = true};

// GLRC5 (Texas): the generation-16 layout with the Texas values behind it.
inline constexpr BlockLayout kTexasLayout{.version = 1605,
                                          .lineTableEntries = 201,
                                          .lineChangeWords = true,
                                          .lineTableRows = 4,
                                          .limitLists = 6,
                                          .singleModuleTables = true,
                                          .texasValues = true};

// Every layout a receiving program reads.
inline constexpr std::array<BlockLayout, 5> kBlockLayouts = {
    kGeneration18Layout, kGeneration17Layout, kSingleModuleLayout, kGeneration16Layout,
    kTexasLayout};

}  // namespace zq::glrate
