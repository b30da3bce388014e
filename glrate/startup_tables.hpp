// The start-up tables of the pass read from program data (ReadDataTables,
// ReadDataTables2 with BuildPowerTable): print images, names, the words and
// escape classes of the prompt language, worksheet lines with their format
// codes, class-group ranges, package rows, status names and small integer
// tables. The pass uses a few; the rest travel to the chained program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/index_table_file.hpp"
#include "formats/rate_table_file.hpp"
#include "glrate/program_data.hpp"

namespace zq::platform {
class Console;
}

namespace zq::glrate {

struct ClassGroupRange {
  std::string name;
  std::int32_t low = 0;
  std::int32_t high = 0;
  friend bool operator==(const ClassGroupRange&, const ClassGroupRange&) = default;
};

struct StartupTables {
  // ReadDataTables.
  std::array<std::int16_t, 17> workingIntegers{};
  std::array<float, 8> workingSingles{};
  std::array<std::string, 7> workingTexts{};
  std::string ruleLine;
  std::string formFeed1;
  std::string formFeed2;
  std::array<std::string, 6> formatImages{};
  std::array<std::string, 2> yesNoList{};
  std::array<std::string, 13> lineOfBusinessNames{};
  std::array<std::string, 4> functionKeyTexts{};  // 1-3
  std::string returnCaption;

  // ReadDataTables2.
  std::string inputSuffix;
  std::array<std::string, 24> furtherWorkingValues{};
  std::array<std::int16_t, 129> escapeClassTable{};
  std::array<std::string, 53> promptDictionary{};  // words 1-52
  std::string programTitle;
  std::array<std::uint8_t, 640> blankRecord{};
  std::array<std::int16_t, 31> stepCodeTable{};
  std::array<std::int16_t, 13> startupIntegers{};
  std::array<std::array<std::int16_t, 2>, 40> fieldLists{};  // (slot, flag)
  std::array<std::array<std::string, 3>, 2> tableLetters{};
  std::array<std::array<std::string, 23>, 3> worksheetSteps{};
  std::array<std::array<std::int16_t, 23>, 3> worksheetFormats{};
  std::array<ClassGroupRange, 5> classGroupRanges{};
  std::array<std::array<std::string, 6>, 5> shortWorksheets{};
  std::array<std::array<std::int16_t, 6>, 5> shortWorksheetFormats{};
  std::array<std::array<std::int16_t, 4>, 7> packageRowTable{};
  std::array<std::array<std::int16_t, 8>, 2> statusMap{};
  std::array<std::string, 11> statusNames{};
  std::array<std::int16_t, 8> statusMasks{};  // 1-7
  std::array<std::int16_t, 14> powerTable{};

  // The single-module passes' program data holds two tables more: the
  // rounding bases (the pass divides increased-limits values by element 3
  // and deductible values by element 4) and two small singles. They travel
  // only in that family's block layout.
  std::array<float, 9> roundingBases{};
  std::array<float, 2> smallSingles{};

  friend bool operator==(const StartupTables&, const StartupTables&) = default;
};

// What the tables are built from: values of the region file, ZQWORK, the
// revision record and the rating tables loaded before them.
struct DataTableInputs {
  std::uint8_t frameCharacter0 = ' ';  // frame character 0 of ZQWORK
  std::string transactionCode;         // RegionStrings(12)
  std::string labelModeText;           // RegionStrings(16)
  std::string lineOfBusinessTitle;     // RegionStrings(19)
  std::string tableSwitchText;         // RegionStrings(23): holds a 16-bit integer
  std::string printStepText;           // RegionStrings(24)
  std::string revisionId;
  std::int16_t regionCodeOfLine = 0;  // RegionCodes(line of business)
  std::int16_t rateTableInt1 = 0;     // rateTableInts(1)
  std::array<std::array<float, 4>, 7> rateFactorTable3{};
};

// Values ReadDataTables2 sets outside these tables: in the policy header,
// the pass registers and the title.
struct DataTableResults {
  std::int16_t tablesReadMarker = 0;
  std::int16_t recordMarker = 0;  // passRegisters(3)
  std::string titleText;
  std::string headerText6;  // the revision id
  float headerReal27 = 0.0f;
  float furtherReal9 = 0.0f;
  std::int16_t currentSlot = 0;
  // headerInts(8), (9), (10), (11), (33), (34), (35).
  std::array<std::pair<int, std::int16_t>, 7> headerInts{};
  std::int16_t passRegister1 = 0;
  std::int16_t passRegister13 = 0;
  // Group integers 0 and 3 of groups 0-2: the subline codes and a zero.
  std::array<std::int16_t, 3> sublineCodes{};
  std::array<std::int16_t, 3> groupInt3{};
  // limitTable (subline, set): the preset of the header's group twin
  // integers of row 8, which a stored header replaces.
  std::array<std::array<std::int16_t, 2>, 3> limitTable{};
};

// Items 1-51. Fills RatingTableKeys from the matrix once more, and sets the
// function keys 1-3 of the console when one is given.
void ReadDataTables(ProgramDataReader& data, const DataTableInputs& inputs, StartupTables& tables,
                    const formats::RatingMatrix& ratingMatrix,
                    formats::RatingTableKeys& ratingTableKeys, platform::Console* console);

// Items 52-461, then BuildPowerTable.
void ReadDataTables2(ProgramDataReader& data, const DataTableInputs& inputs, StartupTables& tables,
                     DataTableResults& results);

void BuildPowerTable(StartupTables& tables);

}  // namespace zq::glrate
