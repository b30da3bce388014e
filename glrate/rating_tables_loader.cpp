/*
 * Fills the shared block with a revision's rating tables and with the tables of the program data.
 * The steps keep no state of their own: they take file names, selectors and flags from
 * RaterSharedBlock, hand them to a reader, and the results land back in the block. BuildSettings
 * decides which optional files are opened. Order counts, because the two data-table steps draw
 * consecutive items from one ProgramDataReader, and their inputs include what the region and
 * rate-table steps left in the block.
 */
#include "glrate/rating_tables_loader.hpp"

#include "formats/coding.hpp"
#include "formats/rating_table_io.hpp"
#include "glrate/numerics.hpp"
#include "glrate/startup_tables.hpp"
#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::glrate {

namespace {

int LineOfBusiness(const RaterSharedBlock& block) { return block.parameterIntegers[3]; }

// The 16-bit integer a two-byte region string holds.
std::int16_t HeldInteger(const std::string& text) {
  // The decoder gets a bare pointer without a length, so an empty or one-byte string has to count
  // as 0 here.
  if (text.size() < 2) return 0;
  return formats::DecodeInt16(reinterpret_cast<const std::uint8_t*>(text.data()));
}

// For region strings that hold a number as text: "5" gives 5, where HeldInteger would give 0 for
// that single byte.
int SelectorOf(const std::string& text) {
  return platform::RoundToInt16(platform::BasicValue(text));
}

// The text tables' reader knows no file name: an error that names none
// gets the table's name, so that the office knows which file to restore.
template <typename Read>
void NamingTheTable(std::string_view paddedName, Read read) {
  const std::string name = platform::TrimRight(paddedName);
  try {
    read();
  } catch (const platform::DosError& e) {
    const std::string what = e.what();
    // A bare throw passes the original exception on unchanged, so a name already in the message is
    // not added twice.
    if (name.empty() || what.find(name) != std::string::npos) throw;
    // The code is carried over, so the handler still sees the same error number.
    throw platform::DosError(e.code(), what + " in " + name);
  }
}

// The territory file is the first revision name whose last three of 12
// characters are "TER".
std::string TerritoryFileName(const RaterSharedBlock& block) {
  for (const std::string& name : block.revisionFileNames) {
    // Padding lets short names be compared: "GLNY0194.TER" has TER at positions 9 to 11, while
    // "AB.TER" has blanks there and does not match.
    std::string padded = name.substr(0, 12);
    padded.resize(12, ' ');
    if (padded.compare(9, 3, "TER") == 0) return name;
  }
  // With an empty name NamingTheTable adds nothing to an error.
  return {};
}

}  // namespace

void PresetRateFactorTables(RaterSharedBlock& block) {
  formats::PresetFactorTables(block.rateTables);
}

void ReadRateTableStep(RaterSharedBlock& block) {
  const int selector = SelectorOf(block.regionStrings[18]);
  formats::ReadRateTableFile(block.rateTableFileName, block.programDrive(), block.rateTables,
                             block.companyCodes, LineOfBusiness(block), block.profileCodes,
                             selector);
}

void ReadClassGroupStep(RaterSharedBlock& block) {
  const int selector = SelectorOf(block.regionStrings[16]);
  const int offset = HeldInteger(block.regionStrings[25]);
  formats::ReadClassGroupFile(block.classGroupFileName, block.programDrive(),
                              block.rateTables.groupColumnCount, block.rateTables.groupLineCount,
                              block.classGroupList, selector, offset, LineOfBusiness(block));
}

void ReadCodeFactorStep(RaterSharedBlock& block, const BuildSettings& settings) {
  // Set before the return below, because builds without the code-factor file need the option too:
  // 1 with loss costs, 2 without.
  block.policy.header.groups[3].ints[8] = MultiplierOptionFromFlag(block.lossCostFlag);
  if (!settings.ReadsCodeFactorFile()) return;
  formats::ReadCodeFactorFile(block.programDrive(), block.RevisionFileName(6),
                              block.codeFactorTables);
}

void LoadRatingTables(RaterSharedBlock& block, std::span<const std::uint8_t> multiplierHeader,
                      const BuildSettings& settings) {
  const std::string& drive = block.programDrive();
  const bool lossCost = block.lossCostFlag != 0;
  // With loss costs the multiplier record's minimums are laid over the matrix: the sample's
  // ratingMatrix[9][1] is then 75, otherwise 0.
  formats::ReadIndexTableFile(drive, block.RevisionFileName(4), block.ratingMatrix,
                              block.ratingTableKeys, lossCost, multiplierHeader);
  NamingTheTable(block.RevisionFileName(10), [&] {
    formats::ReadRateReductionFile(drive, block.RevisionFileName(10), block.rateReductionTables,
                                   settings.forms.rateReduction == RateReductionForm::kWithKeyword);
  });
  // Whichever reader runs fills the same limitLists. The New York builds must not take name 6 as a
  // limit list, since ReadCodeFactorStep reads it as the code-factor file.
  if (settings.ReadsNyFactorFiles()) {
    formats::ReadNyFactorFiles(drive, block.revisionFileNames, block.limitLists);
  } else {
    if (settings.forms.limitLists == LimitListForm::kEveryName) {
      formats::ReadEveryLimitList(drive, block.revisionFileNames, block.limitLists);
    } else {
      formats::ReadFactorFileList(drive, block.revisionFileNames, block.limitLists);
    }
  }
  // The name found here serves the error message only. ReadTerritoryFile gets the whole name list
  // and picks its file itself, so both choices must follow the same rule.
  NamingTheTable(TerritoryFileName(block), [&] {
    formats::ReadTerritoryFile(drive, block.revisionFileNames, block.territoryTables);
  });
  // Loss costs change these rows as well: the sample's factorRows[1][1] is 100 as stored and
  // 100000 with them.
  formats::ReadFactorFile(drive, block.RevisionFileName(13), block.factorRows, lossCost,
                          multiplierHeader);
  if (settings.ReadsNyRatingRows()) {
    NamingTheTable(block.RevisionFileName(11), [&] {
      formats::ReadNyRatingRows(drive, block.RevisionFileName(11), block.nyRatingRows);
    });
  }
}

namespace {

DataTableInputs DataTableInputsOf(RaterSharedBlock& block) {
  DataTableInputs inputs;
  inputs.frameCharacter0 = block.frameCharacters[0];
  inputs.transactionCode = block.regionStrings[12];
  inputs.labelModeText = block.regionStrings[16];
  inputs.lineOfBusinessTitle = block.regionStrings[19];
  inputs.tableSwitchText = block.regionStrings[23];
  inputs.printStepText = block.regionStrings[24];
  inputs.revisionId = block.revisionId;
  inputs.regionCodeOfLine =
      platform::CheckedAt(block.regionCodes, LineOfBusiness(block), "RegionCodes");
  inputs.rateTableInt1 = block.rateTables.rateTableInts[1];
  // The second reader picks a column of this table by label mode and table switch; mode 5 with
  // switch 1 ends in error 9.
  inputs.rateFactorTable3 = block.rateTables.rateFactorTable3;
  return inputs;
}

}  // namespace

void ReadDataTablesStep(RaterSharedBlock& block, ProgramDataReader& data,
                        platform::Console* console, const BuildSettings& settings) {
  // Saved first, because ReadDataTables is handed the whole startupTables and kLeftAsHeld must put
  // the earlier image back.
  const std::string heldSixthImage = block.startupTables.formatImages[5];
  const DataTableInputs inputs = DataTableInputsOf(block);
  // The marker, the title and the memo text are among the working values
  // that start from zero.
  block.tablesReadMarker = 0;
  block.titleText.clear();
  block.policy.memo.memoText.clear();
  // So is the override switch of the factor choice.
  block.overrideSwitch = 0;
  ReadDataTables(data, inputs, block.startupTables, block.ratingMatrix, block.ratingTableKeys,
                 console);
  // Generation 17: one data line more, behind the line-of-business names.
  if (settings.forms.lineChangeWords) {
    // Each read moves the data on by one item, so a wrong setting here would shift everything
    // ReadDataTables2Step reads.
    for (std::string& word : block.lineChangeWords) word = data.ReadText();
  }
  switch (settings.sixthPrintImage) {
    case SixthPrintImage::kEmpty:
      break;
    case SixthPrintImage::kSet:
      block.startupTables.formatImages[5] = std::string(settings.sixthPrintImageText);
      break;
    case SixthPrintImage::kLeftAsHeld:
      block.startupTables.formatImages[5] = heldSixthImage;
      break;
  }
}

// The row of the header's group twin integers that holds limitTable.
constexpr std::size_t kLimitTableTwinRow = 8;

void ReadDataTables2Step(RaterSharedBlock& block, ProgramDataReader& data) {
  const DataTableInputs inputs = DataTableInputsOf(block);
  // Collected apart from the block, so that an error midway leaves the header and the pass
  // registers as they were; startupTables is filled directly.
  DataTableResults results;
  try {
    ReadDataTables2(data, inputs, block.startupTables, results);
  } catch (...) {
    // The marker is 2 from the moment the escape classes and words are
    // read: an error after that leaves the screen to the error handler
    // uncleared.
    if (results.tablesReadMarker != 0) block.tablesReadMarker = results.tablesReadMarker;
    throw;
  }

  block.tablesReadMarker = results.tablesReadMarker;
  block.passRegisters[kRegisterRecordMarker] = results.recordMarker;
  block.titleText = results.titleText;
  formats::PolicyHeaderRecord& header = block.policy.header;
  header.headerTexts[6] = results.headerText6;
  header.headerReals[27] = results.headerReal27;
  header.furtherReals[9] = results.furtherReal9;
  // Only the subscripts the reader lists are written; the other header integers keep their values.
  for (const auto& [index, value] : results.headerInts) {
    header.headerInts[static_cast<std::size_t>(index)] = value;
  }
  block.passRegisters[kRegisterHighestLine] = results.passRegister1;
  block.passRegisters[kRegisterPreset13] = results.passRegister13;
  // Group 3 is left out, which keeps the multiplier option that ReadCodeFactorStep put in its
  // ints[8].
  for (std::size_t g = 0; g < 3; ++g) {
    header.groups[g].ints[3] = results.groupInt3[g];
    header.groups[g].ints[0] = results.sublineCodes[g];
    header.groups[g].twinInts[kLimitTableTwinRow] = results.limitTable[g];
  }
}

void ReadStartupTables(RaterSharedBlock& block, ProgramDataReader& data, platform::Console* console,
                       const BuildSettings& settings) {
  ReadDataTablesStep(block, data, console, settings);
  // Must come second: it goes on at the item where the first step stopped, and raises the marker
  // that step had reset.
  ReadDataTables2Step(block, data);
}

}  // namespace zq::glrate
