#pragma once
// A streamed reply is converted again for every token, and each conversion
// gives every code block a fresh layout cell. The cells of code blocks whose
// text and language did not change are carried over from the previous
// conversion, so their lines are not shaped again (and a kit's highlighting
// kept in the cell stays).

#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"

namespace headless::components::rich_text::rich_text::xelement {

// Pairs the code blocks of `previous` (converted from `previous_source`) and
// `next` (from `next_source`) in document order; a pair with the same
// language and the same code text gives `next`'s block the previous cell.
// The first `same` items of both are known to be equal (cells too): the
// pairing starts after them, so a streamed reply costs its new end only.
void carry_code_layouts(const std::vector<RichTextMarkup>& previous, std::string_view previous_source,
                        std::vector<RichTextMarkup>& next, std::string_view next_source, std::size_t same = 0);

}  // namespace headless::components::rich_text::rich_text::xelement
