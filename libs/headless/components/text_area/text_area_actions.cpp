/*
 * Carries out paste, line breaks and vertical cursor movement for the text inputs. Vertical
 * movement treats the segments of all line boxes as one numbered list of visual rows: an offset is
 * turned into a row number, the number is shifted and limited, and the preferred x picks an offset
 * in the new row. Moving and selecting share that calculation and differ in where they start and
 * what becomes of the selection.
 */
#include "headless/components/text_area/text_area_actions.h"

#include <cmath>
#include <limits>

#include "xstd/total_order.h"
#include "xlog/xlog.h"

namespace headless::components::text_area {

namespace {
constexpr const char* kFieldTarget = "headless::components::text_field::xaction::text_field_actions";
constexpr const char* kAreaTarget = "headless::components::text_area::xaction::text_area_actions";
constexpr const char* kFunctionTarget = "headless::components::text_area::xaction::text_area_function_actions";
constexpr const char* kMovementTarget = "headless::components::text_area::xaction::text_area_movement_actions";
constexpr const char* kSelectionTarget = "headless::components::text_area::xaction::text_area_selection_actions";
constexpr const char* kComputeTarget = "headless::components::text_area::xaction::xcompute_text_cursor_utf8_ix";

void paste(TextInputRenderer& input, TextInputHost& host, bool one_line) {
  auto item = host.read_clipboard();
  if (!item) return;
  // Only a missing clipboard item ends the paste early. An item without text goes on as an empty
  // string.
  std::string text = clipboard_text(*item).value_or("");
  if (one_line) text = single_line(text);
  input.replace_text_in_range(std::nullopt, text, host);
}
}  // namespace

void text_field_paste(TextInputRenderer& input, TextInputHost& host) {
  XLOG_DEBUG(kFieldTarget, "paste");
  paste(input, host, true);
}

void text_area_paste(TextInputRenderer& input, TextInputHost& host) {
  XLOG_DEBUG(kAreaTarget, "paste");
  paste(input, host, false);
}

void enter(EnterKind kind, const LineBreakFlags& flags, TextInputRenderer& input, TextInputHost& host) {
  // Stays false for a kind whose flag is off, so enter() can be called for any kind without
  // checking first.
  bool on = false;
  switch (kind) {
    case EnterKind::Enter:
      XLOG_DEBUG(kFunctionTarget, "enter");
      on = flags.new_line_on_enter;
      break;
    case EnterKind::ShiftEnter:
      XLOG_DEBUG(kFunctionTarget, "shift enter");
      on = flags.new_line_on_shift_enter;
      break;
    case EnterKind::SecondaryEnter:
      XLOG_DEBUG(kFunctionTarget, "secondary enter");
      on = flags.new_line_on_secondary_enter;
      break;
  }
  if (on) input.replace_text_in_range(std::nullopt, "\n", host);
}

std::int64_t page_row_count(const TextInputRenderer& input) {
  // Whole rows only: 330 px at 20 px a row gives 16. A line height of 0 yields infinity or NaN,
  // which the branches below sort out.
  double rows = std::trunc(static_cast<double>(input.viewport_size.y) / static_cast<double>(input.line_height()));
  std::int64_t count = 0;
  // Both tests come before the cast, since converting a NaN or an out-of-range double to an
  // integer is undefined. The 64-bit maximum becomes 2^63 as a double, so the test for it has to
  // be >=.
  if (std::isnan(rows) || rows <= 0) {
    count = 0;
  } else if (rows >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
    count = std::numeric_limits<std::int64_t>::max();
  } else {
    count = static_cast<std::int64_t>(rows);
  }
  XLOG_DEBUG(kMovementTarget, "line_count={}", count);
  return count;
}

std::optional<std::size_t> compute_text_cursor_utf8_ix(const TextInputRenderer& input, std::size_t ix,
                                                        float preferred_x, std::int64_t rows) {
  XLOG_DEBUG(kComputeTarget, "text_cursor_utf8_ix={}, text_cursor_preferred_position_x={}, direction={}", ix,
             preferred_x, rows);
  const auto& boxes = input.line_boxes();
  auto found = loom::text::box_for_utf8_ix(boxes, ix);
  if (!found) return std::nullopt;
  const auto& holder = boxes[*found];
  // An offset beyond the end of the box found has no row; the callers then stay where they were.
  if (ix > holder.utf8_ix + holder.len()) return std::nullopt;
  std::size_t total = 0;
  for (const auto& box : boxes) total += box.state->segments.size();
  std::size_t before = 0;
  // Rows in the boxes above, which turns a segment number within one box into a number across the
  // whole text.
  for (std::size_t b = 0; b < *found; ++b) before += boxes[b].state->segments.size();
  // An offset at the end of a segment that is not its box's last shows at
  // the start of the row below.
  std::size_t segment_ix =
      before + loom::text::segment_for_utf8_ix(holder, ix - holder.utf8_ix, loom::text::Bias::Right);
  // Saturating: a page count can be the largest 64-bit value.
  std::int64_t last = total == 0 ? 0 : static_cast<std::int64_t>(total - 1);
  std::int64_t from = static_cast<std::int64_t>(segment_ix);
  // Compares with the room left before adding, so nothing overflows. With 5 rows and from = 3,
  // moving by 10 gives 4 and by -10 gives 0. The smallest 64-bit value must not be passed as rows,
  // as it cannot be negated.
  std::int64_t target = rows > 0 ? (rows > last - from ? last : from + rows) : (-rows > from ? 0 : from + rows);
  std::size_t new_segment_ix = static_cast<std::size_t>(target);
  XLOG_DEBUG(kComputeTarget, "segment_ix={}, new_segment_ix={}", segment_ix, new_segment_ix);
  std::size_t line_box_ix = 0;
  std::size_t line_box_segment_ix = 0;
  std::size_t remaining = new_segment_ix;
  bool placed = false;
  // Turns the row number back into a box and a segment. With boxes of 2, 1 and 3 rows, row 4
  // leaves 2, then 1, and ends as segment 1 of the third box.
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    std::size_t count = boxes[b].state->segments.size();
    if (remaining < count) {
      line_box_ix = b;
      line_box_segment_ix = remaining;
      placed = true;
      break;
    }
    remaining -= count;
  }
  if (!placed) {
    // Without any segments the target is row 0 and no box can hold it, so there is no answer.
    if (boxes.empty() || boxes.back().state->segments.empty()) return std::nullopt;
    line_box_ix = boxes.size() - 1;
    line_box_segment_ix = boxes.back().state->segments.size() - 1;
  }
  XLOG_DEBUG(kComputeTarget, "line_box_ix={}, line_box_segment_ix={}", line_box_ix, line_box_segment_ix);
  const auto& box = boxes[line_box_ix];
  const auto& segments = box.state->segments;
  if (line_box_segment_ix >= segments.size()) return std::nullopt;
  const auto& segment = segments[line_box_segment_ix];
  // Starts from the row's end, which stands when the preferred x lies at or beyond the row's
  // width, as on a short row. Otherwise the x is looked up within the segment.
  std::size_t result = box.utf8_ix + segment.utf8_ix + segment.len;
  if (xstd::total_less(preferred_x, segment.width)) {
    result = box.utf8_ix + loom::text::index_in_segment(*box.state, line_box_segment_ix, preferred_x);
  }
  // Moving up from the first row has no row to go to, so the cursor goes to the start of the text
  // whatever the preferred x.
  if (new_segment_ix == segment_ix && line_box_ix == 0 && line_box_segment_ix == 0) result = 0;
  XLOG_DEBUG(kComputeTarget, "new_text_cursor_utf8_ix={}", result);
  return result;
}

