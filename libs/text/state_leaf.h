#pragma once
// StateLeaf<S>: an element that takes no room in layout (a leaf with the
// default style) and paints from a state its owner shares with it and fills
// in before it paints. The cursor and the selection are two of them.
//
//   StateLeaf<TextCursorState>("text::text_cursor::text_cursor::TextCursor", state, &paint_cursor)

#include <memory>
#include <optional>
#include <utility>

#include "loom/element/drawable.h"

namespace text {

template <class S>
class StateLeaf {
 public:
  using Paint = void (*)(const S&, loom::window::Window&);
  struct RequestLayoutState {};
  struct PrepaintState {};

  // `name` is a static text.
  StateLeaf(const char* name, std::shared_ptr<S> state, Paint paint)
      : m_name(name), m_state(std::move(state)), m_paint(paint) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name(xstd::SharedString::from_static(m_name));
  }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
    return {window.request_layout(loom::style::Style {}, {}, app), {}};
  }
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&,
                         loom::element::Bounds<loom::element::Pixels>, RequestLayoutState&, loom::window::Window&,
                         loom::app::App&) {
    return {};
  }
  void paint(const std::optional<loom::element::GlobalElementId>&, loom::element::Bounds<loom::element::Pixels>,
             RequestLayoutState&, PrepaintState&, loom::window::Window& window, loom::app::App&) {
    m_paint(*m_state, window);
  }

 private:
  const char* m_name;
  std::shared_ptr<S> m_state;
  Paint m_paint;
};

}  // namespace text
