/*
 * Maps a dotted capture name to the text style a theme gives it. The name is looked up in a fixed
 * table that pairs each capture with a member pointer into the theme, so one loop serves all theme
 * fields. When the full name yields nothing, the part before the first dot is tried, and a style
 * that is found is then converted to the renderer's types.
 */
#include "syntax/highlight_style.h"

#include <array>
#include <utility>

namespace syntax {

namespace {

using Field = std::optional<SyntaxItemStyle> SyntaxTheme::*;

// The capture names in comparison order, each with its theme field: the
// field name with dots for underscores, but for the two link captures.
constexpr std::array<std::pair<std::string_view, Field>, 40> kCaptures {{
    {"attribute", &SyntaxTheme::attribute},
    {"boolean", &SyntaxTheme::boolean},
    {"comment", &SyntaxTheme::comment},
    {"comment.doc", &SyntaxTheme::comment_doc},
    {"constant", &SyntaxTheme::constant},
    {"constructor", &SyntaxTheme::constructor},
    {"embedded", &SyntaxTheme::embedded},
    {"emphasis", &SyntaxTheme::emphasis},
    {"emphasis.strong", &SyntaxTheme::emphasis_strong},
    {"enum", &SyntaxTheme::enum_},
    {"function", &SyntaxTheme::function},
    {"hint", &SyntaxTheme::hint},
    {"keyword", &SyntaxTheme::keyword},
    {"label", &SyntaxTheme::label},
    {"link_text", &SyntaxTheme::link_text},
    {"link_uri", &SyntaxTheme::link_uri},
    {"number", &SyntaxTheme::number},
    {"operator", &SyntaxTheme::operator_},
    {"predictive", &SyntaxTheme::predictive},
    {"preproc", &SyntaxTheme::preproc},
    {"primary", &SyntaxTheme::primary},
    {"property", &SyntaxTheme::property},
    {"punctuation", &SyntaxTheme::punctuation},
    {"punctuation.bracket", &SyntaxTheme::punctuation_bracket},
    {"punctuation.delimiter", &SyntaxTheme::punctuation_delimiter},
    {"punctuation.list_marker", &SyntaxTheme::punctuation_list_marker},
    {"punctuation.special", &SyntaxTheme::punctuation_special},
    {"string", &SyntaxTheme::string},
    {"string.escape", &SyntaxTheme::string_escape},
    {"string.regex", &SyntaxTheme::string_regex},
    {"string.special", &SyntaxTheme::string_special},
    {"string.special.symbol", &SyntaxTheme::string_special_symbol},
    {"tag", &SyntaxTheme::tag},
    {"tag.doctype", &SyntaxTheme::tag_doctype},
    {"text.literal", &SyntaxTheme::text_literal},
    {"title", &SyntaxTheme::title},
    {"type", &SyntaxTheme::type_},
    {"variable", &SyntaxTheme::variable},
    {"variable.special", &SyntaxTheme::variable_special},
    {"variant", &SyntaxTheme::variant},
}};

// Gives null both for a name that is not in the table and for a field the theme leaves unset, so
// the caller falls back the same way in either case. The result points into the theme and must not
// outlive it.
const SyntaxItemStyle* styled(const SyntaxTheme& theme, std::string_view name) {
  for (const auto& [capture, field] : kCaptures) {
    if (capture != name) continue;
    const std::optional<SyntaxItemStyle>& style = theme.*field;
    return style ? &*style : nullptr;
  }
  return nullptr;
}

}  // namespace

HighlightStyle highlight_style(const SyntaxItemStyle& item) {
  // Starts with every attribute unset and fills in only what the item sets, so that an unset one
  // stays distinguishable from an explicit Normal or zero.
  HighlightStyle out;
  if (item.color) out.color = color::Hsla {item.color->h, item.color->s, item.color->l, item.color->a};
  if (item.font_weight) out.font_weight = loom::style::FontWeight {item.font_weight->value};
  if (item.font_style) {
    switch (*item.font_style) {
      case SyntaxFontStyle::Normal: out.font_style = loom::style::FontStyle::Normal; break;
      case SyntaxFontStyle::Italic: out.font_style = loom::style::FontStyle::Italic; break;
      case SyntaxFontStyle::Oblique: out.font_style = loom::style::FontStyle::Oblique; break;
      // Underline is a font style in the theme but a decoration in the output. The slant is set to
      // Normal explicitly, so it does not stay open like an attribute the theme leaves out.
      case SyntaxFontStyle::Underline:
        out.font_style = loom::style::FontStyle::Normal;
        out.underline = loom::style::UnderlineStyle {loom::style::Pixels {1}, std::nullopt, false};
        break;
    }
  }
  return out;
}

std::optional<HighlightStyle> style_for_capture(const SyntaxTheme& theme, std::string_view name) {
  // Runs at most twice, because cutting at the first dot leaves a name without dots.
  // "string.special.key" is not in the table, so it becomes "string"; if that is unset too, no dot
  // is left and the result is empty. A name such as ".x" is cut to an empty one, which ends the
  // loop.
  while (!name.empty()) {
    if (const SyntaxItemStyle* item = styled(theme, name)) return highlight_style(*item);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    name = name.substr(0, dot);
  }
  return std::nullopt;
}

}  // namespace syntax
