/*
 * Turns the lines of a factor table file into table definitions, and renders factor values and
 * file names as text. ParseFactorTables walks the lines strictly in order through one cursor, so a
 * line too many or too few shifts the meaning of what follows. The first fault ends the parse:
 * tables already read are dropped and a message takes their place, so a caller gets either tables
 * or a refusal. Tables that get through have offsets, rows and columns inside the grid, which the
 * screen code relies on when it indexes the grid.
 */
#include "multipliers/factor_tables.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/basic_number.hpp"

namespace zq::multipliers {
namespace {

constexpr int kMostTables = 10;
constexpr int kMostRows = 9;  // a cell number holds its row in one digit

std::string Trim(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\r')) --e;
  return std::string(text.substr(b, e - b));
}

// The comma-separated items of one line; a quoted item keeps its commas.
std::vector<std::string> Items(std::string_view line) {
  std::vector<std::string> items;
  std::string item;
  // A quote mark only flips this flag and is itself dropped, so a title such as "Premises, Other"
  // stays one item without its marks.
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      items.push_back(Trim(item));
      item.clear();
    } else {
      item += c;
    }
  }
  // Runs for an empty line too, so the result has at least one item; a trailing comma gives an
  // empty last item.
  items.push_back(Trim(item));
  return items;
}

