/*
 * Formats a layout cell's stored bounds and line box count as one line of text, without looking at
 * whether the cell was prepainted.
 */
#include "loom/text/span_layout.h"

#include <fmt/format.h>

namespace loom::text {

std::string SpanLayoutState::debug() const {
  return fmt::format(
      "SpanLayout {{ bounds: Bounds {{ origin: Point {{ x: {}px, y: {}px }}, size: Size {{ width: {}px, height: {}px }} }}, "
      "line_box_count: {} }}",
      bounds.origin.x.value, bounds.origin.y.value, bounds.size.width.value, bounds.size.height.value, line_box_count);
}

}  // namespace loom::text
