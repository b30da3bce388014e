#include "glrate/startup_tables.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

class StartupTablesTest : public ::testing::Test {
 protected:
  StartupTablesTest() {
    inputs_.frameCharacter0 = 0xcd;
    inputs_.transactionCode = "2";
    inputs_.labelModeText = "2";
    inputs_.lineOfBusinessTitle = "New York (07) Commercial";
    inputs_.printStepText = "*P/S";
    inputs_.revisionId = "NY0194";
    inputs_.regionCodeOfLine = 44;
    for (std::size_t r = 0; r < 7; ++r)
      for (std::size_t j = 0; j < 4; ++j)
        inputs_.rateFactorTable3[r][j] = 1.5f + static_cast<float>(j);
  }
  void Run() {
    ProgramDataReader data(kProgramData);
    ReadDataTables(data, inputs_, tables_, matrix_, keys_, nullptr);
    EXPECT_EQ(data.Position(), kDataTablesItems);
    ReadDataTables2(data, inputs_, tables_, results_);
    EXPECT_EQ(data.Position(), kDataTablesItems + kDataTables2Items);
  }
  DataTableInputs inputs_;
  StartupTables tables_;
  DataTableResults results_;
  formats::RatingMatrix matrix_{};
  formats::RatingTableKeys keys_{};
};

TEST_F(StartupTablesTest, NamesWordsAndImagesAsTheProgramDataHoldsThem) {
  Run();
  EXPECT_EQ(tables_.statusNames,
            (std::array<std::string, 11>{"Does Not Exist", "Full Term", "Added", "Reinstated",
                                         "Unchanged", "Amended", "Deleted", "Previously Deleted",
                                         "On Hold", "Previously Deleted", "Full Deleted"}));
  EXPECT_EQ(tables_.formatImages, (std::array<std::string, 6>{"#####.###", "#########", "$$######,",
                                                              ".##", "######.##", ""}));
  EXPECT_EQ(tables_.lineOfBusinessNames[7], "General Liability");
  EXPECT_EQ(tables_.lineOfBusinessNames[9], "Workers' Compensation");
  EXPECT_EQ(tables_.lineOfBusinessNames[12], "");
  EXPECT_EQ(tables_.promptDictionary[1], "Liability");
  EXPECT_EQ(tables_.promptDictionary[16], "Please Standby");
  EXPECT_EQ(tables_.promptDictionary[26], "$");
  EXPECT_EQ(tables_.promptDictionary[27], "Aggregate");
  EXPECT_EQ(tables_.promptDictionary[52], "Other Limits");
  EXPECT_EQ(tables_.yesNoList, (std::array<std::string, 2>{"Yes", "No"}));
  EXPECT_EQ(tables_.ruleLine, std::string(78, '\xcd'));
  EXPECT_EQ(tables_.classGroupRanges[4], (ClassGroupRange{"Contracting", 90000, 99999}));
  EXPECT_EQ(tables_.escapeClassTable['A'], 2);
  EXPECT_EQ(tables_.escapeClassTable['z'], 3);
  EXPECT_EQ(tables_.escapeClassTable['6'], 6);
  EXPECT_EQ(tables_.escapeClassTable['.'], 8);
  EXPECT_EQ(tables_.escapeClassTable[0], 0);
  EXPECT_EQ(tables_.returnCaption, " RP/AP");
  EXPECT_EQ(tables_.functionKeyTexts[2], "|2");
  EXPECT_EQ(results_.headerText6, "NY0194");
  EXPECT_EQ(results_.tablesReadMarker, 2);
}

