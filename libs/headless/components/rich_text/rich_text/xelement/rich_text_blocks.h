#pragma once
// The rich text's walk from markup to elements: every run of inline content
// (a paragraph's, a heading's, a cell's texts with their spans and breaks)
// becomes one span laid out in a SpanLayout of its own, placed in the boxes
// the kit's builders give for the blocks around it; code blocks lay out in
// their tag's SpanLayout. The spans' texts are the rich text: each block
// covers its range of rich text positions byte for byte.

#include <string>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_builders.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_span_layout.h"
#include "loom/text/text_system.h"

namespace headless::components::rich_text::rich_text::xelement {

// A block's text and runs with the cell it was laid out in: the next frame
// reuses the cell (and so its measurement) while both stay the same.
struct CachedBlock {
  xstd::SharedString text;
  std::vector<loom::text::SpanStyleRun> runs;
  loom::text::SpanLayout layout;
  // Where inline elements stood; the span measures again when their sizes
  // change.
  std::vector<std::size_t> inline_positions;
};

struct BuiltRichText {
  AnyElement root;
  std::vector<RichTextSpanLayout> blocks;
  std::vector<SpanLink> links;
  std::vector<CachedBlock> cache;
};

BuiltRichText build_rich_text(const std::vector<RichTextMarkup>& markups, std::string_view source,
                              const RichTextBuilders& builders, const std::vector<CachedBlock>& previous);

// Blocks nest at most this deep; deeper ones flow into their ancestor.
inline constexpr std::size_t kMaxBlockDepth = 48;

}  // namespace headless::components::rich_text::rich_text::xelement
