/*
 * Supplies the caret's default colour and turns the shared caret state into the bar to paint, or
 * into no bar.
 */
#include "text/text_cursor/text_cursor_state.h"

#include "xlog/xlog.h"

namespace text::text_cursor {

color::Hsla default_cursor_color() {
  return color::Rgba {0x21 / 255.0f, 0x96 / 255.0f, 0xf3 / 255.0f, 1.0f}.to_hsla();
}

std::optional<CursorBar> cursor_bar(const TextCursorState& state) {
  XLOG_DEBUG("text::text_cursor::xelement", "is_visible={}, is_parent_disabled={}, is_parent_focused={}",
             state.is_visible, state.is_parent_disabled, state.is_parent_focused);
  if (!state.is_visible || state.is_parent_disabled || !state.is_parent_focused) return std::nullopt;
  float x = state.parent_position.x + state.position_height.position.x;
  // The bar moves left by its own width of 2, so a right-aligned caret at x 100 covers 98 to 100.
  if (state.text_align == loom::style::TextAlign::Right) x -= 2;
  return CursorBar {x, state.parent_position.y + state.position_height.position.y, 2, state.position_height.height};
}

}  // namespace text::text_cursor
