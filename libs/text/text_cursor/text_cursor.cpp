#include "text/text_cursor/text_cursor.h"

#include "loom/window/paint_request.h"
#include "xlog/xlog.h"

namespace text::text_cursor {

std::optional<loom::element::ElementId> TextCursorElement::id() const {
  return loom::element::ElementId::name(xstd::SharedString("text::text_cursor::text_cursor::TextCursor"));
}

std::pair<loom::element::LayoutId, TextCursorElement::RequestLayoutState> TextCursorElement::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  return {window.request_layout(loom::style::Style {}, {}, app), {}};
}

void TextCursorElement::paint(const std::optional<loom::element::GlobalElementId>&,
                              loom::element::Bounds<loom::element::Pixels>, RequestLayoutState&, PrepaintState&,
                              loom::window::Window& window, loom::app::App&) {
  auto bar = cursor_bar(*m_state);
  if (!bar) return;
  XLOG_DEBUG("text::text_cursor::xelement", "parent_position=({}, {}), position_height=({}, {}, {}), text_align={}",
             m_state->parent_position.x, m_state->parent_position.y, m_state->position_height.position.x,
             m_state->position_height.position.y, m_state->position_height.height,
             static_cast<int>(m_state->text_align));
  using loom::geometry::Pixels;
  loom::geometry::Bounds<Pixels> bounds {{Pixels(bar->x), Pixels(bar->y)}, {Pixels(bar->width), Pixels(bar->height)}};
  window.paint_quad(loom::window::fill(bounds, m_state->color));
}

}  // namespace text::text_cursor
