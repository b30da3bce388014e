/*
 * Carries one question of a prompt table from display to accepted answer. Ask collects the slot's
 * columns and current value, Show draws the texts and fixes where the answer goes, and Read and
 * Check then alternate until an answer is accepted. The current value travels by reference through
 * both: Read builds the default text of a number in it, and Check completes a short answer from
 * that text. Hint slot numbers double as state, since Show negates those it has drawn and Check
 * admits a function key by that sign. Ctrl+C leaves the call as an exception.
 */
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
// With a minimum of 0.5, a value of 0.49999 still passes, because 0.49999 + 0.00002 is above 0.5.
constexpr float kRangeSlack = 0.00002f;
// The longest line the console's line input takes.
constexpr std::size_t kLongestLine = 255;

// A variable that holds neither number type reads as 0, which for a plain number means that there
// is no default.
float ReadNumber(const AnswerVariable& variable) {
  if (const auto* i = std::get_if<std::int16_t*>(&variable)) return static_cast<float>(**i);
  if (const auto* f = std::get_if<float*>(&variable)) return **f;
  return 0.0f;
}

// Types 0 and 1 store the 16-bit choice (value - type) rounded half to even,
// type 2 the single; a number that does not fit a 16-bit variable is error 6
// (Overflow), as the runtime raised it.
void StoreNumber(const AnswerVariable& variable, std::int16_t type, float value) {
  if (type == PROMPT_NUMBER) {
    if (const auto* f = std::get_if<float*>(&variable)) {
      **f = value;
    } else if (const auto* i = std::get_if<std::int16_t*>(&variable)) {
      **i = platform::RoundToInt16(value);
    }
    return;
  }
  // With type 1 the answer 4 is stored as 3; with type 0 the answer 12.5 is stored as 12.
  // CurrentValueOf adds the type back when the slot is asked again.
  const float choice = std::nearbyint(value - static_cast<float>(type));
  if (const auto* i = std::get_if<std::int16_t*>(&variable)) {
    **i = platform::RoundToInt16(choice);
  } else if (const auto* f = std::get_if<float*>(&variable)) {
    **f = choice;
  }
}

// The exception passes straight through Ask, so hints already shown stay negated in the
// parameters.
Key ReadKeyOrBreak(platform::Console& console) {
  const Key key = console.ReadTypedKey();
  if (key.code == KeyCode::kCtrlC) throw platform::UserBreak();
  return key;
}

}  // namespace

std::string ScreenDriver::ReadOneKey(ScreenDriverParameters&) {
  std::string answer = platform::DosKeyString(ReadKeyOrBreak(console_));
  // F2 arrives as the three keys of "|2" and a carriage return, and is returned as "|2". The
  // return is read just when a key is waiting, so a bar and a character typed by hand do not block
  // here.
  if (answer == "|") {
    answer += platform::DosKeyString(ReadKeyOrBreak(console_));
    // The carriage return that the function key sends after its text.
    if (console_.KeyWaiting()) ReadKeyOrBreak(console_);
  }
  return answer;
}

// Returns just the characters typed. The part of the default that was not overtyped is still on
// the screen and is added by Check.
std::string ScreenDriver::ReadAnswerLine(ScreenDriverParameters&, std::string_view) {
  platform::Screen& screen = console_.screen();
  std::string line;
  for (;;) {
    const Key key = ReadKeyOrBreak(console_);
    if (key.code == KeyCode::kEnter) break;
    if (key.code == KeyCode::kBackspace) {
      // With nothing typed, backspace must not move the cursor back into the marker or the prompt.
      if (line.empty()) continue;
      line.pop_back();
      int row = screen.CursorRow();
      int column = screen.CursorColumn() - 1;
      // An answer may have wrapped: from row 6, column 1, the cell to erase is the last column of
      // row 5.
      if (column < 1) {
        row = std::max(row - 1, 1);
        column = platform::kScreenColumns;
      }
      screen.Put(row, column, ' ', screen.Attribute());
      screen.Locate(row, column);
      continue;
    }
    // Keys without a character and characters beyond the limit are dropped without echo, so the
    // screen and the line stay in step.
    if (key.code == KeyCode::kChar && line.size() < kLongestLine) {
      line += key.ch;
      PutText(screen, std::string_view(&key.ch, 1));
    }
  }
  EndLine(screen);
  return line;
}

