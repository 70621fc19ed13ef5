#pragma once
// Code themes: the list of every built-in code theme, read once from the
// embedded theme packs in their order, and the two defaults that fill the
// light and dark slots when the settings name no theme (or one that does
// not exist). A theme styles highlight capture names; a name it does not
// style falls back to its shorter forms ("function.method", "function").
//
//   const SyntaxTheme& light = find_syntax_theme(name).value_or(default_light_syntax_theme());
//   if (auto style = theme.style_for("keyword")) ...

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "color/color.h"
#include "loom/text/font.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace syntax {

enum class SyntaxThemeAppearance : std::uint8_t { Light = 0, Dark = 1 };

// What a theme sets for one capture name; unset fields keep the text's own.
struct HighlightStyle {
  std::optional<color::Hsla> color;
  std::optional<loom::text::FontWeight> font_weight;
  std::optional<loom::text::FontStyle> font_style;
  friend bool operator==(const HighlightStyle&, const HighlightStyle&) = default;
};

struct SyntaxTheme {
  xstd::SharedString name;
  SyntaxThemeAppearance appearance { SyntaxThemeAppearance::Light };
  std::optional<color::Hsla> background;
  std::optional<color::Hsla> foreground;
  // Capture name and its style, in the pack's order.
  std::vector<std::pair<std::string, HighlightStyle>> highlights;

  // The style of `capture_name`, else of its longest styled prefix ending
  // before a dot; none when the theme styles neither.
  std::optional<HighlightStyle> style_for(std::string_view capture_name) const;

  friend bool operator==(const SyntaxTheme&, const SyntaxTheme&) = default;
};

// The capture names the highlighter styles, in the order the themes know them.
const std::vector<std::string_view>& highlight_capture_names();

// Reads one theme pack: {"name": ..., "themes": [{"name", "appearance":
// "light"|"dark", "background", "foreground", "highlights": {capture:
// {"color": "#rrggbb", "font_weight": 700, "font_style": "italic"}}}]}.
xstd::Result<std::vector<SyntaxTheme>> parse_theme_pack(std::string_view json);

// Every built-in theme, built once per process.
const std::vector<SyntaxTheme>& syntax_themes();
// "macOS Classic Light"; stops with "Github Light syntax theme must be provided" when missing.
const SyntaxTheme& default_light_syntax_theme();
// "macOS Classic Dark"; stops with "Github Dark syntax theme must be provided" when missing.
const SyntaxTheme& default_dark_syntax_theme();
// The first theme named exactly `name` (case-sensitive), or none.
std::optional<SyntaxTheme> find_syntax_theme(std::string_view name);

}  // namespace syntax
