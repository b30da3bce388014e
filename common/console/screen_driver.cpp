#include "common/console/screen_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/console/menu.hpp"
#include "common/console/screen_header.hpp"
#include "common/console/screen_output.hpp"
#include "platform/ascii_text.hpp"
#include "platform/basic_number.hpp"
#include "platform/command_shell.hpp"
#include "platform/resident_utility.hpp"

namespace zq::common {
namespace {

using platform::Key;
using platform::KeyCode;

// The tolerances of the comparisons; they decide which answers count as
// the default and which lie in the range.
constexpr float kSameValue = 0.0001f;
constexpr float kRangeSlack = 0.00002f;
// The longest line the console's line input takes.
constexpr std::size_t kLongestLine = 255;

float ReadNumber(const AnswerVariable& variable) {
  if (const auto* i = std::get_if<std::int16_t*>(&variable)) return static_cast<float>(**i);
  if (const auto* f = std::get_if<float*>(&variable)) return **f;
  return 0.0f;
}

// Types 0 and 1 store the 16-bit choice (value - type) rounded half to even,
// type 2 the single.
void StoreNumber(const AnswerVariable& variable, std::int16_t type, float value) {
  if (type == PROMPT_NUMBER) {
    if (const auto* f = std::get_if<float*>(&variable)) {
      **f = value;
    } else if (const auto* i = std::get_if<std::int16_t*>(&variable)) {
      **i = static_cast<std::int16_t>(std::nearbyint(value));
    }
    return;
  }
  const float choice = std::nearbyint(value - static_cast<float>(type));
  if (const auto* i = std::get_if<std::int16_t*>(&variable)) {
    **i = static_cast<std::int16_t>(choice);
  } else if (const auto* f = std::get_if<float*>(&variable)) {
    **f = choice;
  }
}

Key ReadKeyOrBreak(platform::Console& console) {
  const Key key = console.ReadTypedKey();
  if (key.code == KeyCode::kCtrlC) throw platform::UserBreak();
  return key;
}

}  // namespace

std::string ScreenDriver::ReadOneKey(ScreenDriverParameters&) {
  std::string answer = platform::DosKeyString(ReadKeyOrBreak(console_));
  if (answer == "|") {
    answer += platform::DosKeyString(ReadKeyOrBreak(console_));
    // The carriage return that the function key sends after its text.
    if (console_.KeyWaiting()) ReadKeyOrBreak(console_);
  }
  return answer;
}

std::string ScreenDriver::ReadAnswerLine(ScreenDriverParameters&, std::string_view) {
  platform::Screen& screen = console_.screen();
  std::string line;
  for (;;) {
    const Key key = ReadKeyOrBreak(console_);
    if (key.code == KeyCode::kEnter) break;
    if (key.code == KeyCode::kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      int row = screen.CursorRow();
      int column = screen.CursorColumn() - 1;
      if (column < 1) {
        row = std::max(row - 1, 1);
        column = platform::kScreenColumns;
      }
      screen.Put(row, column, ' ', screen.Attribute());
      screen.Locate(row, column);
      continue;
    }
    if (key.code == KeyCode::kChar && line.size() < kLongestLine) {
      line += key.ch;
      PutText(screen, std::string_view(&key.ch, 1));
    }
  }
  EndLine(screen);
  return line;
}

void ScreenDriver::Ask(ScreenDriverParameters& p) {
  platform::Screen& screen = console_.screen();
  PromptTable& table = p.promptTable;
  const int s = p.promptSlot;
  const PromptContext context{screen, p.escapeClasses, p.dictionary, p.colours};
  const auto colour = [&](int i) { SetForeground(screen, Colour(p.colours, i)); };
  p.answerText.clear();

  for (;;) {  // a command shell restarts the whole call
    colour(0);
    PromptOutput output{screen.CursorColumn(), false};

    const std::int16_t type = table.PT(s, PT_TYPE);
    const std::int16_t flags = table.PT(s, PT_FLAGS);
    const std::int16_t count = table.PT(s, PT_COUNT);
    const int n = std::abs(count);
    const bool range = (flags & PF_RANGE) != 0;
    const bool noInput = (flags & PF_NO_INPUT) != 0;
    const bool noDefault = (flags & PF_NO_DEFAULT) != 0;
    const bool hasList = table.PT(s, PT_CHOICES) != 0;
    const AnswerVariable& variable = table.Variable(table.PT(s, PT_ANSWER));
    const bool hasVariable = !std::holds_alternative<std::monostate>(variable);

    // The current value V and the default text X.
    float v = 0.0f;
    std::string x;
    if (hasVariable && !noDefault) {
      if (type <= PROMPT_NUMBER) {
        v = ReadNumber(variable);
        if (type != PROMPT_NUMBER) v += static_cast<float>(type);
        if (!range && n != 0 && v > static_cast<float>(n)) v = 0.0f;
        if (range && !(v + kRangeSlack >= p.rangeMinimum && v - kRangeSlack <= p.rangeMaximum)) {
          v = 0.0f;
        }
      } else if (type == PROMPT_TEXT) {
        if (const auto* text = std::get_if<std::string*>(&variable)) {
          // The old driver took the length modulo 256, so a longer text
          // showed as a stray piece of itself; it is cut to what the line
          // input can hold instead.
          x = (*text)->substr(0, kLongestLine);
        }
      } else {
        v = 1.0f;  // a display or message with a value counts as having one
      }
    }
    const bool hasValue = std::fabs(v) > kSameValue;

    console_.SetFunctionKeyText(10, "|0\r");
    ShowPromptText(context, table.Text(s), output);
    for (std::int16_t* hint : {&p.hintSlot1, &p.hintSlot2, &p.hintSlot3, &p.hintSlot4}) {
      if (*hint > 0) {
        ShowPromptText(context, table.Text(*hint), output);
        *hint = static_cast<std::int16_t>(-*hint);
      }
    }

    int answerRow = screen.CursorRow();
    if (hasList && type != PROMPT_TEXT) {
      ShowChoiceList(context, table, s, v, p.selectionMask, answerRow, output);
    } else {
      colour(0);
    }
    p.answerChanged = 0;
    p.answerRow = static_cast<std::int16_t>(answerRow);
    const int margin = output.margin;
    MoveCursor(screen, answerRow, margin);

    bool restart = false;
    for (;;) {  // a rejected answer is asked again from here
      bool lineInput = false;
      if (type <= PROMPT_NUMBER) {
        lineInput = noInput || (type == PROMPT_NUMBER && !hasList) || (!range && n > 9) ||
                    (range && (p.rangeMaximum > 9.0f || p.rangeMinimum < 0.0f));
        x.clear();
        if (lineInput) {
          if (hasValue && !hasList && !noDefault) x = platform::NumberText(v);
        } else if (!hasList && !noDefault && hasValue) {
          const float digit = std::nearbyint(v);
          if (digit >= 0.0f && digit <= 9.0f) {
            x = std::string(1, static_cast<char>('0' + static_cast<int>(digit)));
            colour(3);
            PutText(screen, x);
          }
        }
      } else if (type == PROMPT_TEXT) {
        lineInput = true;
      } else if (type == PROMPT_DISPLAY) {
        break;
      }

      const int fieldColumn = lineInput ? margin + static_cast<int>(p.inputMarker.size()) : margin;
      std::string a;
      if (lineInput) {
        if (noInput) {
          PutText(screen, std::string(p.inputMarker.size(), ' '));
          PutText(screen, x);
          break;
        }
        colour(3);
        PutText(screen, p.inputMarker);
        PutText(screen, x);
        colour(0);
        MoveCursor(screen, answerRow, fieldColumn);
        a = ReadAnswerLine(p, x);
      } else {
        a = ReadOneKey(p);
      }
      p.answerText = a;

      const auto reject = [&] {
        MoveCursor(screen, answerRow, margin);
        PutText(screen, std::string(a.size() + 2, ' '));
        MoveCursor(screen, answerRow, margin);
      };

      p.answerChanged = a == p.keyText1 ? 0 : -1;
      if (a.find('|') != std::string::npos) {
        if (a == p.keyText1) {
          MoveCursor(screen, answerRow, fieldColumn);
          colour(3);
          PutText(screen, x + " ");
          break;
        }
        const std::int16_t* tied = a == p.keyText2                            ? &p.hintSlot2
                                   : a == p.keyText3                          ? &p.hintSlot3
                                   : (!p.keyText4.empty() && a == p.keyText4) ? &p.hintSlot4
                                                                              : nullptr;
        if (tied != nullptr) {
          if (*tied < 0) {
            p.answerChanged = 0;
            break;
          }
          reject();
          continue;
        }
        if (a == "|0") {
          platform::CallResidentUtility(console_);
          reject();
          continue;
        }
        if (a == "|S") {
          platform::RunCommandShell(console_);
          for (std::int16_t* hint : {&p.hintSlot1, &p.hintSlot2, &p.hintSlot3, &p.hintSlot4}) {
            *hint = static_cast<std::int16_t>(std::abs(*hint));
          }
          int titleLength = 0;
          ShowScreenHeader(screen, p.frameCharacters, p.headerTitle, titleLength, p.headerRow,
                           p.colours);
          restart = true;
          break;
        }
        a.erase(a.find('|'));
      }

      if (a.size() < x.size()) a += x.substr(a.size());

      if (hasValue && !noDefault) {
        const bool numeric = type <= PROMPT_NUMBER;
        if (a.empty() || a == "\r" ||
            (numeric && std::fabs(platform::BasicValue(a) - v) <= kSameValue)) {
          p.answerChanged = 0;
          break;
        }
      }

      if (type <= PROMPT_NUMBER) {
        for (char& c : a) {
          if (c == '$' || c == ',') c = ' ';
        }
        const float value = platform::BasicValue(a);
        bool bad = type != PROMPT_NUMBER && std::fabs(value) > 32767.0f;
        if (range) {
          bad = bad || value + kRangeSlack < p.rangeMinimum || value - kRangeSlack > p.rangeMaximum;
        } else if (n > 0) {
          const float lowest = count > 0 ? 1.0f : 0.0f;
          bad = bad || value < lowest || value > static_cast<float>(n);
        }
        if (bad) {
          reject();
          continue;
        }
        if (std::fabs(value - v) <= kSameValue) {
          p.answerChanged = 0;
          break;
        }
        if (hasVariable) StoreNumber(variable, type, value);
        break;
      }

      if (type == PROMPT_TEXT) {
        a = platform::TrimRight(std::move(a));
        if (n == 0) x = platform::TrimRight(std::move(x));
        if (n != 0 && static_cast<int>(a.size()) != n) {
          if (count > 0) {
            reject();
            continue;
          }
          a.resize(static_cast<std::size_t>(n), ' ');
        }
        if (TextUnchanged(a, x)) p.answerChanged = 0;
        p.answerText = a;
      }
      break;
    }
    if (restart) continue;

    p.hintSlot1 = p.hintSlot2 = p.hintSlot3 = 0;
    colour(0);
    return;
  }
}

}  // namespace zq::common