// The columns of the slot being asked and what follows from them.
struct ScreenDriver::Slot {
  int number = 0;
  std::int16_t type = 0;
  std::int16_t flags = 0;
  // The sign matters as well as the size. For a list, 5 admits 1 to 5 and -5 also admits 0; for a
  // text, 3 demands three characters and -3 cuts or pads to three.
  std::int16_t count = 0;
  int n = 0;  // |count|
  bool range = false;
  bool noInput = false;
  bool noDefault = false;
  bool hasList = false;
  const AnswerVariable* variable = nullptr;
  bool hasVariable = false;
};

// The value the slot holds when it is asked: V (a number, or 1 for a
// display or message with a variable) and the default text X of a text.
struct ScreenDriver::CurrentValue {
  float v = 0.0f;
  std::string x;
  bool hasValue = false;
};

// Where the answer is typed.
struct ScreenDriver::AnswerField {
  int row = 0;
  int margin = 0;
};

// One answer as read; `none` when the slot reads nothing (a display, or a
// number shown without input).
struct ScreenDriver::Answer {
  std::string text;
  bool lineInput = false;
  // The first column of the typed text, behind the marker if there is one; AnswerField's margin is
  // where the marker itself starts.
  int fieldColumn = 0;
  bool none = false;
};

void ScreenDriver::SetColour(const ScreenDriverParameters& p, int index) {
  SetForeground(console_.screen(), Colour(p.colours, index));
}

ScreenDriver::Slot ScreenDriver::SlotOf(ScreenDriverParameters& p) const {
  PromptTable& table = p.promptTable;
  Slot slot;
  slot.number = p.promptSlot;
  const int s = slot.number;
  slot.type = table.PT(s, PT_TYPE);
  slot.flags = table.PT(s, PT_FLAGS);
  slot.count = table.PT(s, PT_COUNT);
  slot.n = std::abs(slot.count);
  slot.range = (slot.flags & PF_RANGE) != 0;
  slot.noInput = (slot.flags & PF_NO_INPUT) != 0;
  slot.noDefault = (slot.flags & PF_NO_DEFAULT) != 0;
  slot.hasList = table.PT(s, PT_CHOICES) != 0;
  slot.variable = &table.Variable(table.PT(s, PT_ANSWER));
  slot.hasVariable = !std::holds_alternative<std::monostate>(*slot.variable);
  return slot;
}

ScreenDriver::CurrentValue ScreenDriver::CurrentValueOf(const Slot& slot,
                                                        const ScreenDriverParameters& p) const {
  CurrentValue current;
  float& v = current.v;
  if (slot.hasVariable && !slot.noDefault) {
    if (slot.type <= PROMPT_NUMBER) {
      v = ReadNumber(*slot.variable);
      // Undoes the subtraction of StoreNumber, so that v is the item number as displayed: a stored
      // 3 of type 1 becomes 4.
      if (slot.type != PROMPT_NUMBER) v += static_cast<float>(slot.type);
      // A stored value beyond the list gives no default: with five items, 7 becomes 0.
      if (!slot.range && slot.n != 0 && v > static_cast<float>(slot.n)) v = 0.0f;
      // The test is written as a negation so that a NaN, which fails both comparisons, also drops
      // to 0.
      if (slot.range && !(v + kRangeSlack >= p.rangeMinimum && v - kRangeSlack <= p.rangeMaximum)) {
        v = 0.0f;
      }
    } else if (slot.type == PROMPT_TEXT) {
      if (const auto* text = std::get_if<std::string*>(slot.variable)) {
        // The old driver took the length modulo 256, so a longer text
        // showed as a stray piece of itself; it is cut to what the line
        // input can hold instead.
        current.x = (*text)->substr(0, kLongestLine);
      }
    } else {
      v = 1.0f;  // a display or message with a value counts as having one
    }
  }
  // Looks at v alone, so it stays false for a text; the default of a text takes effect through the
  // completion in Check.
  current.hasValue = std::fabs(v) > kSameValue;
  return current;
}

ScreenDriver::AnswerField ScreenDriver::Show(const Slot& slot, ScreenDriverParameters& p,
                                             float value) {
  platform::Screen& screen = console_.screen();
  const PromptContext context{screen, p.escapeClasses, p.dictionary, p.colours};
  // One output state serves the prompt, the hints and the list, so each starts from the margin and
  // stay mark the one before it left.
  PromptOutput output{screen.CursorColumn(), false};
  console_.SetFunctionKeyText(10, "|0\r");
  ShowPromptText(context, p.promptTable.Text(slot.number), output);
  for (std::int16_t* hint : {&p.hintSlot1, &p.hintSlot2, &p.hintSlot3, &p.hintSlot4}) {
    // The negative sign keeps a hint from being drawn twice and tells Check that its key is now a
    // valid answer.
    if (*hint > 0) {
      ShowPromptText(context, p.promptTable.Text(*hint), output);
      *hint = static_cast<std::int16_t>(-*hint);
    }
  }
  AnswerField field{screen.CursorRow(), 0};
  // The list can move the answer row, so answerRow and the margin are taken after it has been
  // drawn.
  if (slot.hasList && slot.type != PROMPT_TEXT) {
    ShowChoiceList(context, p.promptTable, slot.number, value, p.selectionMask, field.row, output);
  } else {
    SetColour(p, 0);
  }
  // This is the result for a slot that reads nothing, because Ask then skips Check.
  p.answerChanged = 0;
  p.answerRow = static_cast<std::int16_t>(field.row);
  field.margin = output.margin;
  MoveCursor(screen, field.row, field.margin);
  return field;
}

