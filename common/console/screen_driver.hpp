// The screen driver: all screen dialogue of the interactive programs goes
// through one call that asks one slot of the prompt table. It shows the
// prompt and up to four hint texts, the current value as a default and the
// choice list, reads one key or one line, recognises the function-key
// answers, checks the answer against the list or the range, stores numeric
// answers and tells whether the value changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/console/prompt_table.hpp"
#include "common/console/prompt_text.hpp"
#include "common/console/screen_style.hpp"
#include "platform/screen.hpp"

namespace zq::common {

// The driver's parameters, kept by the program for the whole run; the
// driver reads and changes them as its call describes.
struct ScreenDriverParameters {
  EscapeClassTable escapeClasses = EscapeClassTable::Standard();
  // Slot numbers of hint texts under the prompt; a positive number is shown
  // and negated, 0 = none. On return 1 to 3 are 0 and 4 is kept.
  std::int16_t hintSlot1 = 0;
  std::int16_t hintSlot2 = 0;
  std::int16_t hintSlot3 = 0;
  std::int16_t hintSlot4 = 0;
  // The answers the function keys produce.
  std::string keyText1 = "|1";
  std::string keyText2 = "|2";
  std::string keyText3 = "|3";
  std::string keyText4;
  FrameCharacters frameCharacters = ScreenStyle::Standard().frameCharacters;
  PromptTable promptTable{0};
  float rangeMaximum = 0.0f;
  float rangeMinimum = 0.0f;
  std::string headerTitle;
  // The answer as typed; for texts the final text.
  std::string answerText;
  PromptDictionary dictionary = PromptDictionary::Standard();
  std::int16_t promptSlot = 0;
  // -1 a new value was entered, 0 unchanged or left by a function key.
  std::int16_t answerChanged = 0;
  std::string inputMarker = "? ";
  // Bit i - 1 set: item i is selected (multi-select lists).
  std::int16_t selectionMask = 0;
  std::int16_t answerRow = 0;
  // Where the screen header leaves the cursor when the driver redraws it.
  std::int16_t headerRow = 5;
  ColourAttributes colours = ScreenStyle::Standard().colourAttributes;
};

class ScreenDriver {
 public:
  explicit ScreenDriver(platform::Console& console) : console_(console) {}
  virtual ~ScreenDriver() = default;
  ScreenDriver(const ScreenDriver&) = delete;
  ScreenDriver& operator=(const ScreenDriver&) = delete;

  // Asks slot p.promptSlot in four steps: the slot's current value, the
  // prompt shown, an answer read, the answer checked (asked again when it
  // is refused, from the start after the command shell). The function keys F1 to F3 are expected to
  // type keyText1 to keyText3 with a carriage return (the program sets them at start-up); the
  // driver sets F10 to "|0" and a carriage return.
  void Ask(ScreenDriverParameters& p);

 protected:
  platform::Console& console() { return console_; }

  // One key without echo. "|" (the start of a function key's text) is
  // answered with the next key appended, and the key's carriage return is
  // discarded.
  virtual std::string ReadOneKey(ScreenDriverParameters& p);
  // One line at the cursor, the shown default under it: echo, backspace,
  // Return ends it; a function key ends it with its text.
  virtual std::string ReadAnswerLine(ScreenDriverParameters& p, std::string_view defaultText);
  // Whether a final text answer leaves the value unchanged: when it equals
  // the default text.
  virtual bool TextUnchanged(std::string_view answer, std::string_view defaultText) const {
    return answer == defaultText;
  }

 private:
  // The steps of Ask, in the order it runs them (screen_driver.cpp).
  struct Slot;
  struct CurrentValue;
  struct AnswerField;
  struct Answer;
  enum class Outcome { kDone, kAskAgain, kRestart };

  Slot SlotOf(ScreenDriverParameters& p) const;
  CurrentValue CurrentValueOf(const Slot& slot, const ScreenDriverParameters& p) const;
  AnswerField Show(const Slot& slot, ScreenDriverParameters& p, float value);
  Answer Read(const Slot& slot, ScreenDriverParameters& p, CurrentValue& current,
              const AnswerField& field);
  Outcome Check(const Slot& slot, ScreenDriverParameters& p, CurrentValue& current,
                const AnswerField& field, Answer& answer);
  void SetColour(const ScreenDriverParameters& p, int index);

  platform::Console& console_;
};

}  // namespace zq::common
