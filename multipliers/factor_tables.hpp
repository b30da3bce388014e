// The LCM definition files of the multiplier program: per line of business
// the small tables laid over the line's factor grid, with their titles,
// labels, value limits, print formats and excluded cells. The files come
// from outside, so every count and offset is checked against the grid
// before a table is shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq::multipliers {

struct FactorTableDefinition {
  int rowOffset = 0;
  int columnOffset = 0;
  std::string title;
  float lowest = 0.0f;
  float highest = 0.0f;
  std::string formatImage;
  int rows = 0;                        // k
  std::vector<std::string> rowLabels;  // 0 .. k + 1
  int columns = 0;                     // m
  int labelWidth = 0;                  // of the row-label column
  std::vector<std::string> headings;   // 1 .. m + 1 (index 0 = heading 1)
  int secondHeadingRow = 0;            // 0: none
  std::vector<std::string> secondHeadings;
  std::vector<int> excludedCells;
  std::vector<std::string> secondRowLabels;  // Garage: 0 .. k

  // Cell number (c - 1) x 10 + r of row r, column c.
  static int CellNumber(int row, int column) { return (column - 1) * 10 + row; }
  bool Excluded(int cellNumber) const;
};

struct FactorTables {
  std::vector<FactorTableDefinition> tables;
  std::string refusal;  // why the file was refused; empty when it was read
};

// "LCM" + the line code as two digits + the suffix, e.g. "LCM0702".
std::string LcmFileName(int lineCode, std::string_view suffix = "02");

// Parses the lines of a definition file for a line whose grid has
// gridRows x gridColumns cells. A table count above 10 reads as 10. Tables
// that leave the grid, more than 9 rows, more columns than the grid or
// counts that are no numbers refuse the file with a message.
FactorTables ParseFactorTables(const std::vector<std::string>& lines, int lineCode, int gridRows,
                               int gridColumns);

// The value in the table's format image ("#.###", "##.##", "$$######" and
// the like): digit places after the point as the image has them, the whole
// right-aligned to the image's width.
std::string FormatFactor(float value, std::string_view image);

}  // namespace zq::multipliers
