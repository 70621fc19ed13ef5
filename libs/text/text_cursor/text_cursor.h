#pragma once
// TextCursor: the element that paints an input's caret from its shared
// state. It takes no room in layout and draws the 2-pixel bar where the
// owner's state puts it, when the blink shows it.
//
//   div.child(text::text_cursor::text_cursor(renderer.cursor_state()));

#include <memory>
#include <optional>
#include <utility>

#include "loom/element/drawable.h"
#include "text/text_cursor/text_cursor_state.h"

namespace text::text_cursor {

class TextCursorElement {
 public:
  struct RequestLayoutState {};
  struct PrepaintState {};

  explicit TextCursorElement(std::shared_ptr<TextCursorState> state) : m_state(std::move(state)) {}

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&,
                         loom::element::Bounds<loom::element::Pixels>, RequestLayoutState&, loom::window::Window&,
                         loom::app::App&) {
    return {};
  }
  void paint(const std::optional<loom::element::GlobalElementId>&, loom::element::Bounds<loom::element::Pixels>,
             RequestLayoutState&, PrepaintState&, loom::window::Window& window, loom::app::App& app);

 private:
  std::shared_ptr<TextCursorState> m_state;
};

inline loom::element::AnyElement text_cursor(std::shared_ptr<TextCursorState> state) {
  return loom::element::make_element(TextCursorElement(std::move(state)));
}

}  // namespace text::text_cursor
