/*
 * Turns the bar that cursor_bar derives from the shared state into one filled quad in the window's
 * scene.
 */
#include "text/text_cursor/text_cursor.h"

#include "loom/window/paint_request.h"
#include "xlog/xlog.h"

namespace text::text_cursor {

void paint_cursor(const TextCursorState& state, loom::window::Window& window) {
  auto bar = cursor_bar(state);
  // No bar means hidden, unfocused or disabled, and then nothing is painted or logged.
  if (!bar) return;
  XLOG_DEBUG("text::text_cursor::xelement", "parent_position=({}, {}), position_height=({}, {}, {}), text_align={}",
             state.parent_position.x, state.parent_position.y, state.position_height.position.x,
             state.position_height.position.y, state.position_height.height, static_cast<int>(state.text_align));
  using loom::geometry::Pixels;
  // Origin and size, not two corners: 110,70 with 2x18.
  loom::geometry::Bounds<Pixels> bounds {{Pixels(bar->x), Pixels(bar->y)}, {Pixels(bar->width), Pixels(bar->height)}};
  window.paint_quad(loom::window::fill(bounds, state.color));
}

}  // namespace text::text_cursor
