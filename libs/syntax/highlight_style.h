#pragma once
// A highlight capture's text style under a code theme. The capture names
// of the highlight queries are dotted ("keyword.function"); a theme styles
// forty of them. A name the theme does not style falls back to its first
// component ("keyword"), and to nothing in between: "string.special.key"
// takes the style of "string", not of "string.special".
//
//   if (auto style = syntax::style_for_capture(theme, "comment.doc")) ...

#include <optional>
#include <string_view>

#include "loom/style/text_style.h"
#include "syntax/syntax_theme.h"

namespace syntax {

// What a theme sets for a capture; every other text attribute is left to
// the text around it.
struct HighlightStyle {
  std::optional<color::Hsla> color;
  std::optional<loom::style::FontWeight> font_weight;
  std::optional<loom::style::FontStyle> font_style;
  // Only for the Underline slant: one pixel, no colour of its own, straight.
  std::optional<loom::style::UnderlineStyle> underline;
  friend bool operator==(const HighlightStyle&, const HighlightStyle&) = default;
};

// The style of capture `name`: the theme's style of that capture name when
// set, else of the name's first component; none for a name the theme does
// not style, the empty name and a name that begins with a dot. Allocates
// nothing.
std::optional<HighlightStyle> style_for_capture(const SyntaxTheme& theme, std::string_view name);

// The style a theme's item style gives.
HighlightStyle highlight_style(const SyntaxItemStyle& item);

}  // namespace syntax
