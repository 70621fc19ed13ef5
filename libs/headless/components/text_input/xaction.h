#pragma once
// The handlers of the text input's keyboard actions and left and middle
// mouse buttons, shared by fields and areas: movement, selection, deletion,
// clipboard, primary selection and history. Each works on the input's renderer; movement and selection
// restart the blink and redraw, edits go through `replace_text_in_range`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "headless/components/text_input/xrenderer.h"

namespace headless::components::text_input::xaction {

enum class TextInputCommand : std::uint8_t {
  Home, End, StartLine, EndLine, StartWord, EndWord, Right, Left,
  SelectAll, SelectHome, SelectEnd, SelectStartLine, SelectEndLine, SelectStartWord, SelectEndWord, SelectLeft,
  SelectRight,
  Delete, Backspace, DeleteStartWord, DeleteEndWord, DeleteEndLine, DeleteStartLine,
  Copy, Cut, Undo, Redo,
};

// "text_input::Home" and so on.
std::string_view action_name(TextInputCommand command);
// The handler's log label ("home", "delete to word start", ...).
std::string_view label(TextInputCommand command);

void run(TextInputCommand command, TextInputRenderer& input, TextInputHost& host);

// After a key or command of the user's: a selection that changed from
// `before` and holds text becomes the primary selection, as in the desktop's
// own text inputs. A drag's is offered when the button is released.
void offer_changed_selection(const std::optional<OffsetRange>& before, TextInputRenderer& input,
                             TextInputHost& host);

struct MouseDown {
  Vec2 position;  // window pixels
  std::size_t click_count { 1 };
  bool shift { false };
};

// Places the cursor, extends with shift, or selects a word (two clicks) or
// a line (three); a single click starts a drag selection.
void on_mouse_down(const MouseDown& event, TextInputRenderer& input, TextInputHost& host);
// Ends a drag; a drag that selected text offers it as the primary selection.
void on_mouse_up(TextInputRenderer& input, TextInputHost& host);
// A middle click: the primary selection goes in at the pointer (a field's
// line breaks become blanks); nothing without one.
void on_middle_click(Vec2 position, TextInputRenderer& input, TextInputHost& host);
// A move with the left button held: extends the selection while a drag that
// began in the input is on and the input is focused.
void on_drag_move(Vec2 position, bool focused, TextInputRenderer& input, TextInputHost& host);

// The text of a clipboard item: its text entries joined, or else its file
// paths one after the other; none when that is empty.
std::optional<std::string> clipboard_text(const loom::platform::ClipboardItem& item);
// Every line break (CR LF, a lone CR, LF) becomes one blank.
std::string single_line(std::string_view text);

}  // namespace headless::components::text_input::xaction
