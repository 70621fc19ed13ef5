#pragma once
// The displayed text of a selection: the source pieces of the text items
// it covers, in order.

#include <cstddef>
#include <string>
#include <string_view>

#include "headless/components/rich_text/rich_text/xelement/rich_text_layout.h"

namespace headless::components::rich_text::rich_text::rich_text_markup {

// Pieces of one block are joined as they stand ("Hello **world**!" gives
// "Hello world!"); a separator gap between them (a block end, a break)
// gives a line feed, table cells a tab and table rows a line feed.
std::string displayed_text(const xelement::RichTextLayout& layout, std::string_view source, std::size_t start,
                           std::size_t end);

}  // namespace headless::components::rich_text::rich_text::rich_text_markup
