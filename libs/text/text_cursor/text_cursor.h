#pragma once
// TextCursor: the element that paints an input's caret from its shared
// state. It takes no room in layout and draws the 2-pixel bar where the
// owner's state puts it, when the blink shows it.
//
//   div.child(text::text_cursor::text_cursor(renderer.cursor_state()));

#include <memory>
#include <utility>

#include "text/state_leaf.h"
#include "text/text_cursor/text_cursor_state.h"

namespace text::text_cursor {

// Draws the bar into the window's next scene when it should be seen.
void paint_cursor(const TextCursorState& state, loom::window::Window& window);

class TextCursorElement : public StateLeaf<TextCursorState> {
 public:
  explicit TextCursorElement(std::shared_ptr<TextCursorState> state)
      : StateLeaf("text::text_cursor::text_cursor::TextCursor", std::move(state), &paint_cursor) {}
};

inline loom::element::AnyElement text_cursor(std::shared_ptr<TextCursorState> state) {
  return loom::element::make_element(TextCursorElement(std::move(state)));
}

}  // namespace text::text_cursor
