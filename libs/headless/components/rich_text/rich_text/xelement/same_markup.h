#pragma once
// Whether two runs of markup items say the same thing: a top-level block
// whose items compare equal is built and laid out as it was. Layout cells
// (a code block's) and HTML style boxes compare by identity, so a block
// holding a new one counts as changed.

#include <span>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"

namespace headless::components::rich_text::rich_text::xelement {

bool same_items(std::span<const RichTextMarkup> a, std::span<const RichTextMarkup> b);

}  // namespace headless::components::rich_text::rich_text::xelement
