// "Print Loss Cost Multipliers": every factor table of every territory of
// every line of one revision, on the screen, on the printer or appended to
// the delayed-print file named in ZQP.
#include "multipliers/listings.hpp"

#include <filesystem>
#include <system_error>

#include "common/console/screen_output.hpp"
#include "multipliers/multmgr.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_path.hpp"
#include "platform/printer.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {
namespace {

// Cuts or pads to exactly the given width, so every field keeps its column: with a width of 12, a
// text of 14 characters loses its last two and one of 5 gains seven blanks.
std::string Fit(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::vector<std::string> ListingPage(const ListingPageInput& in) {
  const FactorTableDefinition& t = *in.table;
  std::vector<std::string> lines;
  lines.push_back("Loss Cost Multiplier Revision:  " + in.headerLine);
  lines.emplace_back();
  std::string date = in.lineDate;
  date.resize(8, ' ');
  // A per-line date never set is stored as zero bytes: it prints as blanks.
  for (char& c : date) {
    if (c == '\0') c = ' ';
  }
  // With an unset date the line ends in "Effective", because the trim takes off the eight blanks.
  lines.push_back(platform::TrimRight(in.lineText + " Loss Cost Multipliers Effective " + date,
                                      platform::kBlanksAndZeros));
  lines.emplace_back();
  lines.push_back("TERRITORY " + in.territory);
  lines.emplace_back();
  // The floor of 1 comes before the cast: a label width of 20 gives a field of 17, while a width
  // of 2 would give -1, a huge number once unsigned.
  const std::size_t labelField = static_cast<std::size_t>(std::max(t.labelWidth - 3, 1));
  // Entry 0 of the row labels is the heading above the label column; the labels of the rows
  // themselves start at entry 1.
  std::string heading = Fit(t.rowLabels.empty() ? "" : t.rowLabels[0], labelField);
  for (int c = 1; c <= t.columns; ++c)
    heading += Fit(t.headings[static_cast<std::size_t>(c - 1)], 12);
  lines.push_back(platform::TrimRight(heading, platform::kBlanksAndZeros));
  lines.emplace_back();
  if (t.secondHeadingRow > 0) {
    std::string second(labelField, ' ');
    for (int c = 1; c <= t.columns; ++c) {
      second += Fit(t.secondHeadings[static_cast<std::size_t>(c - 1)], 12);
    }
    lines.push_back(platform::TrimRight(second, platform::kBlanksAndZeros));
    lines.emplace_back();
  }
  for (int r = 1; r <= t.rows; ++r) {
    std::string row = Fit(t.rowLabels[static_cast<std::size_t>(r)], labelField);
    for (int c = 1; c <= t.columns; ++c) {
      if (t.Excluded(FactorTableDefinition::CellNumber(r, c))) {
        // An excluded cell still takes its 12 characters, or the values to its right would slide
        // under the wrong headings.
        row += std::string(12, ' ');
        continue;
      }
      // A table is a window on the territory's grid: with a row offset of 4, table row 1 reads
      // grid row 5. The arrays don't check their subscripts, so offset plus row must stay within
      // 18 and offset plus column within 6.
      const float value = in.grid[static_cast<std::size_t>(t.rowOffset + r)]
                                 [static_cast<std::size_t>(t.columnOffset + c)];
      row += Fit(FormatFactor(value, t.formatImage), 12);
    }
    if (!t.secondRowLabels.empty() && static_cast<std::size_t>(r) < t.secondRowLabels.size()) {
      // The second label starts at character 55. Values must end by character 54 to survive the
      // cut: a label field of 18 and three columns of 12 fill it exactly.
      row = Fit(row, 54) + t.secondRowLabels[static_cast<std::size_t>(r)];
    }
    lines.push_back(platform::TrimRight(row, platform::kBlanksAndZeros));
  }
  return lines;
}

// Repeats state, company, revision and output until one of the choices ends the loop. False means
// that no state was taken or the company has no revisions in the state.
bool MultMgr::PrintMultipliers() {
  step_ = step::kPrint;
  for (;;) {
    p_.headerTitle = "Print Loss Cost Multipliers";
    p_.hintSlot2 = slot::kWhenDone;
    if (!SelectStateFromIndex(true)) return false;
    if (!SelectCompany()) {
      // A lone state is taken without asking, so going round again would only bring back the
      // company question the user has just left.
      if (lists_.states.size() == 1) return true;
      continue;
    }
    if (!SelectRevision("Printing")) {
      // SelectRevision returns false both for an empty list and for a user who backs out; the list
      // it leaves behind tells the two apart.
      if (stateRevisions_.empty()) return false;
      continue;
    }
    revisionDate_ = SlashedDate(chosenRevision_.entry.effectiveDate);
    fileName_ = platform::TrimRight(chosenRevision_.entry.fileName, platform::kBlanksAndZeros);
    headerLine_ =
        stateName_ + " " + revisionDate_ + " " + CompanyName(companyNumber_).substr(0, 25);
    if (const auto header = files_->ReadRevisionHeader(fileName_))
      premiums_ = header->minimumPremiums;
    answers_.printChoice = 0;
    ShowHeaderLineAndAsk(slot::kPrintMenu);
    if (LeftWithF1() || LeftWithF2()) continue;
    // The choice was set to 0 before the question, so one left at 0 becomes 1, the screen.
    PrintRevision(std::clamp<int>(answers_.printChoice, 1, 3));
    p_.answerText.clear();
  }
}

// Walks line, territory and table in that order, using the file name, header line and state code
// the caller has already set. Only choices 2 and 3 open the output; the screen choice pauses after
// each table instead.
void MultMgr::PrintRevision(int printChoice) {
  step_ = step::kPrint;
  ShowHeader();
  Colour(5);
  Print("Please Standby");
  Colour(0);
  console_.Present();
  const bool screen = printChoice == 1;
  platform::PrinterOutput out;
  if (printChoice == 3) {
    // The delayed-print file's name comes from ZQP: a plain name only.
    out.Open(workPrefix_ + platform::CheckedDosName(zqp_.delayedPrintFile()));
  } else if (printChoice == 2) {
    out.Open("LPT1:");
  }
  int tables = 0;
  // Commercial auto is listed twice, fleet before non-fleet, because its territories are stored
  // under separate fleet codes.
  std::vector<std::pair<int, FleetStatus>> lines;
  for (int line = 1; line <= 10; ++line) {
    if (line == formats::kCommercialAutoLineCode) {
      lines.emplace_back(line, FleetStatus::kFleet);
      lines.emplace_back(line, FleetStatus::kNonFleet);
    } else {
      lines.emplace_back(line, FleetStatus::kNone);
    }
  }
  for (const auto& [line, fleet] : lines) {
    lineCode_ = line;
    fleet_ = fleet;
    const TerritoryList list = files_->ListTerritories(fileName_, line, fleet);
    if (list.territories.empty()) continue;
    std::string lineText = LineText();
    if (line == formats::kCommercialAutoLineCode) {
      lineText += fleet == FleetStatus::kFleet ? " Fleet" : " Non-Fleet";
    }
    const std::string base = drivePrefix_[0] + LcmFileName(line);
    std::error_code ec;
    std::filesystem::path host = platform::HostPath(base + "." + stateCode_);
    // The definition file with the state code as its extension wins; the one without an extension
    // serves states that have none of their own.
    if (!std::filesystem::is_regular_file(host, ec)) host = platform::HostPath(base);
    if (!std::filesystem::is_regular_file(host, ec)) continue;  // no tables to print
    const formats::FactorGridShape shape = formats::FactorGridOf(line);
    const FactorTables definitions =
        ParseFactorTables(platform::ReadTextLines(host), line, shape.rows, shape.columns);
    // A refused definition file costs only its own line: the message waits for Return, even when
    // printing, and the next line follows.
    if (!definitions.refusal.empty()) {
      ShowHeader();
      PrintAt(6, 1, LcmFileName(line) + ": " + definitions.refusal);
      common::MoveCursor(console_.screen(), 8, 1);
      Ask(slot::kPressReturn);
      continue;
    }
    for (const std::string& territory : list.territories) {
      const std::optional<LoadedTerritory> loaded =
          files_->LoadTerritoryFactors(fileName_, line, fleet, territory);
      if (!loaded) continue;
      for (int r = 1; r <= shape.rows; ++r) {
        for (int c = 1; c <= shape.columns; ++c) {
          grid_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
              loaded->record.ShownCell(r, c);
        }
      }
      for (const FactorTableDefinition& table : definitions.tables) {
        ListingPageInput page{
            headerLine_, lineText, list.lineDates.substr(static_cast<std::size_t>(8 * line), 8),
            territory,   &table,   grid_};
        const std::vector<std::string> text = ListingPage(page);
        if (screen) {
          ShowHeader();
          Colour(2);
          Print("Loss Cost Multiplier Revision:  ");
          Colour(0);
          Print(headerLine_);
          EndLine();
          // Starts at 1 because the first line of the page has just been shown in two colours.
          for (std::size_t i = 1; i < text.size(); ++i) {
            Print(text[i]);
            EndLine();
          }
          EndLine();
          Ask(slot::kPressReturn);
          if (LeftWithF1()) return;
          continue;
        }
        for (const std::string& l : text) out.PrintLine(l);
        out.PrintLine(std::string(79, '_'));
        out.PrintLine("");
        // Three tables share a sheet: the form feed follows tables 3, 6, 9 and so on, counted
        // across territories and lines.
        if (++tables % 3 == 0) out.PrintLine("\f");
      }
    }
  }
  out.Close();
}

}  // namespace zq::multipliers