TEST_F(StartupTablesTest, IntegerTablesInTheirOrder) {
  Run();
  EXPECT_EQ(tables_.startupIntegers,
            (std::array<std::int16_t, 13>{0, 0, 0, -1, 10, 128, 0, 0, 119, 118, 0, 1, 0}));
  // List 1 and the end couples of lists 1 and 7.
  EXPECT_EQ(tables_.fieldLists[3], (std::array<std::int16_t, 2>{11, 2}));
  EXPECT_EQ(tables_.fieldLists[6], (std::array<std::int16_t, 2>{-1, 0}));
  EXPECT_EQ(tables_.fieldLists[38], (std::array<std::int16_t, 2>{138, 2}));
  EXPECT_EQ(tables_.fieldLists[39], (std::array<std::int16_t, 2>{-1, 0}));
  EXPECT_EQ(results_.limitTable[0], (std::array<std::int16_t, 2>{1, 1}));
  EXPECT_EQ(results_.limitTable[1], (std::array<std::int16_t, 2>{4, 4}));
  EXPECT_EQ(results_.limitTable[2], (std::array<std::int16_t, 2>{1, 1}));
  EXPECT_EQ(tables_.tableLetters[1][2], "C");
  EXPECT_EQ(tables_.packageRowTable[1], (std::array<std::int16_t, 4>{6, 0, 3, 0}));
  EXPECT_EQ(tables_.packageRowTable[6], (std::array<std::int16_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(tables_.statusMap[0], (std::array<std::int16_t, 8>{0, 0, 0, 7, 6, 5, 6, 7}));
  EXPECT_EQ(tables_.statusMap[1], (std::array<std::int16_t, 8>{2, 1, 2, 3, 4, 5, 4, 3}));
  EXPECT_EQ(tables_.statusMasks,
            (std::array<std::int16_t, 8>{0, 1750, 1791, 127, 18, 1791, 303, 0}));
  EXPECT_EQ(tables_.stepCodeTable[0], 801);
  EXPECT_EQ(tables_.stepCodeTable[14], 2201);
  EXPECT_EQ(tables_.stepCodeTable[15], 840);
  EXPECT_EQ(tables_.stepCodeTable[29], 2240);
  EXPECT_EQ(tables_.stepCodeTable[30], 2440);
  EXPECT_EQ(tables_.powerTable[0], 1);
  EXPECT_EQ(tables_.powerTable[13], 8192);
  EXPECT_EQ(tables_.worksheetFormats[0][9], 4);
  EXPECT_EQ(tables_.worksheetFormats[1][9], 5);
  EXPECT_EQ(tables_.worksheetFormats[2], tables_.worksheetFormats[0]);
  EXPECT_EQ(tables_.shortWorksheetFormats[3], (std::array<std::int16_t, 6>{1, 5, 5, 2, 2, 5}));
  EXPECT_EQ(results_.headerInts[4], (std::pair<int, std::int16_t>{33, 44}));
  EXPECT_EQ(results_.sublineCodes, (std::array<std::int16_t, 3>{334, 336, 335}));
}

TEST_F(StartupTablesTest, TheLineOfBusinessTitleGivesWord33AndTheRecordMarker) {
  Run();
  EXPECT_EQ(tables_.promptDictionary[33], "New York (07) General Liability");
  EXPECT_EQ(results_.recordMarker, 7);
  EXPECT_EQ(results_.titleText, "New York (07) General Liability");
  EXPECT_EQ(tables_.programTitle, "GLNew York (07) General Liability");

  inputs_.lineOfBusinessTitle = "";  // a title without ")" is held empty
  tables_ = {};
  Run();
  EXPECT_EQ(tables_.promptDictionary[33], " General Liability");
  EXPECT_EQ(results_.recordMarker, 0);
}

TEST_F(StartupTablesTest, TransactionFourEndsTheWorksheetsInReturn) {
  inputs_.transactionCode = "4";
  Run();
  for (const auto& row : tables_.worksheetSteps) EXPECT_EQ(row[22], "=Return");
  EXPECT_EQ(tables_.worksheetFormats[0][19], 5);
  EXPECT_EQ(tables_.worksheetFormats[0][20], 5);
  EXPECT_EQ(tables_.worksheetFormats[2][19], 1);
  EXPECT_EQ(tables_.returnCaption, "Return");
  EXPECT_EQ(tables_.shortWorksheets[0][5], "=Return");
  EXPECT_EQ(tables_.shortWorksheetFormats[0], (std::array<std::int16_t, 6>{1, 5, 5, 1, 2, 0}));

  inputs_.transactionCode = "5";
  Run();
  EXPECT_EQ(tables_.worksheetSteps[1][22], "=AP");
  EXPECT_EQ(tables_.returnCaption, " RP/AP");

  inputs_.transactionCode = "2";
  Run();
  EXPECT_EQ(tables_.worksheetSteps[0][22], "RP/AP");
  EXPECT_EQ(tables_.shortWorksheets[0][5], "=RP/AP");
  EXPECT_EQ(tables_.worksheetSteps[0][21], "*P/S");
}

TEST_F(StartupTablesTest, RateTableIntegerTwoSwapsTranAndM2InThePremiumRows) {
  inputs_.rateTableInt1 = 2;
  inputs_.printStepText = "*PS2";
  Run();
  EXPECT_EQ(tables_.worksheetSteps[0][7], "*M2");
  EXPECT_EQ(tables_.worksheetSteps[0][13], "*Tran");
  EXPECT_EQ(tables_.worksheetSteps[2][7], "*M2");
  EXPECT_EQ(tables_.worksheetSteps[1][7], "*Tran");
  EXPECT_EQ(tables_.worksheetSteps[1][21], "*PS2");
  EXPECT_EQ(tables_.shortWorksheets[0][3], "*PS2");
}

TEST_F(StartupTablesTest, FurtherReal9FromTableThreeByLabelMode) {
  Run();
  EXPECT_FLOAT_EQ(results_.furtherReal9, 1.0f);
  inputs_.tableSwitchText = std::string("\x01\x00", 2);
  Run();
  EXPECT_FLOAT_EQ(results_.furtherReal9, 2.5f);
  inputs_.labelModeText = "5";
  EXPECT_EQ(CodeOf([&] { Run(); }), 9);
}

TEST_F(StartupTablesTest, KeysFilledFromTheMatrixOnceMore) {
  matrix_[4][0] = 2;
  matrix_[4][1] = 16;
  matrix_[4][2] = 17;
  Run();
  EXPECT_EQ(keys_[16], 1);
  EXPECT_EQ(keys_[17], 2);
}

TEST(ProgramDataTest, ReaderFollowsTheItems) {
  const std::array<std::string_view, 4> items{"12.5", "", "text", "2.5"};
  ProgramDataReader data(items);
  EXPECT_EQ(data.ReadNumber(), 12.5);
  EXPECT_EQ(data.ReadInteger(), 0);
  EXPECT_EQ(CodeOf([&] { data.ReadNumber(); }), 2);
  EXPECT_EQ(data.ReadInteger(), 2);  // a half to the even one
  EXPECT_EQ(CodeOf([&] { data.ReadText(); }), 4);
  EXPECT_EQ(kProgramData[461], "Premises/Operations (334)");
  EXPECT_EQ(kProgramData[552], "5th Year");
}

}  // namespace
}  // namespace zq::glrate
