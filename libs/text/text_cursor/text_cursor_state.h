#pragma once
// TextCursorState: the caret of a text input, shared between the editing
// model (offset, preferred x, bias), the owning element (positions, focus,
// disabled) and the cursor element that paints it. The blink fields belong
// to text_cursor_like.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "loom/executor/executor.h"
#include "color/color.h"
#include "loom/style/text_style.h"
#include "loom/text/line_box_query.h"

namespace text::text_cursor {

struct CursorPoint {
  float x { 0 };
  float y { 0 };
  friend bool operator==(const CursorPoint&, const CursorPoint&) = default;
};

struct PositionHeight {
  CursorPoint position;  // relative to the owner's text origin
  float height { 0 };
  friend bool operator==(const PositionHeight&, const PositionHeight&) = default;
};

// #2196f3, opaque.
color::Hsla default_cursor_color();

struct TextCursorState {
  color::Hsla color { default_cursor_color() };
  std::optional<loom::executor::Task<void>> blink_task;
  std::uint64_t state_epoch { 0 };
  CursorPoint parent_position;  // the owner's text origin plus its scroll offset, window pixels
  std::size_t utf8_ix { 0 };
  PositionHeight position_height;
  float preferred_position_x { 0 };
  loom::style::TextAlign text_align { loom::style::TextAlign::Left };
  bool is_visible { false };
  bool is_solid { false };
  bool is_parent_focused { false };
  bool is_parent_disabled { false };
  bool preferred_position_locked { false };
  bool is_parent_scroll_offset_updated { false };
  loom::text::Bias bias { loom::text::Bias::Left };

  // Every placement but a vertical move: the next paint stores the new x
  // as preferred, and the owner scrolls it into view once.
  void place(std::size_t ix) {
    utf8_ix = ix;
    preferred_position_locked = false;
    is_parent_scroll_offset_updated = false;
  }
  // Back to the start after the owner replaced the whole text; neither
  // restarts the blink nor notifies.
  void reset() {
    utf8_ix = 0;
    preferred_position_x = 0;
    preferred_position_locked = false;
    is_parent_scroll_offset_updated = false;
    bias = loom::text::Bias::Left;
  }
};

struct CursorBar {
  float x { 0 }, y { 0 }, width { 0 }, height { 0 };
  friend bool operator==(const CursorBar&, const CursorBar&) = default;
};

// The 2-pixel bar in window pixels when the cursor should be seen: visible
// in its blink phase, the owner focused and enabled. Right-aligned text
// keeps the bar inside its right edge.
std::optional<CursorBar> cursor_bar(const TextCursorState& state);

}  // namespace text::text_cursor
