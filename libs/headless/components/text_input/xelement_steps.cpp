/*
 * Carries a text input through one frame, with the state kept in the renderer and in its shared
 * cursor and selection objects. prepaint comes first: it lays the text out, places the caret and
 * settles scroll_offset and visible_range. paint_selection reads both to turn the selected bytes
 * into window rectangles, and finish_paint stores the painted bounds and marks the layout stale.
 * In another order the later steps would work with the previous frame's scroll and rows.
 */
#include "headless/components/text_input/xelement_steps.h"

#include <algorithm>

#include "headless/components/text_input/log_targets.h"
#include "xlog/xlog.h"

namespace headless::components::text_input::xelement {

float cursor_reserve(const TextInputRenderer& input) {
  return input.config().text_align == loom::style::TextAlign::Right ? 0.0f : 2.0f;
}

void prepaint(const ElementBounds& bounds, const Padding& padding, TextInputRenderer& input, TextInputHost& host) {
  // A single-line input gets no wrap width and scrolls sideways instead. A changed width has to
  // invalidate first, because layout_text returns at once while the layout counts as valid.
  std::optional<float> wrap = input.config().multi_line ? std::optional<float>(bounds.width) : std::nullopt;
  if (wrap != input.wrap_width) input.invalidate_layout();
  input.wrap_width = wrap;
  input.layout_text(host);
  XLOG_DEBUG(kElementTarget, "row_count={}, line_height={}, size.height={}, scroll_size.height={}", input.visible_rows(),
             input.line_height(), input.viewport_size.y, input.scroll_size.y);
  float reserve = cursor_reserve(input);
  // Shrinks the probe's size in place, so a second run on the same probe would take the padding
  // off twice.
  input.viewport_size.x -= padding.horizontal + reserve;
  input.viewport_size.y -= padding.vertical;
  input.scroll_size = {bounds.width - reserve + padding.horizontal,
                       input.line_height() * static_cast<float>(input.visual_row_count()) + padding.vertical};

  auto& cursor = *input.cursor_state();
  float alignment = input.wrap_width.value_or(bounds.width);
  // Without a caret the previous position stays. A locked preferred x is left alone, so it
  // outlasts this step.
  if (auto caret = loom::text::position_in_boxes(input.line_boxes(), cursor.utf8_ix, alignment,
                                                 input.config().text_align, cursor.bias)) {
    cursor.position_height = {{caret->point.x, caret->point.y}, caret->height};
    if (!cursor.preferred_position_locked) cursor.preferred_position_x = caret->point.x;
  }
  cursor.text_align = input.config().text_align;

  XLOG_DEBUG(kTextTarget, "is_parent_scroll_offset_updated={}", cursor.is_parent_scroll_offset_updated);
  if (!cursor.is_parent_scroll_offset_updated) {
    Vec2 offset = input.scroll_offset;
    float cx = cursor.position_height.position.x;
    float cy = cursor.position_height.position.y;
    float ch = cursor.position_height.height;
    float w = input.viewport_size.x;
    float h = input.viewport_size.y;
    Vec2 old = offset;
    // Shifts just far enough to show the caret: with w 100, offset 0 and cx 130 the x offset
    // becomes -30. The start edge is checked last, so a caret taller than the view shows its top:
    // h 10, cy 40 and ch 20 give -50, then -40.
    if (w < offset.x + cx) offset.x = w - cx;
    if (offset.x + cx < 0) offset.x = -cx;
    if (h < offset.y + cy + ch) offset.y = h - cy - ch;
    if (offset.y + cy < 0) offset.y = -cy;
    XLOG_DEBUG(kTextTarget,
               "scroll_offset.y={}, text_cursor_position.y={}, text_cursor_height={}, size.height={}, "
               "new_scroll_offset.y={}, scroll_offset=({}, {}), new_scroll_offset=({}, {})",
               old.y, cy, ch, h, offset.y, old.x, old.y, offset.x, offset.y);
    cursor.is_parent_scroll_offset_updated = true;
    input.scroll_offset = offset;
  }

  float top = -input.scroll_offset.y;
  float bottom = input.viewport_size.y - input.scroll_offset.y;
  std::optional<std::size_t> first, end;
  std::size_t row = 0;
  float above = 0;
  // Rows are counted across all boxes, since one box holds several when it wraps. With rows of 20,
  // a view of 50 and offset -40, top is 40 and bottom 90, giving 1..5; row 1 merely touches the
  // top edge but counts.
  for (const auto& box : input.line_boxes()) {
    for (const auto& segment : box.state->segments) {
      float below = above + segment.height;
      if (!first && below >= top) first = row;
      if (!end && above >= bottom) end = row;
      above = below;
      ++row;
    }
  }
  // Without a row below the view the range runs to the last row.
  OffsetRange range {first.value_or(0), end.value_or(input.visual_row_count())};
  XLOG_DEBUG(kElementTarget, "visible_range={}..{}", range.start, range.end);
  input.visible_range = range;
}

void paint_selection(const ElementBounds& bounds, TextInputRenderer& input) {
  auto& selection = *input.selection_state();
  selection.text_align = input.config().text_align;
  selection.color = input.config().selection_color.value_or(text::text_selection::default_selection_color());
  selection.selection_rows.clear();
  if (!selection.range) return;
  float origin_x = bounds.x + input.scroll_offset.x;
  float origin_y = bounds.y + input.scroll_offset.y;
  auto place = [&](text::text_selection::TextPosition& position, loom::text::Bias bias) {
    auto caret = loom::text::position_in_boxes(input.line_boxes(), position.utf8_ix, bounds.width,
                                               input.config().text_align, bias);
    if (!caret) return;
    position.x = origin_x + caret->point.x;
    position.y = origin_y + caret->point.y;
    position.height = caret->height;
  };
  // Where an offset has two caret places, as at a soft wrap, the opposite biases make both ends
  // lean into the selection.
  place(selection.range->start, loom::text::Bias::Right);
  place(selection.range->end, loom::text::Bias::Left);
  const auto& start = selection.range->start;
  const auto& end = selection.range->end;
  float min_x = std::min(start.x, end.x);
  float max_x = std::max(start.x, end.x);
  std::size_t row = 0;
  float top = origin_y;
  for (const auto& box : input.line_boxes()) {
    for (const auto& segment : box.state->segments) {
      if (row >= input.visible_range.end) return;
      if (row >= input.visible_range.start) {
        float left = origin_x + loom::text::align_offset(input.config().text_align, bounds.width, segment.width);
        float bottom = top + segment.height;
        // The start row needs a horizontal overlap, while rows between start and end are taken
        // whatever their width. With rows of 20, start.y 0 and end.y 40, the row at 20 passes
        // through top < end.y, the row at 40 needs the overlap and the row at 60 fails the
        // vertical test. The rectangle covers the whole row.
        bool vertical = start.y < bottom && top < end.y + end.height;
        bool horizontal = max_x >= left && left + segment.width >= min_x;
        bool taken = top <= start.y ? (vertical && horizontal) : (vertical && (horizontal || top < end.y));
        if (taken) selection.selection_rows.push_back({segment.width, segment.height, left, top});
      }
      top += segment.height;
      ++row;
    }
  }
}

bool finish_paint(const ElementBounds& bounds, bool focused, TextInputRenderer& input, TextInputHost& host) {
  auto& cursor = *input.cursor_state();
  cursor.is_parent_focused = focused;
  cursor.is_parent_disabled = input.config().disabled;
  cursor.parent_position = {bounds.x + input.scroll_offset.x, bounds.y + input.scroll_offset.y};
  if (focused && !input.was_focused) {
    XLOG_DEBUG(kElementTarget, "is_focused");
    host.restart_blink();
  }
  input.was_focused = focused;
  input.text_origin = {bounds.x, bounds.y};
  input.alignment_width = bounds.width;
  input.element_height = bounds.height;
  // The line boxes themselves stay, so the next layout_text can reuse them if text, wrap width and
  // layout key are unchanged.
  input.invalidate_layout();
  bool again = false;
  // Clearing the flag here makes one size change ask for one more frame, not an endless run.
  if (input.layout_size_changed()) {
    input.clear_layout_size_changed();
    again = true;
  }
  // clear_text lowers this flag again, which is how its change reaches the callbacks.
  if (!input.initialized) {
    input.initialized = true;
    for (const auto& callback : input.config().input_callbacks) callback(input);
    again = true;
  }
  return again;
}

}  // namespace headless::components::text_input::xelement
