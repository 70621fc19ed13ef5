/*
 * Maps a window point to a rich text index by walking a block's line boxes from the top, summing
 * heights to find the box under the point and byte lengths to know where that box's text starts.
 */
#include "headless/components/rich_text/rich_text/xelement/rich_text_span_layout.h"

#include "loom/text/line_box_query.h"
#include "xlog/xlog.h"
#include "xstd/total_order.h"

namespace headless::components::rich_text::rich_text::xelement {

namespace {
constexpr std::string_view kSpanLayoutTarget = "headless::components::rich_text::rich_text::xelement::rich_text_span_layout";
}

std::size_t RichTextSpanLayout::rich_text_utf8_ix_for_position(
    loom::geometry::Point<loom::geometry::Pixels> position) const {
  const loom::text::SpanLayoutState& state = *span_layout;
  const auto bounds = loom::text::span_layout_bounds(state);
  std::size_t offset = 0;
  if (xstd::total_less(position.y.value, bounds.origin.y.value)) {
    XLOG_DEBUG(kSpanLayoutTarget, "position.y < bounds.top, returning None");
  } else {
    float top = bounds.origin.y.value;
    std::size_t running = 0;
    bool hit = false;
    for (const loom::text::LineBox& box : state.line_boxes) {
      const float bottom = top + box.state->size.height.value;
      // With >=, a point on the edge between two boxes goes to the upper one.
      if (xstd::total_cmp(bottom, position.y.value) >= 0) {
        const loom::text::CaretPoint local {position.x.value - bounds.origin.x.value, position.y.value - top};
        auto found = loom::text::utf8_ix_for_point(box, local, bounds.size.width.value, state.text_align);
        // NOTE: a point exactly on the line's bottom edge belongs to its last
        // visual line, not to the block's start.
        if (!found) {
          const loom::text::CaretPoint inside {local.x, xstd::total_max(0.0f, box.state->size.height.value - 0.5f)};
          found = loom::text::utf8_ix_for_point(box, inside, bounds.size.width.value, state.text_align);
        }
        offset = found ? running + found->utf8_ix : 0;
        hit = true;
        break;
      }
      // The extra byte is the separator: after a box of 5 bytes the next box starts at offset 6.
      running += box.len() + 1;
      top = bottom;
    }
    if (!hit) {
      XLOG_DEBUG(kSpanLayoutTarget, "position beyond all line boxes, returning end of last line");
      // The last box also added a separator, though no box follows it: lengths 5 and 3 give
      // running 10 and an end at 9. With no boxes the offset stays 0.
      offset = running > 0 ? running - 1 : 0;
    }
  }
  return rich_text_range.start.rich_text_utf8_ix + offset;
}

}  // namespace headless::components::rich_text::rich_text::xelement