ScreenDriver::Answer ScreenDriver::Read(const Slot& slot, ScreenDriverParameters& p,
                                        CurrentValue& current, const AnswerField& field) {
  platform::Screen& screen = console_.screen();
  std::string& x = current.x;
  Answer answer;
  bool& lineInput = answer.lineInput;
  if (slot.type <= PROMPT_NUMBER) {
    // One key is enough while an answer fits one digit: nine items take a key, ten take a line. A
    // number without a list takes a line whatever its range.
    lineInput = slot.noInput || (slot.type == PROMPT_NUMBER && !slot.hasList) ||
                (!slot.range && slot.n > 9) ||
                (slot.range && (p.rangeMaximum > 9.0f || p.rangeMinimum < 0.0f));
    x.clear();
    if (lineInput) {
      // With a list no default text is offered, as the list marks the current choice. Otherwise,
      // with 12 current, a typed 5 would be completed to 52.
      if (current.hasValue && !slot.hasList && !slot.noDefault) x = platform::NumberText(current.v);
    } else if (!slot.hasList && !slot.noDefault && current.hasValue) {
      const float digit = std::nearbyint(current.v);
      if (digit >= 0.0f && digit <= 9.0f) {
        x = std::string(1, static_cast<char>('0' + static_cast<int>(digit)));
        SetColour(p, 3);
        PutText(screen, x);
      }
    }
  } else if (slot.type == PROMPT_TEXT) {
    lineInput = true;
  } else if (slot.type == PROMPT_DISPLAY) {
    answer.none = true;
    return answer;
  }

  answer.fieldColumn =
      lineInput ? field.margin + static_cast<int>(p.inputMarker.size()) : field.margin;
  if (lineInput) {
    // Blanks as wide as the marker keep the value in the column where it would stand if it could
    // be edited.
    if (slot.noInput) {
      PutText(screen, std::string(p.inputMarker.size(), ' '));
      PutText(screen, x);
      answer.none = true;
      return answer;
    }
    SetColour(p, 3);
    PutText(screen, p.inputMarker);
    PutText(screen, x);
    SetColour(p, 0);
    // Back to the first character of the default, so that typing goes over it.
    MoveCursor(screen, field.row, answer.fieldColumn);
    answer.text = ReadAnswerLine(p, x);
  } else {
    answer.text = ReadOneKey(p);
  }
  // Copied before Check edits the answer, so a number keeps its typed form, such as "$1,250".
  p.answerText = answer.text;
  return answer;
}

