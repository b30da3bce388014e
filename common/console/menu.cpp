/*
 * Builds menu records, installs them in prompt table slots and draws their numbered choice lists.
 * A record comes from program data or from code; InstallMenu copies it into a slot, and
 * ShowChoiceList draws from the table alone, so the record need not live on. An empty position
 * list, stored as reference 0, selects the automatic layout. While drawing, output.margin carries
 * the left column from item to item and at last to the answer field.
 */
#include "common/console/menu.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "common/console/screen_output.hpp"
#include "platform/ascii_text.hpp"

namespace zq::common {
namespace {

// The image "## - ": the number right-aligned in two columns; a number too
// wide for them is shown whole behind "%", as PRINT USING did.
std::string NumberImage(int i) {
  char buffer[16];
  if (i > 99 || i < -9) {
    std::snprintf(buffer, sizeof buffer, "%%%d - ", i);
  } else {
    std::snprintf(buffer, sizeof buffer, "%2d - ", i);
  }
  return buffer;
}

// Prints an item text; each carriage return starts a new line of the same
// item, indented behind the number.
void PrintItemText(platform::Screen& screen, const std::string& text, int margin) {
  std::size_t start = 0;
  for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
    PutText(screen, std::string_view(text).substr(start, cr - start));
    EndLine(screen);
    // The number image is five wide, so at margin 1 a continued line starts in column 6, under the
    // text above it in a list without marks.
    MoveCursor(screen, screen.CursorRow(), margin + 5);
    start = cr + 1;
  }
  PutText(screen, std::string_view(text).substr(start));
  EndLine(screen);
}

// A whole 16-bit number as program data writes it, blanks around it allowed.
bool ReadWhole(std::string_view padded, std::int16_t& value) {
  const std::string item = platform::Trim(padded);
  if (item.empty()) {
    value = 0;  // an empty item reads as 0
    return true;
  }
  // The end check below refuses "12x", which from_chars alone would take as 12; a number beyond 16
  // bits comes back as an error.
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  return error == std::errc() && end == item.data() + item.size();
}

}  // namespace

bool MenuRecord::Read(std::span<const std::string_view> items, std::size_t& next, bool positioned,
                      MenuRecord& menu) {
  // Works on a copy of the place and fills a local record; both are handed over at the end, so an
  // early return leaves `next` and `menu` as they were.
  std::size_t at = next;
  const auto take = [&](std::string_view& item) {
    if (at >= items.size()) return false;
    item = items[at++];
    return true;
  };
  std::string_view item;
  std::int16_t count = 0;
  if (!take(item) || !ReadWhole(item, count) || count < 0) return false;
  MenuRecord read;
  if (!take(item)) return false;
  read.promptText = std::string(item);
  for (int i = 0; i < count; ++i) {
    if (positioned) {
      std::int16_t position = 0;
      if (!take(item) || !ReadWhole(item, position)) return false;
      read.positions.push_back(position);
    }
    if (!take(item)) return false;
    read.itemTexts.emplace_back(item);
  }
  if (positioned) {
    std::int16_t position = 0;
    if (!take(item) || !ReadWhole(item, position)) return false;
    read.positions.push_back(position);
  }
  menu = std::move(read);
  next = at;
  return true;
}

MenuRecord MenuRecord::Positioned(std::string promptText,
                                  std::vector<std::pair<std::int16_t, std::string>> items,
                                  std::int16_t answerPosition) {
  MenuRecord menu;
  menu.promptText = std::move(promptText);
  for (auto& [position, text] : items) {
    menu.positions.push_back(position);
    menu.itemTexts.push_back(std::move(text));
  }
  // Added even when it is 0: the list is then never empty, and a menu without items still counts
  // as positioned.
  menu.positions.push_back(answerPosition);
  return menu;
}

MenuRecord MenuRecord::Automatic(std::string promptText, std::vector<std::string> items) {
  MenuRecord menu;
  menu.promptText = std::move(promptText);
  menu.itemTexts = std::move(items);
  return menu;
}

