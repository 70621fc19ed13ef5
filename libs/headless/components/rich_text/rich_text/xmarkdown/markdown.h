#pragma once
// markdown_to_markup: one markdown source (a chat message) into the flat
// rich text markup whose positions point back into that same source.
// Embedded HTML is handed to compute_html and its items spliced in. Pure
// and total: any string, the empty one included, converts.
//
//   auto items = markdown::markdown_to_markup("Hello");
//   // Tag(Paragraph (0, 0)..(4, 5)), Text (0, 0)..(5, 5), TagEnd(Paragraph (4, 5))

#include <optional>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"

namespace headless::components::rich_text::rich_text::markdown {

std::vector<RichTextMarkup> markdown_to_markup(std::string_view source);

// Widens the source range of the link open in `link_slot` to cover
// [start, end): set when still 0..0, else only its end moves.
void extend_link_utf8_range(std::vector<RichTextMarkup>& items, std::optional<std::size_t> link_slot,
                            std::size_t start, std::size_t end);

// The fresh span layout every code block tag gets.
loom::text::SpanLayout new_shared_span_layout();

}  // namespace headless::components::rich_text::rich_text::markdown
