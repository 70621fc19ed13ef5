#pragma once
// RichTextSpanLayout: one laid-out block of a rich text (a paragraph, a
// heading, a table cell, a code block's text) and the block's range in both
// index spaces. Its line boxes stand one separator byte apart in the rich
// text.

#include <cstddef>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/geometry/geometry.h"
#include "loom/text/span_layout.h"

namespace headless::components::rich_text::rich_text::xelement {

struct RichTextSpanLayout {
  loom::text::SpanLayout span_layout;
  RichTextRange rich_text_range;

  // The rich text index under a window point: the block's start when the
  // point is above it, the end of its last line when below every line.
  std::size_t rich_text_utf8_ix_for_position(loom::geometry::Point<loom::geometry::Pixels> position) const;
};

}  // namespace headless::components::rich_text::rich_text::xelement
