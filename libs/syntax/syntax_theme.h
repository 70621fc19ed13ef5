#pragma once
// Code themes: the palette a code block is coloured with. A theme has a
// name, the mode it is made for, twenty optional editor colours and one
// optional style (colour, slant or underline, weight) for each of forty
// highlight captures. Themes come in packs, JSON documents that name
// themselves and list their themes; the program carries fourteen, read
// once into one list (syntax_themes), from which the two defaults that fill
// the light and dark slots are taken.
//
//   auto pack = TRY(syntax::parse_syntax_theme_pack(json_text));
//   const SyntaxTheme& light = syntax::default_light_syntax_theme();
//   if (auto style = syntax::style_for_capture(light, "keyword.function")) ...
//
// A theme is a flat value: copying one copies its fields and shares the
// text of its name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "color/color.h"
#include "loom/text/font.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"
#include "xstd/theme_mode.h"

namespace syntax {

using ThemeMode = xstd::ThemeMode;

// "NORMAL", "ITALIC", "OBLIQUE", "UNDERLINE" in packs; Underline is a value
// of the slant, not a flag beside it.
enum class SyntaxFontStyle : std::uint8_t { Normal, Italic, Oblique, Underline };

struct SyntaxItemStyle {
  std::optional<color::Hsla> color;
  std::optional<SyntaxFontStyle> font_style;
  std::optional<loom::text::FontWeight> font_weight;
  friend bool operator==(const SyntaxItemStyle&, const SyntaxItemStyle&) = default;
};

// Fields in pack order; every JSON key is the field's name, but "enum" and
// "type" for `enum_` and `type_`.
struct SyntaxTheme {
  xstd::SharedString name;
  ThemeMode theme_mode { ThemeMode::Light };

  // The code view's colours; the code block takes `color` as its text
  // colour and `background` as its background where set.
  std::optional<color::Hsla> color;
  std::optional<color::Hsla> background;
  std::optional<color::Hsla> active_line_background;
  std::optional<color::Hsla> line_number_color;
  std::optional<color::Hsla> line_number_active_color;
  std::optional<color::Hsla> notice_color;
  std::optional<color::Hsla> notice_background;
  std::optional<color::Hsla> notice_border;
  std::optional<color::Hsla> danger_color;
  std::optional<color::Hsla> danger_background;
  std::optional<color::Hsla> danger_border;
  std::optional<color::Hsla> warning_color;
  std::optional<color::Hsla> warning_background;
  std::optional<color::Hsla> warning_border;
  std::optional<color::Hsla> success_color;
  std::optional<color::Hsla> success_background;
  std::optional<color::Hsla> success_border;
  std::optional<color::Hsla> hint_color;
  std::optional<color::Hsla> hint_background;
  std::optional<color::Hsla> hint_border;

  // The captures' styles.
  std::optional<SyntaxItemStyle> attribute;
  std::optional<SyntaxItemStyle> boolean;
  std::optional<SyntaxItemStyle> comment;
  std::optional<SyntaxItemStyle> comment_doc;
  std::optional<SyntaxItemStyle> constant;
  std::optional<SyntaxItemStyle> constructor;
  std::optional<SyntaxItemStyle> embedded;
  std::optional<SyntaxItemStyle> emphasis;
  std::optional<SyntaxItemStyle> emphasis_strong;
  std::optional<SyntaxItemStyle> enum_;
  std::optional<SyntaxItemStyle> function;
  std::optional<SyntaxItemStyle> hint;
  std::optional<SyntaxItemStyle> keyword;
  std::optional<SyntaxItemStyle> label;
  std::optional<SyntaxItemStyle> link_text;
  std::optional<SyntaxItemStyle> link_uri;
  std::optional<SyntaxItemStyle> number;
  std::optional<SyntaxItemStyle> operator_;
  std::optional<SyntaxItemStyle> predictive;
  std::optional<SyntaxItemStyle> preproc;
  std::optional<SyntaxItemStyle> primary;
  std::optional<SyntaxItemStyle> property;
  std::optional<SyntaxItemStyle> punctuation;
  std::optional<SyntaxItemStyle> punctuation_bracket;
  std::optional<SyntaxItemStyle> punctuation_delimiter;
  std::optional<SyntaxItemStyle> punctuation_list_marker;
  std::optional<SyntaxItemStyle> punctuation_special;
  std::optional<SyntaxItemStyle> string;
  std::optional<SyntaxItemStyle> string_escape;
  std::optional<SyntaxItemStyle> string_regex;
  std::optional<SyntaxItemStyle> string_special;
  std::optional<SyntaxItemStyle> string_special_symbol;
  std::optional<SyntaxItemStyle> tag;
  std::optional<SyntaxItemStyle> tag_doctype;
  std::optional<SyntaxItemStyle> text_literal;
  std::optional<SyntaxItemStyle> title;
  std::optional<SyntaxItemStyle> type_;
  std::optional<SyntaxItemStyle> variable;
  std::optional<SyntaxItemStyle> variable_special;
  std::optional<SyntaxItemStyle> variant;

  friend bool operator==(const SyntaxTheme&, const SyntaxTheme&) = default;
};

struct SyntaxThemePack {
  xstd::SharedString name;
  std::optional<std::string> author;
  std::optional<std::string> url;
  std::vector<SyntaxTheme> syntax_themes;
};

// Reading. A record is a JSON object (keys compared byte for byte, unknown
// ones skipped, a repeated one refused, "name" and "theme_mode" of a theme
// and "name" and "syntax_themes" of a pack required) or an array of its
// field values in order. Null leaves an optional field unset. Errors name
// the line and column where they arose; a document is one value followed
// by JSON blanks only ("trailing characters" otherwise).
xstd::Result<SyntaxThemePack> parse_syntax_theme_pack(std::string_view json);
xstd::Result<SyntaxTheme> read_syntax_theme(std::string_view json);
xstd::Result<std::optional<SyntaxItemStyle>> read_syntax_item_style(std::string_view json);
// A colour string ("#rgb" to "#rrggbbaa") the colour parser accepts, or null.
xstd::Result<std::optional<color::Hsla>> read_theme_color(std::string_view json);
// "NORMAL" ... "UNDERLINE", the one-key form {"ITALIC": null}, or null.
xstd::Result<std::optional<SyntaxFontStyle>> read_syntax_font_style(std::string_view json);
// Any JSON number as the nearest 32-bit float, or null.
xstd::Result<std::optional<loom::text::FontWeight>> read_font_weight(std::string_view json);
// "LIGHT" or "DARK" (or their one-key forms); null is refused.
xstd::Result<ThemeMode> read_theme_mode(std::string_view json);

// The diagnostic forms of the log: the record's name and every field by
// its name, unset ones as None, slants as Normal ... Underline and modes as
// Light or Dark.
std::string debug_text(const SyntaxThemePack& pack);
std::string debug_text(const std::vector<SyntaxThemePack>& packs);
std::string debug_text(const SyntaxTheme& theme);
std::string debug_text(const SyntaxItemStyle& style);
// Ok(the pack) or Err(the reading error).
std::string debug_text(const xstd::Result<SyntaxThemePack>& read);

// A copy of the theme, or none for none. Themes become current by copy.
std::optional<SyntaxTheme> syntax_theme_clone(const SyntaxTheme* theme);

// The built-in themes. Built once per process on the first call (any
// thread; concurrent first callers wait): the packs in ascending order of
// their file names, each pack's themes in document order. A pack that is
// not UTF-8 or does not read is left out, and shows only in the debug log.
const std::vector<SyntaxTheme>& syntax_themes();
// What syntax_themes builds the list with.
std::vector<SyntaxTheme> load_syntax_themes();
// The list's themes read from the given pack documents, in the order given
// (a file name and its bytes each), logging as the built-in list does.
struct ThemePackFile {
  std::string_view path;
  std::string_view bytes;
};
std::vector<SyntaxTheme> load_syntax_themes(const std::vector<ThemePackFile>& files);
// A copy of the first theme named exactly `name` (byte for byte), or none.
std::optional<SyntaxTheme> find_syntax_theme(std::string_view name);
// The default light theme, "macOS Classic Light", and the default dark
// theme, "macOS Classic Dark": copies taken from the list once. The
// program stops when the list lacks one.
const SyntaxTheme& default_light_syntax_theme();
const SyntaxTheme& default_dark_syntax_theme();

}  // namespace syntax
