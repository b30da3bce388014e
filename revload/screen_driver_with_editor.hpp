// The loader's own build of the screen driver: the same dialogue as the
// library's ScreenDriver, but keys and lines are read through FieldEditor,
// which edits the field in place with the cursor keys, handles the
// function-key texts itself and ends the program on the three-key break.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/console/screen_driver.hpp"
#include "platform/screen.hpp"

namespace zq::revload {

// Raised by the three-key break: the program ends at once, saving nothing.
class ControlBreak : public std::runtime_error {
 public:
  ControlBreak() : std::runtime_error("Control Break") {}
};

enum class EditorMode {
  kOneKey = 0,  // the first character ends it
  kField = 1,   // a field shown at the answer row, edited in place
};

struct FieldEditorCall {
  std::string fieldText;   // B at the start
  int row = 0;             // of the field (mode 1)
  int column = 0;          // of the field's first character (mode 1)
  int width = 254;         // W: |PT(s, 2)|, 254 when that is 0
  bool hintSlot2 = false;  // F2 answers only with a hint slot 2
  bool hintSlot3 = false;
  EditorMode mode = EditorMode::kField;
};

// Edits as the call says and returns B without trailing blanks.
std::string FieldEditor(platform::Console& console, const FieldEditorCall& call);

class ScreenDriverWithEditor : public common::ScreenDriver {
 public:
  using ScreenDriver::ScreenDriver;

 protected:
  std::string ReadOneKey(common::ScreenDriverParameters& p) override;
  std::string ReadAnswerLine(common::ScreenDriverParameters& p,
                             std::string_view defaultText) override;
  // The default is forgotten once the answer was completed from it.
  bool TextUnchanged(std::string_view answer, std::string_view) const override {
    return answer.empty();
  }
};

}  // namespace zq::revload
