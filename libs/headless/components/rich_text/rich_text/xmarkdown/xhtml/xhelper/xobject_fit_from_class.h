#pragma once
// The object-fit utility class of an image ("object-cover"): the fit named
// after "object-", as a whole word, or none. Images show with the fit of
// the markup whatever their class says; this only reads the class.

#include <optional>
#include <string>
#include <string_view>

namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper {

// "contain", "cover", "fill", "none" or "scale-down".
std::optional<std::string> object_fit_from_class(std::string_view class_text);

}  // namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper
