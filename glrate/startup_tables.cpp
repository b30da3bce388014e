#include "glrate/startup_tables.hpp"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "common/console/prompt_text.hpp"
#include "formats/coding.hpp"
#include "formats/rating_table_io.hpp"
#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/screen.hpp"
#include "platform/subscript.hpp"

namespace zq::glrate {

namespace {

template <std::size_t N>
void ReadTexts(ProgramDataReader& data, std::array<std::string, N>& texts, std::size_t from = 0,
               std::size_t to = N - 1) {
  for (std::size_t i = from; i <= to; ++i) texts[i] = data.ReadText();
}

template <std::size_t N>
void ReadIntegers(ProgramDataReader& data, std::array<std::int16_t, N>& values,
                  std::size_t from = 0, std::size_t to = N - 1) {
  for (std::size_t i = from; i <= to; ++i) values[i] = data.ReadInteger();
}

}  // namespace

void ReadDataTables(ProgramDataReader& data, const DataTableInputs& inputs, StartupTables& tables,
                    const formats::RatingMatrix& ratingMatrix,
                    formats::RatingTableKeys& ratingTableKeys, platform::Console* console) {
  // 1. Working values that must start from zero.
  for (auto& v : tables.workingIntegers) v = data.ReadInteger();
  for (auto& v : tables.workingSingles) v = data.ReadSingle();
  ReadTexts(data, tables.workingTexts);
  // 2.
  tables.ruleLine = std::string(78, static_cast<char>(inputs.frameCharacter0));
  tables.formFeed1 = std::string(1, '\x0c');
  tables.formFeed2 = std::string(1, '\x0c');
  // 3-5.
  ReadTexts(data, tables.formatImages);
  tables.yesNoList = {"Yes", "No"};
  ReadTexts(data, tables.lineOfBusinessNames);
  // 6. The keys once more, as the index-table loader fills them.
  for (int r = 1; r <= ratingMatrix[4][0]; ++r) {
    platform::CheckedAt(ratingTableKeys, ratingMatrix[4][static_cast<std::size_t>(r)],
                        "RatingTableKeys") = static_cast<std::int16_t>(r);
  }
  // 7.
  for (int k = 1; k <= 3; ++k) {
    tables.functionKeyTexts[static_cast<std::size_t>(k)] = "|" + std::to_string(k);
    if (console != nullptr) {
      console->SetFunctionKeyText(k, tables.functionKeyTexts[static_cast<std::size_t>(k)] + "\r");
    }
  }
  tables.returnCaption = platform::Trim(inputs.transactionCode) == "4" ? "Return" : " RP/AP";
}

void ReadDataTables2(ProgramDataReader& data, const DataTableInputs& inputs, StartupTables& tables,
                     DataTableResults& results) {
  const std::string transaction = platform::Trim(inputs.transactionCode);
  const std::string closing = transaction == "4" ? "=Return" : transaction == "5" ? "=AP" : "";

  // 1-3.
  tables.inputSuffix = "? ";
  ReadTexts(data, tables.furtherWorkingValues);
  tables.escapeClassTable = common::EscapeClassTable::Standard().classes;
  // 4.
  ReadTexts(data, tables.promptDictionary, 1, 52);
  // 5.
  results.tablesReadMarker = 2;
  results.currentSlot = 0;
  results.headerReal27 = 1.0f;
  // 6. Word 33 gets the line-of-business title up to its first ")".
  const std::string& title = inputs.lineOfBusinessTitle;
  const std::size_t close = title.find(')');
  const std::string head = close == std::string::npos ? std::string() : title.substr(0, close + 1);
  tables.promptDictionary[33] = head + " " + tables.promptDictionary[33];
  const std::size_t open = title.find('(');
  const std::size_t markerAt = open == std::string::npos ? 0 : open + 1;
  results.recordMarker =
      markerAt < title.size()
          ? platform::RoundToInt16(platform::BasicValue(title.substr(markerAt, 2)))
          : 0;
  results.titleText = tables.promptDictionary[33];
  tables.programTitle = "GL" + tables.promptDictionary[33];
  // 7-8.
  results.headerText6 = inputs.revisionId;
  tables.blankRecord.fill(' ');
  // 9. The label mode picks a column of rate-factor table 3.
  std::int16_t tableSwitch = 0;
  if (inputs.tableSwitchText.size() >= 2) {
    tableSwitch =
        formats::DecodeInt16(reinterpret_cast<const std::uint8_t*>(inputs.tableSwitchText.data()));
  }
  results.furtherReal9 = 1.0f;
  if (tableSwitch == 1) {
    const int labelMode = platform::RoundToInt16(platform::BasicValue(inputs.labelModeText));
    platform::CheckSubscript(labelMode - 1, 0, 3, "rateFactorTable3");
    results.furtherReal9 = inputs.rateFactorTable3[0][static_cast<std::size_t>(labelMode - 1)];
  }
  // 10.
  for (int j = 8; j <= 22; ++j) {
    tables.stepCodeTable[static_cast<std::size_t>(j - 8)] = static_cast<std::int16_t>(100 * j + 1);
    tables.stepCodeTable[static_cast<std::size_t>(j + 7)] = static_cast<std::int16_t>(100 * j + 40);
  }
  tables.stepCodeTable[30] = 2440;
  // 11.
  ReadIntegers(data, tables.startupIntegers);
  for (auto& couple : tables.fieldLists) {
    couple[0] = data.ReadInteger();
    couple[1] = data.ReadInteger();
  }
  // 12.
  results.headerInts = {
      {{8, 640}, {9, 1}, {10, 31}, {11, 1}, {33, inputs.regionCodeOfLine}, {34, 0}, {35, 5}}};
  results.passRegister1 = 0;
  results.passRegister13 = 1;
  results.groupInt3 = {0, 0, 0};
  results.sublineCodes = {334, 336, 335};
  // 13.
  for (auto& subline : results.limitTable) {
    subline[0] = data.ReadInteger();
    subline[1] = data.ReadInteger();
  }
  for (auto& row : tables.tableLetters) ReadTexts(data, row);
  // 14.
  ReadTexts(data, tables.worksheetSteps[0]);
  ReadTexts(data, tables.worksheetSteps[1]);
  tables.worksheetSteps[2] = tables.worksheetSteps[0];
  if (inputs.rateTableInt1 == 2) {
    std::swap(tables.worksheetSteps[0][7], tables.worksheetSteps[0][13]);
    std::swap(tables.worksheetSteps[2][7], tables.worksheetSteps[2][13]);
  }
  for (auto& row : tables.worksheetSteps) {
    row[21] = inputs.printStepText;
    if (!closing.empty()) row[22] = closing;
  }
  // 15.
  ReadIntegers(data, tables.worksheetFormats[0]);
  tables.worksheetFormats[2] = tables.worksheetFormats[0];
  ReadIntegers(data, tables.worksheetFormats[1]);
  if (transaction == "4" || transaction == "5") {
    tables.worksheetFormats[0][19] = 5;
    tables.worksheetFormats[0][20] = 5;
  }
  // 16.
  for (ClassGroupRange& range : tables.classGroupRanges) {
    range.name = data.ReadText();
    range.low = platform::RoundToInt32(data.ReadNumber());
    range.high = platform::RoundToInt32(data.ReadNumber());
  }
  // 17.
  for (auto& line : tables.shortWorksheets) ReadTexts(data, line);
  for (auto& line : tables.shortWorksheetFormats) ReadIntegers(data, line);
  tables.shortWorksheets[0][3] = inputs.printStepText;
  if (!closing.empty()) tables.shortWorksheets[0][5] = closing;
  if (platform::BasicValue(transaction) >= 4) {
    tables.shortWorksheetFormats[0][1] = 5;
    tables.shortWorksheetFormats[0][2] = 5;
  }
  // 18.
  for (auto& entry : tables.packageRowTable) ReadIntegers(data, entry);
  for (auto& row : tables.statusMap) ReadIntegers(data, row);
  ReadTexts(data, tables.statusNames);
  ReadIntegers(data, tables.statusMasks, 1, 7);
  // 19.
  BuildPowerTable(tables);
}

void BuildPowerTable(StartupTables& tables) {
  for (std::size_t i = 0; i < tables.powerTable.size(); ++i) {
    tables.powerTable[i] =
        static_cast<std::int16_t>(std::nearbyint(std::pow(2.0, static_cast<double>(i))));
  }
}

}  // namespace zq::glrate
