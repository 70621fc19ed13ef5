#pragma once
// The utility classes of embedded HTML ("flex gap-2 rounded-lg w-[320px]")
// read into a style refinement. A small fixed vocabulary, matched anywhere
// in the class text (also inside longer names, as "inline-flex"); the last
// recognised match of a pattern wins; everything else is ignored.

#include <optional>
#include <string_view>

#include "loom/style/style.h"
#include "xstd/shared_string.h"

namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper {

// The empty refinement without a class text.
loom::style::StyleRefinement style_from_class(const std::optional<xstd::SharedString>& class_text);

}  // namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper
