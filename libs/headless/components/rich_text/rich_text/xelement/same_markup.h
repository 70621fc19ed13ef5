#pragma once
// Whether two runs of markup items say the same thing: a top-level block
// whose items compare equal is built and laid out as it was. Layout cells
// (a code block's) and HTML style boxes compare by identity, so a block
// holding a new one counts as changed.

#include <cstddef>
#include <span>
#include <string_view>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"

namespace headless::components::rich_text::rich_text::xelement {

bool same_items(std::span<const RichTextMarkup> a, std::span<const RichTextMarkup> b);

// Whether the source bytes `items` show are the same in both sources (an
// edit of the same length keeps every position but not the text).
// `common_prefix`: the number of leading bytes the sources share.
bool same_source(std::span<const RichTextMarkup> items, std::string_view a, std::string_view b,
                 std::size_t common_prefix);

}  // namespace headless::components::rich_text::rich_text::xelement
