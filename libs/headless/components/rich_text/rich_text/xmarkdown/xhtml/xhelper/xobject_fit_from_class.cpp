/*
 * Searches a class text for the first object-fit utility class, with a pattern compiled on first
 * use, and returns the word after the prefix.
 */
#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/xhelper/xobject_fit_from_class.h"

#include <re2/re2.h>

namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper {

std::optional<std::string> object_fit_from_class(std::string_view class_text) {
  // \b also holds after a colon, so "md:object-cover" gives "cover".
  static const RE2 pattern("\\bobject-(contain|cover|fill|none|scale-down)\\b");
  std::string fit;
  if (!RE2::PartialMatch(re2::StringPiece(class_text.data(), class_text.size()), pattern, &fit)) return std::nullopt;
  return fit;
}

}  // namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper
