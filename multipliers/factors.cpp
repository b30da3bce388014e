// "Update Factors" of the edit menu: the territories to update, the check
// that their factors agree, and the tables of the line's LCM definition
// file laid over its factor grid, edited and written to every chosen
// territory.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/console/screen_output.hpp"
#include "multipliers/multmgr.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_path.hpp"
#include "platform/text_file.hpp"

namespace zq::multipliers {
namespace {

// The list fills screen rows 9 to 23 and then goes on in a new group of columns to the right.
constexpr int kListFirstRow = 9;
constexpr int kListRows = 15;
constexpr int kTableFirstRow = 9;

// Integer division moves every fifteenth entry on to the next group: 15 is still at column 4, 16
// starts at column 15.
int ListColumn(int n) { return 4 + 11 * ((n - 1) / kListRows); }

std::string Fit(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

std::string TwoDigitNumber(int n) {
  std::string text = std::to_string(n);
  return text.size() < 2 ? " " + text : text;
}

}  // namespace

// Fills chosen with 1-based positions in list. A single territory is taken without showing the
// screen. Returns false when the user leaves with the first key text or finishes with nothing
// marked; the caller deals with an empty list beforehand.
bool MultMgr::SelectTerritories(const std::vector<std::string>& list, std::vector<int>& chosen) {
  chosen.clear();
  if (list.size() == 1) {
    chosen.push_back(1);
    return true;
  }
  platform::Screen& screen = console_.screen();
  const int count = static_cast<int>(list.size());
  // Indexed by the territory's number as shown; entry 0 stays false, so the search for any mark
  // can run over the whole vector.
  std::vector<bool> marked(list.size() + 1, false);
  // Once set, this holds until the method returns: numbers typed from then on take marks off.
  bool removing = false;
  for (;;) {
    ShowHeader();
    PrintAt(5, 1,
            removing ? "Select Territories to Delete"
                     : "Select " + LineText() + " Territories to Update");
    PrintAt(7, 1, "When Done Press F2");
    bool any = std::find(marked.begin(), marked.end(), true) != marked.end();
    if (any && !removing) PrintAt(7, 35, "Press F3 to Delete");
    for (int n = 1; n <= count; ++n) {
      const int row = kListFirstRow + (n - 1) % kListRows;
      // One-digit numbers start one column further right, so that the dashes of a group line up.
      const int column = ListColumn(n) + (n <= 9 ? 1 : 0);
      PrintAt(row, column, std::to_string(n) + "-" + list[static_cast<std::size_t>(n - 1)]);
      if (marked[static_cast<std::size_t>(n)]) {
        // Numbers 16 to 100 keep their marks where program data puts them.
        const MarkPosition mark = TerritoryMarkPosition(n);
        Colour(1);
        if (mark.row != 0) {
          PrintAt(mark.row, mark.column, "*");
        } else {
          PrintAt(row, column - 1, "*");
        }
        Colour(0);
      }
    }
    // Rounded up, so 16 territories make two groups and the prompt goes to column 4 + 22 = 26,
    // right of the list.
    const int groups = (count + kListRows - 1) / kListRows;
    // With 91 entries there are seven groups, and 4 + 77 = 81 would be past column 80. The prompt
    // then goes to row 21 at column 70, which is below the seventh group for lists of up to 102.
    const int entryRow = count > 90 ? 21 : kListFirstRow;
    const int entryColumn = count > 90 ? ListColumn(91) : 4 + 11 * groups;
    common::MoveCursor(screen, entryRow, entryColumn);
    Colour(3);
    Print("? ");
    Colour(0);
    const std::string typed = console_.ReadLine();
    if (typed == p_.keyText1) {
      p_.answerText = p_.keyText1;
      return false;
    }
    if (typed == p_.keyText2) break;
    if (typed == p_.keyText3) {
      removing = true;
      continue;
    }
    // Only digits and blanks go on to BasicValue, so signs, points and exponents never reach it.
    if (typed.empty() || typed.find_first_not_of("0123456789 ") != std::string::npos) continue;
    // Read as VAL reads it: blanks inside the number are passed over ("1 2" is 12).
    const float value = platform::BasicValue(typed);
    // The range is tested on the float, before the cast, because a long run of digits may exceed
    // what an int holds. Written as a negation, the test also turns away a value that is not a
    // number.
    if (!(value >= 1.0f && value <= static_cast<float>(count))) continue;
    const int n = static_cast<int>(value);
    // Sets the mark instead of flipping it, so typing the same number twice changes nothing.
    marked[static_cast<std::size_t>(n)] = !removing;
  }
  // Collected in list order, not in the order typed. The first entry matters: CheckFleetFactors
  // takes it as the base territory.
  for (int n = 1; n <= count; ++n) {
    if (marked[static_cast<std::size_t>(n)]) chosen.push_back(n);
  }
  p_.answerText = p_.keyText2;
  return !chosen.empty();
}

// Loads the records of the chosen territories into chosenRecords_ and compares each with the first
// chosen one. For kBoth it makes two passes, fleet and then non-fleet, so a territory can bring
// two records. Returns false when the user cancels at a warning or no record could be loaded;
// after a cancel, chosenRecords_ may be partly filled, and the next call clears it.
bool MultMgr::CheckFleetFactors(const std::vector<std::string>& list,
                                const std::vector<int>& chosen) {
  chosenRecords_.clear();
  const auto load = [&](FleetStatus fleet, int n) {
    return files_->LoadTerritoryFactors(fileName_, lineCode_, fleet,
                                        list[static_cast<std::size_t>(n - 1)]);
  };
  const FleetStatus first = fleet_ == FleetStatus::kBoth ? FleetStatus::kFleet : fleet_;
  std::vector<FleetStatus> passes = {first};
  if (fleet_ == FleetStatus::kBoth) passes.push_back(FleetStatus::kNonFleet);
  for (FleetStatus fleet : passes) {
    std::optional<LoadedTerritory> base = load(fleet, chosen.front());
    if (!base) continue;
    // The grid is filled in the first pass alone, so for kBoth the screen shows the fleet factors
    // and the non-fleet pass does not overwrite them. Grid rows and columns count from 1.
    if (fleet == first) {
      const formats::FactorGridShape shape = formats::FactorGridOf(lineCode_);
      for (int r = 1; r <= shape.rows; ++r) {
        for (int c = 1; c <= shape.columns; ++c) {
          grid_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
              base->record.ShownCell(r, c);
        }
      }
    }
    const std::array<std::uint8_t, 384> baseBytes = base->record.Encode();
    // The base territory is loaded again as the first of these; it matches itself and so enters
    // chosenRecords_ like the others.
    for (int n : chosen) {
      std::optional<LoadedTerritory> t = load(fleet, n);
      if (!t) continue;
      const std::array<std::uint8_t, 384> bytes = t->record.Encode();
      // Compares bytes 15 to 378 of the 384; the 15 before and the 5 after may differ without a
      // warning.
      if (std::memcmp(bytes.data() + 15, baseBytes.data() + 15, 364) != 0) {
        ShowHeader();
        ShowHeaderLine();
        const std::string what = fleet_ != FleetStatus::kBoth ? "Territorial factors for territory "
                                 : fleet == FleetStatus::kFleet
                                     ? "Territorial factors for FLEET Territory "
                                     : "Territorial factors for NON-FLEET Territory ";
        PrintAt(6, 1, "Warning: " + what + t->record.territory);
        PrintAt(8, 1, "Do not match the Base Territory " + base->record.territory);
        PrintAt(10, 1, "Press F1 to Cancel");
        common::MoveCursor(console_.screen(), 12, 1);
        Ask(slot::kPressReturn);
        if (LeftWithF1()) return false;
      }
      // A territory that differs is kept when the user goes on after the warning.
      // WriteGridToChosen will later give it the values of the grid.
      chosenRecords_.push_back(std::move(*t));
    }
  }
  return !chosenRecords_.empty();
}

// Draws one table from its definition and the current grid_, and hands back in firstRow the screen
// row of its first factor row. FactorGridScreen places its prompts from that, so both must agree
// on the layout.
void MultMgr::PrintFactorTable(const FactorTableDefinition& table, int& firstRow) {
  // The parser lets through a label width of 3, which would leave no label field at all; the lower
  // bound keeps one character.
  const int labelField = std::max(table.labelWidth - 3, 1);
  int row = kTableFirstRow;
  PrintAt(
      row, 1,
      Fit(table.rowLabels.empty() ? "" : table.rowLabels[0], static_cast<std::size_t>(labelField)) +
          " ");
  for (int c = 1; c <= table.columns + 1; ++c) {
    std::string heading = table.headings[static_cast<std::size_t>(c - 1)];
    // Table columns are 12 characters apart. A label width of 12 gives a field of 9, so the
    // columns start at 11, 23, 35 and so on.
    const int column = labelField + 2 + (c - 1) * 12;
    // The last heading is shortened where a full field would pass column 80: with a field of 9 and
    // five columns it starts at 71, and 71 + 12 is 83.
    if (c == table.columns + 1 && column + 12 > 80) heading = heading.substr(0, 3);
    PrintAt(row, column, Fit(heading, c == table.columns + 1 ? heading.size() : 12));
  }
  // Second headings take one more screen row and so move firstRow from 11 to 12.
  if (table.secondHeadingRow > 0) {
    ++row;
    for (int c = 1; c <= table.columns + 1; ++c) {
      PrintAt(row, labelField + 2 + (c - 1) * 12,
              Fit(table.secondHeadings[static_cast<std::size_t>(c - 1)], 12));
    }
  }
  firstRow = row + 2;
  for (int r = 1; r <= table.rows; ++r) {
    const int y = firstRow + r - 1;
    PrintAt(
        y, 1,
        Fit(table.rowLabels[static_cast<std::size_t>(r)], static_cast<std::size_t>(labelField)));
    // The extra column past the table's own has a number but no factor; choosing it changes the
    // whole row.
    for (int c = 1; c <= table.columns + 1; ++c) {
      const int number = FactorTableDefinition::CellNumber(r, c);
      // An excluded cell leaves its place blank, with neither number nor value.
      if (table.Excluded(number)) continue;
      const int x = labelField + 2 + (c - 1) * 12;
      PrintAt(y, x, TwoDigitNumber(number));
      if (c <= table.columns) {
        Print("-");
        Colour(1);
        // Row and column count from 1 within the table, so the offsets lead straight to the grid
        // cell: row 1 at offset 9 is grid row 10.
        Print(FormatFactor(grid_[static_cast<std::size_t>(table.rowOffset + r)]
                                [static_cast<std::size_t>(table.columnOffset + c)],
                           table.formatImage));
        Colour(0);
      }
    }
  }
  const int below = firstRow + table.rows + 1;
  PrintAt(below, 1, table.rowLabels[static_cast<std::size_t>(table.rows + 1)]);
  for (int c = 1; c <= table.columns + 1; ++c) {
    // These numbers have row digit 0: 10 is the whole of column 1, 20 the whole of column 2, and
    // the last one is the whole table.
    PrintAt(below + 1, labelField + 2 + (c - 1) * 12, TwoDigitNumber(10 * c));
  }
  if (lineCode_ == formats::kGarageLineCode) {
    for (std::size_t r = 0; r < table.secondRowLabels.size(); ++r) {
      PrintAt(8 + static_cast<int>(r), 57, table.secondRowLabels[r]);
    }
  }
}

// Lets the user change cells of one table until F1, which returns 0, or F2, which returns 2.
// Changes go into grid_ only; the caller writes them to the territories. Each pass of the loop
// redraws the screen, so a new value shows at once.
int MultMgr::FactorGridScreen(const FactorTableDefinition& table,
                              const std::vector<std::string>& list,
                              const std::vector<int>& chosen) {
  common::PromptTable& t = p_.promptTable;
  for (;;) {
    ShowHeader();
    Colour(2);
    ShowHeaderLine();
    Colour(0);
    const std::string territory = chosenRecords_.front().record.territory;
    SetWord('c', chosen.size() > 1    ? "Multiple Territories"
                 : territory == "000" ? "Entire State"
                                      : "Territory " + territory);
    common::MoveCursor(console_.screen(), 6, 1);
    p_.hintSlot2 = slot::kWhenDoneAtTop;
    if (chosen.size() > 1) p_.hintSlot3 = slot::kTerritoryListHint;
    Ask(slot::kFactorTable);
    int firstRow = 0;
    PrintFactorTable(table, firstRow);
    // Two columns give 30: cells 1 to 20 belong to the columns, 21 to 29 to whole rows, and 30 to
    // the whole table.
    const int highest = 10 * (table.columns + 1);
    t.PT(slot::kCellNumber, common::PT_COUNT) = static_cast<std::int16_t>(highest);
    common::MoveCursor(console_.screen(), firstRow + table.rows + 3, 1);
    // Cleared so that the number of the previous round is not taken again; 0 fails the range test
    // below.
    answers_.cellNumber = 0;
    p_.hintSlot2 = slot::kDiskFull;
    if (chosen.size() > 1) p_.hintSlot3 = slot::kEmpty;
    Ask(slot::kCellNumber);
    if (LeftWithF1()) return 0;
    if (LeftWithF2()) return 2;
    // Shows the chosen territories, fifteen to a column, and then comes back to the table.
    if (p_.answerText == p_.keyText3) {
      ShowHeader();
      PrintAt(5, 1, "Press Any Key to Continue");
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        PrintAt(7 + static_cast<int>(i % 15), 1 + 11 * static_cast<int>(i / 15),
                list[static_cast<std::size_t>(chosen[i] - 1)]);
      }
      console_.ReadTypedKey();
      continue;
    }
    const int n = answers_.cellNumber;
    if (n < 1 || n > highest) continue;
    const int r = n % 10;
    // One is taken off first so that a multiple of ten stays with its column: 20 gives 19 / 10 + 1
    // = 2 with row 0, and 23 gives 22 / 10 + 1 = 3 with row 3.
    const int c = (n - 1) / 10 + 1;
    // The last digit can name a row the table lacks, such as 17 in a table of two rows. Letting it
    // through would reach grid cells outside the table.
    if (table.Excluded(n) || r > table.rows) continue;
    const int labelField = std::max(table.labelWidth - 3, 1);
    const int cellRow = r == 0 ? firstRow + table.rows + 2 : firstRow + r - 1;
    common::MoveCursor(console_.screen(), cellRow, labelField + 2 + (c - 1) * 12 + 3);
    // A whole row, column or table has no single value, so the prompt starts from a cell inside
    // it: the last column for a whole row, the first row for a whole column. With two columns, 23
    // starts from row 3 of column 2.
    const int shownColumn = table.columnOffset + std::min(c, table.columns);
    const int shownRow = table.rowOffset + std::max(r, 1);
    answers_.factorValue =
        grid_[static_cast<std::size_t>(shownRow)][static_cast<std::size_t>(shownColumn)];
    // The limits come from the table and have to be in place before the value is asked for.
    p_.rangeMinimum = table.lowest;
    p_.rangeMaximum = table.highest;
    common::MoveCursor(console_.screen(), firstRow + table.rows + 3, 1);
    Ask(slot::kFactorValue);
    // Leaving here gives up this one value and returns to the cell prompt; the grid is not touched
    // and the table stays open.
    if (LeftWithF1() || LeftWithF2() || p_.answerChanged == 0) continue;
    const float value = answers_.factorValue;
    const auto set = [&](int row, int column) {
      grid_[static_cast<std::size_t>(table.rowOffset + row)]
           [static_cast<std::size_t>(table.columnOffset + column)] = value;
    };
    // The order of the tests matters: with two columns, 30 has row 0 as well as a column past the
    // table, and must be caught here before the whole-column case.
    if (r == 0 && c > table.columns) {
      for (int rr = 1; rr <= table.rows; ++rr) {
        for (int cc = 1; cc <= table.columns; ++cc) set(rr, cc);
      }
    } else if (r == 0) {
      // For example, 20 sets every table row of column 2.
      for (int rr = 1; rr <= table.rows; ++rr) set(rr, c);
    } else if (c > table.columns) {
      // With two columns, 23 sets row 3 in both of them.
      for (int cc = 1; cc <= table.columns; ++cc) set(r, cc);
    } else {
      set(r, c);
    }
  }
}

// Copies the whole grid, not just the table on screen, into every record in chosenRecords_ and
// writes them. Territories that differed from the base take its values even in cells nobody
// edited, and for kBoth the fleet and non-fleet records get the same factors. CheckFleetFactors
// must have filled the grid and the records first.
void MultMgr::WriteGridToChosen() {
  const formats::FactorGridShape shape = formats::FactorGridOf(lineCode_);
  for (LoadedTerritory& t : chosenRecords_) {
    for (int r = 1; r <= shape.rows; ++r) {
      for (int c = 1; c <= shape.columns; ++c) {
        t.record.SetShownCell(r, c,
                              grid_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
      }
    }
  }
  files_->WriteTerritoryFactors(fileName_, chosenRecords_);
}

// Runs the whole update: choose territories, check and load their factors, read the table file,
// then go through its tables one by one. A cancelled check leads back to the choice of
// territories; a missing or refused table file ends the update before anything is written.
void MultMgr::UpdateFactors() {
  for (;;) {
    const std::vector<std::string> list = Territories();
    SetWord('c',
            lineCode_ == formats::kCommercialAutoLineCode
                ? std::string("Auto ") + (fleet_ == FleetStatus::kNonFleet ? "Non-Fleet" : "Fleet")
                : LineText());
    if (list.empty()) {
      p_.hintSlot1 = slot::kPressReturn;
      ShowHeaderLineAndAsk(slot::kNoTerritories);
      return;
    }
    std::vector<int> chosen;
    if (!SelectTerritories(list, chosen)) return;
    if (!CheckFleetFactors(list, chosen)) {
      // A lone territory is chosen without asking, so going round again would only repeat the same
      // check with no way out.
      if (list.size() == 1) return;
      continue;
    }
    // The tables of the line: the state's own file when there is one.
    const std::string base = drivePrefix_[0] + LcmFileName(lineCode_);
    // With an error code, is_regular_file reports false instead of throwing when the path cannot
    // be examined.
    std::error_code ec;
    std::filesystem::path host = platform::HostPath(base + "." + stateCode_);
    // Falls back to the name without the state code; the second test below covers both names.
    if (!std::filesystem::is_regular_file(host, ec)) host = platform::HostPath(base);
    FactorTables tables;
    if (!std::filesystem::is_regular_file(host, ec)) {
      tables.refusal =
          "The factor table file " + LcmFileName(lineCode_) + " is not on the program drive.";
    } else {
      const formats::FactorGridShape shape = formats::FactorGridOf(lineCode_);
      tables =
          ParseFactorTables(platform::ReadTextLines(host), lineCode_, shape.rows, shape.columns);
      if (!tables.refusal.empty()) tables.refusal = LcmFileName(lineCode_) + ": " + tables.refusal;
    }
    if (!tables.refusal.empty()) {
      ShowHeader();
      PrintAt(6, 1, tables.refusal);
      common::MoveCursor(console_.screen(), 8, 1);
      Ask(slot::kPressReturn);
      return;
    }
    // The sorted mark is replaced before any record is written, so a run that stops between the
    // two does not leave the header calling the file sorted.
    if (auto header = files_->ReadRevisionHeader(fileName_); header && header->IsSorted()) {
      header->sortedMark = 0x2020;
      files_->WriteRevisionHeader(fileName_, *header);
    }
    const int n = static_cast<int>(tables.tables.size());
    // F2 writes and goes on to the next table, and past the last one the loop ends. F1 goes back
    // one table, and from the first it takes t to -1, which also ends it.
    int t = 0;
    while (t >= 0 && t < n) {
      const FactorTableDefinition& table = tables.tables[static_cast<std::size_t>(t)];
      SetWord('f',
              lineCode_ == formats::kCommercialAutoLineCode
                  ? "Auto " +
                        std::string(fleet_ == FleetStatus::kNonFleet ? "Non-Fleet " : "Fleet ") +
                        table.title
                  : table.title);
      const int end = FactorGridScreen(table, list, chosen);
      // Going back writes nothing, but the changes stay in grid_. A change made in table 2 is
      // therefore written when the user then ends table 1 with F2.
      if (end == 0) {
        --t;
        continue;
      }
      WriteGridToChosen();
      ++t;
    }
    // Puts the limits back to zero so that those of the last table do not outlast the update.
    p_.rangeMinimum = 0.0f;
    p_.rangeMaximum = 0.0f;
    SortCheck();
    return;
  }
}

}  // namespace zq::multipliers
