#pragma once
// Reading an element's attributes by local name.

#include <optional>
#include <string_view>

#include <gumbo.h>

#include "xstd/shared_string.h"

namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper {

// The value of the first attribute named `name`, or none.
std::optional<xstd::SharedString> attribute_value(const GumboElement& element, std::string_view name);

}  // namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper
