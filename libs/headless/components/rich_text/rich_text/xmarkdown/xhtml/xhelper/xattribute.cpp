/*
 * Looks up an attribute by scanning gumbo's attribute vector in order, and copies the value out so
 * that it stays usable after the parse tree is freed.
 */
#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/xhelper/xattribute.h"

#include <string>

namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper {

std::optional<xstd::SharedString> attribute_value(const GumboElement& element, std::string_view name) {
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    // A matching attribute with no value gives an empty string, not none.
    if (attribute->name && std::string_view(attribute->name) == name)
      return xstd::SharedString(std::string(attribute->value ? attribute->value : ""));
  }
  return std::nullopt;
}

}  // namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper
