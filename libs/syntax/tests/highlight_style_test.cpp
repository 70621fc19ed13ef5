/*
 * Checks how a capture name picks a style from a theme and how that style becomes a text style.
 * Colours serve as labels: marker turns a small number into a hue, the number is stored in a theme
 * field, and marker_of reads it back from the result, so a wrong number tells which field was
 * taken instead. The first test covers exact names, the second the fallback for longer or unset
 * names, and the third the conversion of colour, slant and weight.
 */
#include "syntax/highlight_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using syntax::HighlightStyle;
using syntax::SyntaxFontStyle;
using syntax::SyntaxItemStyle;
using syntax::SyntaxTheme;

// A colour whose hue tells the field it was put in.
color::Hsla marker(int n) { return color::Hsla {static_cast<float>(n) / 100.0f, 0.5f, 0.5f, 1.0f}; }

// Which marker a style carries; -1 for none, -2 for a style without colour.
int marker_of(const std::optional<HighlightStyle>& style) {
  // The two special results are negative because marker 0 is a valid label, used for the first
  // field in the table below.
  if (!style) return -1;
  if (!style->color) return -2;
  // The division in marker can leave a float slightly below the whole number, and the cast cuts
  // off the fraction. Adding a half rounds instead: a hue of 0.07 becomes about 7.5 and then 7.
  return static_cast<int>(style->color->h * 100.0f + 0.5f);
}

TEST(StyleForCapture, EveryCaptureNameSelectsItsOwnField) {
  // The forty names in table order; each field set to its own marker.
  const std::vector<std::pair<std::string, std::optional<SyntaxItemStyle> SyntaxTheme::*>> names {
      {"attribute", &SyntaxTheme::attribute}, {"boolean", &SyntaxTheme::boolean},
      {"comment", &SyntaxTheme::comment}, {"comment.doc", &SyntaxTheme::comment_doc},
      {"constant", &SyntaxTheme::constant}, {"constructor", &SyntaxTheme::constructor},
      {"embedded", &SyntaxTheme::embedded}, {"emphasis", &SyntaxTheme::emphasis},
      {"emphasis.strong", &SyntaxTheme::emphasis_strong}, {"enum", &SyntaxTheme::enum_},
      {"function", &SyntaxTheme::function}, {"hint", &SyntaxTheme::hint}, {"keyword", &SyntaxTheme::keyword},
      {"label", &SyntaxTheme::label}, {"link_text", &SyntaxTheme::link_text}, {"link_uri", &SyntaxTheme::link_uri},
      {"number", &SyntaxTheme::number}, {"operator", &SyntaxTheme::operator_},
      {"predictive", &SyntaxTheme::predictive}, {"preproc", &SyntaxTheme::preproc},
      {"primary", &SyntaxTheme::primary}, {"property", &SyntaxTheme::property},
      {"punctuation", &SyntaxTheme::punctuation}, {"punctuation.bracket", &SyntaxTheme::punctuation_bracket},
      {"punctuation.delimiter", &SyntaxTheme::punctuation_delimiter},
      {"punctuation.list_marker", &SyntaxTheme::punctuation_list_marker},
      {"punctuation.special", &SyntaxTheme::punctuation_special}, {"string", &SyntaxTheme::string},
      {"string.escape", &SyntaxTheme::string_escape}, {"string.regex", &SyntaxTheme::string_regex},
      {"string.special", &SyntaxTheme::string_special},
      {"string.special.symbol", &SyntaxTheme::string_special_symbol}, {"tag", &SyntaxTheme::tag},
      {"tag.doctype", &SyntaxTheme::tag_doctype}, {"text.literal", &SyntaxTheme::text_literal},
      {"title", &SyntaxTheme::title}, {"type", &SyntaxTheme::type_}, {"variable", &SyntaxTheme::variable},
      {"variable.special", &SyntaxTheme::variable_special}, {"variant", &SyntaxTheme::variant},
  };
  // Guards the table itself, since a dropped row would otherwise leave a field untested without
  // any failure.
  ASSERT_EQ(names.size(), 40u);
  SyntaxTheme theme;
  // All fields are filled before the first lookup, so a wrong choice yields another number instead
  // of none. If "comment.doc" fell back to `comment`, it would return 2, not 3.
  for (std::size_t i = 0; i < names.size(); ++i) theme.*(names[i].second) = SyntaxItemStyle {marker(int(i)), {}, {}};
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(marker_of(syntax::style_for_capture(theme, names[i].first)), int(i)) << names[i].first;
}

TEST(StyleForCapture, FallsBackToTheFirstComponentOnly) {
  SyntaxTheme theme;
  theme.keyword = SyntaxItemStyle {marker(1), {}, {}};
  theme.comment = SyntaxItemStyle {marker(2), {}, {}};
  theme.constant = SyntaxItemStyle {marker(3), {}, {}};
  theme.string = SyntaxItemStyle {marker(4), {}, {}};
  theme.string_special = SyntaxItemStyle {marker(5), {}, {}};
  theme.string_special_symbol = SyntaxItemStyle {marker(6), {}, {}};
  theme.variable = SyntaxItemStyle {marker(7), {}, {}};
  theme.function = SyntaxItemStyle {marker(8), {}, {}};
  theme.link_text = SyntaxItemStyle {marker(9), {}, {}};
  // The full name is tried first, then the part before the first dot, with no step between.
  // "string.special.key" thus gives 4 from `string`, not 5 from `string.special`. "keyword." has
  // the first part "keyword" and is found, while ".keyword" has an empty first part and is not.
  // Matching is case-sensitive, and "link.text" finds nothing because no field is called "link".
  const std::vector<std::pair<const char*, int>> cases {
      {"keyword", 1},
      {"keyword.function", 1},
      {"comment.doc", 2},  // comment_doc unset
      {"constant.builtin.boolean", 3},
      {"string.special.key", 4},  // not string.special
      {"string.special", 5},
      {"string.special.symbol", 6},
      {"string.regexp", 4},
      {"variable.builtin", 7},
      {"function.method", 8},
      {"link_text", 9},
      {"link_uri", -1},  // unset, no dot
      {"link.text", -1},
      {"markup.heading.1", -1},
      {"boolean", -1},
      {"", -1},
      {".keyword", -1},
      {"keyword.", 1},
      {"Keyword", -1},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(marker_of(syntax::style_for_capture(theme, name)), expected) << name;
}

TEST(StyleForCapture, BuildsTheTextStyleFromTheItem) {
  SyntaxTheme theme;
  theme.keyword = SyntaxItemStyle {marker(1), {}, {}};
  // The same colour as marker(1), written out so that the whole resulting style can be compared.
  const color::Hsla c {0.01f, 0.5f, 0.5f, 1.0f};
  EXPECT_EQ(syntax::style_for_capture(theme, "keyword"), (HighlightStyle {c, {}, {}, {}}));

  const loom::style::UnderlineStyle line {loom::style::Pixels {1}, std::nullopt, false};
  // Underline splits in two: a normal slant plus a line one pixel thick. An unset slant must stay
  // unset and not turn into Normal.
  const std::vector<std::pair<std::optional<SyntaxFontStyle>, HighlightStyle>> slants {
      {SyntaxFontStyle::Normal, {{}, {}, loom::style::FontStyle::Normal, {}}},
      {SyntaxFontStyle::Italic, {{}, {}, loom::style::FontStyle::Italic, {}}},
      {SyntaxFontStyle::Oblique, {{}, {}, loom::style::FontStyle::Oblique, {}}},
      {SyntaxFontStyle::Underline, {{}, {}, loom::style::FontStyle::Normal, line}},
      {std::nullopt, {}},
  };
  for (const auto& [slant, expected] : slants) {
    theme.tag = SyntaxItemStyle {{}, slant, {}};
    // For the unset slant the expected value is an empty style, which differs from no style: an
    // item that is present but sets nothing still yields a result.
    EXPECT_EQ(syntax::style_for_capture(theme, "tag"), expected);
  }
  theme.tag = SyntaxItemStyle {{}, {}, loom::text::FontWeight {600}};
  // There is no field for "tag.attribute", so this also shows that a weight passes unchanged
  // through the fallback to `tag`.
  EXPECT_EQ(syntax::style_for_capture(theme, "tag.attribute"),
            (HighlightStyle {{}, loom::style::FontWeight {600}, {}, {}}));
}

}  // namespace