void move_rows(std::int64_t rows, TextInputRenderer& input, TextInputHost& host) {
  host.restart_blink();
  // Read before the selection is cleared, which would lose it. With a selection the move starts
  // from its anchor, not from the cursor.
  std::optional<std::size_t> anchor = input.selection_anchor();
  input.clear_selection();
  std::size_t start = anchor.value_or(input.cursor());
  auto target = compute_text_cursor_utf8_ix(input, start, input.cursor_state()->preferred_position_x, rows);
  // Without a target the cursor is placed at the start offset, so a selection still collapses to
  // its anchor.
  input.place_cursor(target.value_or(start));
  input.cursor_state()->preferred_position_locked = true;
  host.notify();
}

void select_rows(std::int64_t rows, TextInputRenderer& input, TextInputHost& host) {
  XLOG_DEBUG(kSelectionTarget, "select_up_down, direction={}", rows);
  host.restart_blink();
  // Starts from the cursor and leaves the selection in place, so repeated calls move the cursor's
  // end of it row by row.
  auto target = compute_text_cursor_utf8_ix(input, input.cursor(), input.cursor_state()->preferred_position_x, rows);
  input.select_to(target.value_or(input.cursor()));
  // Set after the move, as in move_rows, so both leave the cursor state with its preferred x
  // locked for the next vertical step.
  input.cursor_state()->preferred_position_locked = true;
  host.notify();
}

}  // namespace headless::components::text_area
