/*
 * Lets the user edit an answer in place on the screen and returns it as text without trailing
 * blanks. The two driver methods turn the prompt's parameters and the current cursor position into
 * a FieldEditorCall, and FieldEditor runs a fresh Editor on it. The Editor takes one key at a
 * time, applies it to its text and, in field mode, redraws; in one-key mode nothing is drawn and
 * the first ordinary character ends it. Function keys arrive as a typed bar and a further
 * character, and come back as a text such as "|1".
 */
#include "revload/screen_driver_with_editor.hpp"

#include <cstdlib>
#include <optional>
#include <utility>

#include "common/console/screen_output.hpp"
#include "platform/ascii_text.hpp"

namespace zq::revload {
namespace {

using platform::Key;
using platform::KeyCode;

// b_ is the text and p_ the cursor's place in it, counted from 1, so the character under the
// cursor is b_[p_ - 1]. While keys are handled, b_ is at most width_ long and p_ stays within 1 to
// width_; p_ may stand just behind the text. The call is held by reference and must outlive the
// editor.
class Editor {
 public:
  Editor(platform::Console& console, const FieldEditorCall& call)
      : console_(console), call_(call), b_(call.fieldText), width_(std::max(call.width, 1)) {
    if (static_cast<int>(b_.size()) > width_) b_.resize(static_cast<std::size_t>(width_));
  }

  std::string Run() {
    platform::Screen& screen = console_.screen();
    if (field()) {
      Show();
      screen.SetCursorVisible(true);
    }
    while (!done_) {
      const Key key = Next();
      Handle(key);
      if (field()) Show();
    }
    screen.SetCursorVisible(false);
    return platform::TrimRight(b_);
  }

 private:
  bool field() const { return call_.mode == EditorMode::kField; }

  // A key put back by FunctionKey comes first and is handed out once. It passed the break check
  // when it was first read. A break leaves the editor as an exception, so no answer is returned.
  Key Next() {
    if (pending_) return *std::exchange(pending_, std::nullopt);
    const Key key = console_.ReadTypedKey();
    if (key.code == KeyCode::kBreak || key.code == KeyCode::kCtrlC) throw ControlBreak();
    return key;
  }

  void Handle(const Key& key) {
    const int length = static_cast<int>(b_.size());
    switch (key.code) {
      case KeyCode::kLeft:
        if (p_ > 1) --p_;
        return;
      case KeyCode::kRight:
        // May step one place behind the text to append, but not past the field: with "AB" and
        // width 5, p_ stops at 3.
        if (p_ <= length && p_ < width_) ++p_;
        return;
      case KeyCode::kHome:
        p_ = 1;
        return;
      case KeyCode::kEnd:
        b_ = platform::TrimRight(b_);
        // The blank behind the text only where the field has room for it.
        if (static_cast<int>(b_.size()) < width_) b_ += ' ';
        // "AB  " in a field of 5 becomes "AB " with p_ at 3; in a field of 2 it becomes "AB" with
        // p_ at 2.
        p_ = std::max(1, std::min(static_cast<int>(b_.size()), width_));
        return;
      case KeyCode::kTab:
        // Jumps only where it lands on the text: at length 20, place 1 goes to 9, but place 13
        // stays.
        if (p_ + 8 <= length) p_ += 8;
        return;
      case KeyCode::kDelete:
        if (field() && p_ <= length) {
          b_.erase(static_cast<std::size_t>(p_ - 1), 1);
          // The blank keeps the length, so the next drawing overwrites the old last character.
          b_ += ' ';
        }
        return;
      case KeyCode::kBackspace:
        if (p_ >= 2 && p_ - 1 <= length) {
          // With "ABC" and p_ at 3, B goes: the text is "AC " and p_ is 2.
          b_.erase(static_cast<std::size_t>(p_ - 2), 1);
          b_ += ' ';
          --p_;
        }
        return;
      case KeyCode::kInsert:
        insert_ = !insert_;
        return;
      case KeyCode::kEnter:
      case KeyCode::kDown:
        done_ = true;
        return;
      case KeyCode::kUp:
        // The same text that FunctionKey leaves for a bar and 1, so callers see both keys alike.
        b_ = "|1";
        done_ = true;
        return;
      case KeyCode::kChar:
        break;
      default:
        return;  // keys the editor does not know
    }
    const char c = key.ch;
    if (c == '\x11') {
      ClearField();
      return;
    }
    if (c == '|') {
      FunctionKey();
      return;
    }
    Type(c);
    if (!field()) done_ = true;
  }

  // Inserting pushes the rest right and drops what passes the width: X at place 2 of "ABC" in a
  // field of 3 gives "AXB". Overtyping replaces one character or extends the text. At the last
  // place the cursor stays, so further characters replace the last one.
  void Type(char c) {
    const auto at = static_cast<std::size_t>(p_ - 1);
    if (insert_) {
      if (at > b_.size()) b_.resize(at, ' ');
      b_.insert(at, 1, c);
      if (static_cast<int>(b_.size()) > width_) b_.resize(static_cast<std::size_t>(width_));
    } else {
      if (at >= b_.size()) b_.resize(at + 1, ' ');
      b_[at] = c;
    }
    if (p_ < width_) ++p_;
  }

  // The text a function key types: a bar, its digit or letter, a carriage
  // return that ends the editor.
  void FunctionKey() {
    // Taken before Type, which moves p_ except at the last place.
    const int barPlace = p_;
    Type('|');
    const Key next = Next();
    const char d = next.code == KeyCode::kChar ? next.ch : 0;
    if (d == '1' || d == 'S' || (d == '2' && call_.hintSlot2) || (d == '3' && call_.hintSlot3)) {
      b_ = std::string("|") + d;
      p_ = 3;
      if (!field()) done_ = true;
      // The carriage return the key sends next ends the editor.
      if (console_.KeyWaiting()) {
        const Key cr = Next();
        if (cr.code != KeyCode::kEnter) pending_ = cr;
      }
      done_ = true;
      return;
    }
    if (d == '2' || d == '3') {
      // No hint for that key: the bar is blanked out and the key's carriage
      // return is dropped.
      b_[static_cast<std::size_t>(barPlace - 1)] = ' ';
      // Asked first, so that the editor does not wait for a carriage return that has not been
      // sent. Another key found there is kept for the next turn.
      if (console_.KeyWaiting()) {
        const Key cr = Next();
        if (cr.code != KeyCode::kEnter) pending_ = cr;
      }
      return;
    }
    if (!field()) {
      done_ = true;
      if (next.code != KeyCode::kEnter) pending_ = next;
      return;
    }
    pending_ = next;  // the bar stays as typed; the key is an ordinary one
  }

  // Works as a toggle: the first use saves the text and leaves one blank, and a second use on that
  // blank brings the text back.
  void ClearField() {
    if (b_ != " ") {
      saved_ = b_;
      if (field()) Blank(static_cast<int>(b_.size()));
      b_ = " ";
    } else {
      b_ = saved_;
    }
    p_ = 1;
  }

  void Blank(int count) {
    platform::Screen& screen = console_.screen();
    common::MoveCursor(screen, call_.row, call_.column);
    common::PutText(screen, std::string(static_cast<std::size_t>(count), ' '));
  }

  void Show() {
    platform::Screen& screen = console_.screen();
    // A shorter text would leave the end of the longer one on the screen.
    if (shown_ > static_cast<int>(b_.size())) Blank(shown_);
    common::MoveCursor(screen, call_.row, call_.column);
    common::PutText(screen, b_);
    shown_ = static_cast<int>(b_.size());
    // Places count from 1, hence the shifts around the division. On 80 columns, column 75 with p_
    // at 10 gives place 84, which is column 4 of the next row.
    const int place = call_.column + p_ - 1;
    const int row = call_.row + (place - 1) / platform::kScreenColumns;
    const int column = (place - 1) % platform::kScreenColumns + 1;
    common::MoveCursor(screen, row, column);
  }

  platform::Console& console_;
  const FieldEditorCall& call_;
  std::string b_;
  int width_;
  int p_ = 1;
  bool insert_ = false;
  bool done_ = false;
  int shown_ = 0;
  std::string saved_;
  std::optional<Key> pending_;
};

// The field starts where the cursor stands, so the prompt must be on the screen before this is
// called.
FieldEditorCall CallFor(const common::ScreenDriverParameters& p, platform::Screen& screen,
                        std::string text, EditorMode mode) {
  FieldEditorCall call;
  call.fieldText = std::move(text);
  call.row = screen.CursorRow();
  call.column = screen.CursorColumn();
  // The sign of the count is dropped, so -8 gives a width of 8; 0 gives 254.
  const int count = std::abs(static_cast<int>(p.promptTable.PT(p.promptSlot, common::PT_COUNT)));
  call.width = count == 0 ? 254 : count;
  call.hintSlot2 = p.hintSlot2 != 0;
  call.hintSlot3 = p.hintSlot3 != 0;
  call.mode = mode;
  return call;
}

}  // namespace

std::string FieldEditor(platform::Console& console, const FieldEditorCall& call) {
  return Editor(console, call).Run();
}

// The answer can be longer than one character, as with "|1", and is empty for Enter or a typed
// blank.
std::string ScreenDriverWithEditor::ReadOneKey(common::ScreenDriverParameters& p) {
  FieldEditorCall call = CallFor(p, console().screen(), "", EditorMode::kOneKey);
  return FieldEditor(console(), call);
}

// Enter on an untouched field returns the default, cut to the width and without trailing blanks.
// The line is ended only after the editor returns, since it draws relative to the starting row.
std::string ScreenDriverWithEditor::ReadAnswerLine(common::ScreenDriverParameters& p,
                                                   std::string_view defaultText) {
  FieldEditorCall call =
      CallFor(p, console().screen(), std::string(defaultText), EditorMode::kField);
  std::string answer = FieldEditor(console(), call);
  common::EndLine(console().screen());
  return answer;
}

}  // namespace zq::revload
