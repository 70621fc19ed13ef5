/*
 * Answers the platform's input-method queries and edits by running a short piece of work on the
 * leased renderer. Queries fill a local captured by reference, so the work has to run before
 * m_lease returns, and a lease that runs nothing leaves the empty answer. Edits go to the renderer
 * together with the host. Geometry is converted between text and window coordinates by adding or
 * subtracting text_origin and scroll_offset.
 */
#include "headless/components/text_input/input_handler.h"

#include <cmath>

#include <fmt/format.h>

#include "headless/components/text_input/log_targets.h"
#include "xlog/xlog.h"

namespace headless::components::text_input {

std::optional<Selection> TextInputHandler::selection_range() {
  std::optional<Selection> out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    if (auto range = input.selected_range()) out = Selection {*range, false};
  });
  return out;
}

std::optional<OffsetRange> TextInputHandler::ime_selection_range() {
  std::optional<OffsetRange> out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    // Without a selection the caret is given as an empty range, so a caret at byte 7 answers 7..7.
    out = input.selected_range().value_or(OffsetRange {input.cursor(), input.cursor()});
  });
  return out;
}

std::optional<OffsetRange> TextInputHandler::composition_range() {
  std::optional<OffsetRange> out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    out = input.marked_range();
  });
  return out;
}

std::string TextInputHandler::text_in_range(OffsetRange range, OffsetRange* adjusted) {
  std::string out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) { out = input.text_in_range(range, adjusted); });
  return out;
}

void TextInputHandler::replace_text(std::optional<OffsetRange> range, std::string_view text) {
  m_lease([&](TextInputRenderer& input, TextInputHost& host) { input.replace_text_in_range(range, text, host); });
}

void TextInputHandler::replace_and_mark_text(std::optional<OffsetRange> range, std::string_view text,
                                                      std::optional<OffsetRange> selected) {
  m_lease([&](TextInputRenderer& input, TextInputHost& host) {
    input.replace_and_mark_text_in_range(range, text, selected, host);
  });
}

void TextInputHandler::clear_composition() {
  m_lease([&](TextInputRenderer& input, TextInputHost&) { input.clear_composition(); });
}

std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> TextInputHandler::bounds_for_range(OffsetRange range) {
  XLOG_DEBUG(kInputHandlerTarget, "bounds_for_range");
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    // Offsets from the platform are clipped to the text before either caret is looked up.
    auto start = input.position_of(input.rope().clip(range.start), loom::text::Bias::Left);
    auto end = input.position_of(input.rope().clip(range.end), loom::text::Bias::Left);
    auto show = [](const std::optional<loom::text::CaretPosition>& p) {
      return p ? fmt::format("Some(({}, {}))", p->point.x, p->point.y) : std::string("None");
    };
    XLOG_DEBUG(kInputHandlerTarget, "start_origin={}, end_origin={}", show(start), show(end));
    // Without a caret position there is no place to report, so out stays none.
    if (!start) return;
    const float x = input.text_origin.x + input.scroll_offset.x + start->point.x;
    const float y = input.text_origin.y + input.scroll_offset.y + start->point.y;
    // The width is measured only when both carets are on one row and in order: x 10 to 34 gives
    // 24. Otherwise it is 0, which leaves the start's caret.
    const bool one_line = end && end->point.y == start->point.y && end->point.x >= start->point.x;
    const float width = one_line ? end->point.x - start->point.x : 0.0f;
    out = loom::geometry::Bounds<loom::geometry::Pixels> {{loom::geometry::Pixels(x), loom::geometry::Pixels(y)},
                                                          {loom::geometry::Pixels(width), loom::geometry::Pixels(start->height)}};
  });
  return out;
}

std::optional<std::size_t> TextInputHandler::character_index_for_point(Vec2 point) {
  XLOG_DEBUG(kInputHandlerTarget, "character_index_for_point");
  std::optional<std::size_t> out;
  // NaN coordinates get no answer, and the renderer is not leased for them.
  if (std::isnan(point.x) || std::isnan(point.y)) return out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    // The reverse of bounds_for_range: with origin 20 and scroll -40, window x 130 becomes text x
    // 150.
    Vec2 local {point.x - input.text_origin.x - input.scroll_offset.x,
                point.y - input.text_origin.y - input.scroll_offset.y};
    out = input.hit_test(local).utf8_ix;
  });
  return out;
}

bool TextInputHandler::check_alive() {
  m_lease([](TextInputRenderer&, TextInputHost&) {});
  return true;
}

}  // namespace headless::components::text_input
