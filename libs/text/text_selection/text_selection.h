#pragma once
// TextSelection: the element that paints a selection's rounded outline from
// its shared state. It takes no room in layout; the owner fills in the
// window positions of both ends and the visible row rectangles before it
// paints, and this element fills their outline as one path.
//
//   div.child(text::text_selection::text_selection(renderer.selection_state()));

#include <memory>
#include <optional>
#include <utility>

#include "loom/element/drawable.h"
#include "text/text_selection/text_selection_state.h"

namespace text::text_selection {

class TextSelectionElement {
 public:
  struct RequestLayoutState {};
  struct PrepaintState {};

  explicit TextSelectionElement(std::shared_ptr<TextSelectionState> state) : m_state(std::move(state)) {}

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
  std::shared_ptr<TextSelectionState> m_state;
};

// Paints the outline of the state's selection into the window's next
// scene; nothing when it is empty or clipped away.
void paint_selection_path(const TextSelectionState& state, loom::window::Window& window);

inline loom::element::AnyElement text_selection(std::shared_ptr<TextSelectionState> state) {
  return loom::element::make_element(TextSelectionElement(std::move(state)));
}

}  // namespace text::text_selection
