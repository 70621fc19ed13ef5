#pragma once
// TextSelection: the element that paints a selection's rounded outline from
// its shared state. It takes no room in layout; the owner fills in the
// window positions of both ends and the visible row rectangles before it
// paints, and this element fills their outline as one path.
//
//   div.child(text::text_selection::text_selection(renderer.selection_state()));

#include <memory>
#include <utility>

#include "text/state_leaf.h"
#include "text/text_selection/text_selection_state.h"

namespace text::text_selection {

// Paints the outline of the state's selection into the window's next
// scene; nothing when it is empty or clipped away.
void paint_selection_path(const TextSelectionState& state, loom::window::Window& window);

class TextSelectionElement : public StateLeaf<TextSelectionState> {
 public:
  explicit TextSelectionElement(std::shared_ptr<TextSelectionState> state)
      : StateLeaf("text::text_selection::text_selection::TextSelection", std::move(state), &paint_selection_path) {}
};

inline loom::element::AnyElement text_selection(std::shared_ptr<TextSelectionState> state) {
  return loom::element::make_element(TextSelectionElement(std::move(state)));
}

}  // namespace text::text_selection