void InstallMenu(PromptTable& table, int slot, const MenuRecord& menu) {
  table.Text(slot) = menu.promptText;
  table.PT(slot, PT_COUNT) = menu.ItemCount();
  table.PT(slot, PT_CHOICES) = table.KeepItems(menu.itemTexts);
  table.PT(slot, PT_POSITIONS) = menu.IsPositioned() ? table.KeepPositions(menu.positions) : 0;
}

std::int16_t FnDriverSetBit(std::int16_t value, int bit) {
  if (bit < 0 || bit > 15) return value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value) | (1u << bit));
}

std::int16_t FnDriverTestBit(std::int16_t word, int bit) {
  // A bit outside 0 to 15 gives mask 0 and so the answer 0. Bit 15 gives a negative mask, which
  // meets only words with their own bit 15 set.
  return (FnDriverSetBit(0, bit) & word) != 0 ? -1 : 0;
}

void ShowChoiceList(const PromptContext& context, const PromptTable& table, int slot, float current,
                    std::int16_t selectionMask, int& answerRow, PromptOutput& output) {
  platform::Screen& screen = context.screen;
  const int n = std::abs(table.PT(slot, PT_COUNT));
  const std::int16_t items = table.PT(slot, PT_CHOICES);
  const std::int16_t positions = table.PT(slot, PT_POSITIONS);
  const bool multiSelect = FnDriverTestBit(table.PT(slot, PT_FLAGS), 3) != 0;
  const int firstRow = answerRow;

  // Automatic layout: the fewest columns whose rows, with one for the
  // answer, fit above row 24. Below row 22 there is room for one row only,
  // so the count of columns always exists.
  int perColumn = n + 1;
  int columnWidth = platform::kScreenColumns;
  if (positions == 0) {
    const int rowsFree = std::max(23 - firstRow, 1);
    // Both divisions round up, and n + 1 counts the answer row. From row 5, 30 items have 18 free
    // rows: (31 + 17) / 18 = 2 columns of (31 + 1) / 2 = 16 rows, each 80 / 2 = 40 wide.
    const int columns = (n + 1 + rowsFree - 1) / rowsFree;
    perColumn = (n + 1 + columns - 1) / columns;
    columnWidth = platform::kScreenColumns / columns;
  }

  for (int i = 1; i <= n; ++i) {
    if (positions != 0) {
      const int p = table.Position(positions, i);
      if (p > 0) {
        output.margin = std::clamp(p % 100, 1, platform::kScreenColumns);
        MoveCursor(screen, p / 100, output.margin);
      }
    }
    MoveCursor(screen, screen.CursorRow(), output.margin);
    if (multiSelect) {
      // Item i is bit i - 1 of the mask; past item 16 the test gives 0, so those items get no
      // mark.
      if (FnDriverTestBit(selectionMask, i - 1) != 0) {
        SetForeground(screen, Colour(context.colours, 3));
        PutText(screen, "* ");
      } else {
        PutText(screen, "  ");
      }
    }
    SetForeground(screen, Colour(context.colours, static_cast<float>(i) == current ? 3 : 0));
    PutText(screen, NumberImage(i));
    PrintItemText(screen, table.Item(items, i), output.margin);
    if (positions == 0) {
      // Double spacing needs two rows an item: 3 items from row 18 come to 24 and get it, from row
      // 19 they come to 25 and do not.
      if (firstRow + 2 * n < 25) EndLine(screen);
      // After item 16 of 30 the margin becomes (15 / 16 + 1) * 40 = 40 and the cursor returns to
      // the first row for item 17.
      if (i % perColumn == 0 && perColumn < n) {
        output.margin =
            std::clamp(((i - 1) / perColumn + 1) * columnWidth, 1, platform::kScreenColumns);
        MoveCursor(screen, firstRow, output.margin);
      }
    }
  }
  // When the last column is exactly full, the cursor already stands at the head of a further
  // column, and the answer goes there without another line.
  if (positions == 0 && n > 8 && n % perColumn != 0) EndLine(screen);

  answerRow = screen.CursorRow();
  if (positions != 0) {
    const int p = table.Position(positions, n + 1);
    if (p > 0) {
      output.margin = std::clamp(p % 100, 1, platform::kScreenColumns);
      answerRow = std::clamp(p / 100, 1, platform::kScreenRows);
    }
  }
}

}  // namespace zq::common