// A forward-only cursor over lines it refers to but does not copy, so the vector must outlive it.
class Lines {
 public:
  explicit Lines(const std::vector<std::string>& lines) : lines_(lines) {}
  bool Next(std::string& line) {
    // At the end the caller's string is left as it was.
    if (at_ >= lines_.size()) return false;
    line = lines_[at_++];
    while (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  // A line of whole numbers; false when it is missing or holds none.
  bool Numbers(std::vector<int>& out, std::size_t count) {
    std::string line;
    if (!Next(line)) return false;
    const std::vector<std::string> items = Items(line);
    // Items beyond count are ignored, not refused.
    if (items.size() < count) return false;
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& item = items[i];
      if (item.empty()) return false;
      std::size_t used = 0;
      try {
        const long v = std::stol(item, &used);
        // stol stops at the first character it cannot use, so "12x" would pass as 12 without the
        // test of used. It throws on text without a number or with one too large, and the catch
        // turns that into false.
        if (used != item.size() || v < -32768 || v > 32767) return false;
        out.push_back(static_cast<int>(v));
      } catch (const std::exception&) {
        return false;
      }
    }
    return true;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t at_ = 0;
};

}  // namespace

bool FactorTableDefinition::Excluded(int cellNumber) const {
  return std::find(excludedCells.begin(), excludedCells.end(), cellNumber) != excludedCells.end();
}

std::string LcmFileName(int lineCode, std::string_view suffix) {
  // The clamp keeps both characters digits: 7 gives "07" and 120 gives "99".
  const int code = std::clamp(lineCode, 0, 99);
  return "LCM" + std::string(1, static_cast<char>('0' + code / 10)) +
         static_cast<char>('0' + code % 10) + std::string(suffix);
}

FactorTables ParseFactorTables(const std::vector<std::string>& lines, int lineCode, int gridRows,
                               int gridColumns) {
  FactorTables result;
  Lines in(lines);
  // Clearing the tables makes a fault in a later table discard the good ones before it.
  const auto refuse = [&](std::string why) {
    result.tables.clear();
    result.refusal = std::move(why);
    return result;
  };
  std::vector<int> n;
  if (!in.Numbers(n, 1) || n[0] < 1) return refuse("no number of tables on its first line");
  // With a count of 12, the lines of the last two tables stay unread and unchecked.
  const int count = std::min(n[0], kMostTables);
  for (int t = 0; t < count; ++t) {
    const std::string where = "table " + std::to_string(t + 1) + ": ";
    FactorTableDefinition d;
    std::vector<int> v;
    if (!in.Numbers(v, 2)) return refuse(where + "no row and column offsets");
    d.rowOffset = v[0];
    d.columnOffset = v[1];
    std::string line;
    if (!in.Next(line)) return refuse(where + "no title line");
    const std::vector<std::string> b = Items(line);
    if (b.size() < 4) return refuse(where + "the title line lacks its limits or format");
    d.title = b[0];
    d.lowest = platform::BasicValue(b[1]);
    d.highest = platform::BasicValue(b[2]);
    d.formatImage = b[3];
    if (!in.Numbers(v, 1)) return refuse(where + "no number of rows");
    d.rows = v[0];
    if (d.rows < 1 || d.rows > kMostRows) return refuse(where + "rows must be 1 to 9");
    // k rows bring k + 2 labels: index 0 heads the label column, 1 to k name the rows and k + 1
    // goes below the table.
    for (int r = 0; r <= d.rows + 1; ++r) {
      if (!in.Next(line)) return refuse(where + "the row labels end early");
      d.rowLabels.push_back(Trim(line));
    }
    if (!in.Numbers(v, 2)) return refuse(where + "no number of columns and label width");
    d.columns = v[0];
    d.labelWidth = v[1];
    if (d.columns < 1 || d.columns > gridColumns) {
      return refuse(where + "more columns than the grid holds");
    }
    if (d.labelWidth < 3 || d.labelWidth > 40)
      return refuse(where + "a row-label width of 3 to 40");
    // An offset is the number of grid rows or columns skipped, so 9 rows at offset 9 exactly fill
    // a grid of 18.
    if (d.rowOffset < 0 || d.columnOffset < 0 || d.rowOffset + d.rows > gridRows ||
        d.columnOffset + d.columns > gridColumns) {
      return refuse(where + "the table does not fit the line's grid");
    }
    // One heading more than there are columns: the last stands over the cell numbers that change a
    // whole row.
    for (int c = 0; c <= d.columns; ++c) {
      if (!in.Next(line)) return refuse(where + "the column headings end early");
      d.headings.push_back(Trim(line));
    }
    if (!in.Numbers(v, 1)) return refuse(where + "no second heading row");
    d.secondHeadingRow = v[0];
    if (d.secondHeadingRow < 0 || d.secondHeadingRow > 25) {
      return refuse(where + "the second heading row lies off the screen");
    }
    if (d.secondHeadingRow > 0) {
      for (int c = 0; c <= d.columns; ++c) {
        if (!in.Next(line)) return refuse(where + "the second headings end early");
        d.secondHeadings.push_back(Trim(line));
      }
    }
    if (!in.Numbers(v, 1)) return refuse(where + "no count of excluded cells");
    // Only whether the count is above zero matters; the next line is then read to its end, however
    // many cells it holds.
    if (v[0] > 0) {
      if (!in.Next(line)) return refuse(where + "no line of excluded cells");
      std::size_t at = 0;
      while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == ',')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != ',') ++end;
        if (end > at) {
          const std::string cell = line.substr(at, end - at);
          if (cell.find_first_not_of("0123456789") != std::string::npos) {
            return refuse(where + "an excluded cell that is no number");
          }
          // Cell numbers are column * 10 + row; a longer one would not fit an integer.
          if (cell.size() > 4) return refuse(where + "an excluded cell out of range");
          d.excludedCells.push_back(std::stoi(cell));
        }
        at = end;
      }
    }
    // These lines close each table of this line of business. Left unread, they would be taken for
    // the offsets of the next table.
    if (lineCode == 10) {
      for (int r = 0; r <= d.rows; ++r) {
        if (!in.Next(line)) return refuse(where + "the second row labels end early");
        d.secondRowLabels.push_back(Trim(line));
      }
    }
    result.tables.push_back(std::move(d));
  }
  return result;
}

std::string FormatFactor(float value, std::string_view image) {
  const std::size_t point = image.find('.');
  // Counts the # places straight after the point: "#.###" gives 3, an image without a point gives
  // 0.
  int decimals = 0;
  if (point != std::string_view::npos) {
    for (std::size_t i = point + 1; i < image.size() && image[i] == '#'; ++i) ++decimals;
  }
  const bool dollar = image.find("$$") != std::string_view::npos;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  std::string text = buffer;
  // A value below one shows its leading zero only where the image has a place for it.
  if (text.rfind("0.", 0) == 0 && point == 0) text.erase(0, 1);
  if (dollar) text = "$" + text;
  const std::size_t width = image.size();
  // A value too wide for its image keeps its digits and gets a % in front: 123 in "#.##" is six
  // characters for four places and becomes "%123.00".
  if (text.size() > width) return "%" + text;
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace zq::multipliers