// The order of the tests matters: function keys come before the completion with the default, which
// would lengthen their text, and the default is tried before the limits.
ScreenDriver::Outcome ScreenDriver::Check(const Slot& slot, ScreenDriverParameters& p,
                                          CurrentValue& current, const AnswerField& field,
                                          Answer& answer) {
  platform::Screen& screen = console_.screen();
  std::string& x = current.x;
  std::string& a = answer.text;
  // Blanks the field from the marker on. The length is that of the answer as completed so far: a 3
  // typed over 1.25 has become "3.25" and clears six cells.
  const auto reject = [&] {
    MoveCursor(screen, field.row, field.margin);
    PutText(screen, std::string(a.size() + 2, ' '));
    MoveCursor(screen, field.row, field.margin);
    return Outcome::kAskAgain;
  };

  // The function-key answers.
  p.answerChanged = a == p.keyText1 ? 0 : -1;
  if (a.find('|') != std::string::npos) {
    // The echoed key text has overwritten the start of the default, so it is drawn again. The
    // extra blank covers the second character of "|1" when the default is as short as "5".
    if (a == p.keyText1) {
      MoveCursor(screen, field.row, answer.fieldColumn);
      SetColour(p, 3);
      PutText(screen, x + " ");
      return Outcome::kDone;
    }
    const std::int16_t* tied = a == p.keyText2                            ? &p.hintSlot2
                               : a == p.keyText3                          ? &p.hintSlot3
                               : (!p.keyText4.empty() && a == p.keyText4) ? &p.hintSlot4
                                                                          : nullptr;
    if (tied != nullptr) {
      // Negative means that Show has drawn the hint; at 0 the key was not offered and is refused.
      if (*tied < 0) {
        p.answerChanged = 0;
        return Outcome::kDone;
      }
      return reject();
    }
    if (a == "|0") {
      platform::CallResidentUtility(console_);
      return reject();
    }
    if (a == "|S") {
      platform::RunCommandShell(console_);
      // Makes the shown hints positive again, so that the restarted call draws them under the new
      // header.
      for (std::int16_t* hint : {&p.hintSlot1, &p.hintSlot2, &p.hintSlot3, &p.hintSlot4}) {
        *hint = static_cast<std::int16_t>(std::abs(*hint));
      }
      int titleLength = 0;
      ShowScreenHeader(screen, p.frameCharacters, p.headerTitle, titleLength, p.headerRow,
                       p.colours);
      return Outcome::kRestart;
    }
    // Any other bar ends the answer: "q|w" leaves "q", and a bar in front leaves nothing, which
    // then counts like Return.
    a.erase(a.find('|'));
  }

  // Completes the answer to what the screen shows: "1.5" over "1.25" gives "1.55", while "1.5"
  // with a blank covers all four characters and stays 1.5.
  if (a.size() < x.size()) a += x.substr(a.size());

  // The default taken.
  if (current.hasValue && !slot.noDefault) {
    const bool numeric = slot.type <= PROMPT_NUMBER;
    if (a.empty() || a == "\r" ||
        (numeric && std::fabs(platform::BasicValue(a) - current.v) <= kSameValue)) {
      p.answerChanged = 0;
      return Outcome::kDone;
    }
  }

  if (slot.type <= PROMPT_NUMBER) {
    for (char& c : a) {
      if (c == '$' || c == ',') c = ' ';
    }
    const float value = platform::BasicValue(a);
    // Asks again for a choice such as 40000 even if the range admits it, before the 16-bit store
    // could raise the overflow error.
    bool bad = slot.type != PROMPT_NUMBER && std::fabs(value) > 32767.0f;
    // A range takes precedence: the item count is not checked when the slot has one.
    if (slot.range) {
      bad = bad || value + kRangeSlack < p.rangeMinimum || value - kRangeSlack > p.rangeMaximum;
    } else if (slot.n > 0) {
      const float lowest = slot.count > 0 ? 1.0f : 0.0f;
      bad = bad || value < lowest || value > static_cast<float>(slot.n);
    }
    if (bad) return reject();
    if (std::fabs(value - current.v) <= kSameValue) {
      p.answerChanged = 0;
      return Outcome::kDone;
    }
    if (slot.hasVariable) StoreNumber(*slot.variable, slot.type, value);
    return Outcome::kDone;
  }

  if (slot.type == PROMPT_TEXT) {
    a = platform::TrimRight(std::move(a));
    // With a fixed length the default keeps its blanks, because the answer is padded below: "a"
    // padded to three must equal a default of "a" and two blanks.
    if (slot.n == 0) x = platform::TrimRight(std::move(x));
    if (slot.n != 0 && static_cast<int>(a.size()) != slot.n) {
      if (slot.count > 0) return reject();
      a.resize(static_cast<std::size_t>(slot.n), ' ');
    }
    // The result goes to answerText alone; storing it in the variable is left to the caller.
    if (TextUnchanged(a, x)) p.answerChanged = 0;
    p.answerText = a;
  }
  return Outcome::kDone;
}

void ScreenDriver::Ask(ScreenDriverParameters& p) {
  p.answerText.clear();
  for (;;) {  // a command shell restarts the whole call
    SetColour(p, 0);
    // Taken again after a restart, along with the current value, because the whole display is
    // rebuilt.
    const Slot slot = SlotOf(p);
    CurrentValue current = CurrentValueOf(slot, p);
    const AnswerField field = Show(slot, p, current.v);
    Outcome outcome = Outcome::kAskAgain;
    while (outcome == Outcome::kAskAgain) {  // a rejected answer is asked again
      Answer answer = Read(slot, p, current, field);
      outcome = answer.none ? Outcome::kDone : Check(slot, p, current, field, answer);
    }
    if (outcome == Outcome::kRestart) continue;
    // Hint slot 4 is left negated, so later calls accept its key without drawing the hint, until
    // the program changes the number.
    p.hintSlot1 = p.hintSlot2 = p.hintSlot3 = 0;
    SetColour(p, 0);
    return;
  }
}

}  // namespace zq::common
