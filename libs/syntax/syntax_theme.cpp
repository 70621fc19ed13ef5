#include "syntax/syntax_theme.h"

#include "color/color.h"
#include "color/hex.h"
#include "syntax/syntax_assets.h"
#include "xjson/parse.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace syntax {

namespace {

constexpr std::string_view kPackPrefix = "syntax_theme_packs/";

const SyntaxTheme* find_in_list(std::string_view name) {
  for (const SyntaxTheme& theme : syntax_themes())
    if (theme.name.view() == name) return &theme;
  return nullptr;
}

xstd::Result<color::Hsla> read_color(const xjson::Value& value, std::string_view what) {
  if (!value.is_string()) return xstd::error(std::string(what) + ": a colour must be a string");
  color::Rgba rgba = TRY(color::color_from_hex(value.as_string()));
  return rgba.to_hsla();
}

xstd::Result<std::optional<color::Hsla>> read_optional_color(const xjson::Value& object, std::string_view key) {
  const xjson::Value* value = object.find(key);
  if (!value || value->is_null()) return std::optional<color::Hsla> {};
  return std::optional<color::Hsla> {TRY(read_color(*value, key))};
}

xstd::Result<HighlightStyle> read_style(std::string_view capture, const xjson::Value& value) {
  if (!value.is_object()) return xstd::error("highlight `" + std::string(capture) + "` must be an object");
  HighlightStyle style;
  style.color = TRY(read_optional_color(value, "color"));
  if (const xjson::Value* weight = value.find("font_weight")) {
    if (!weight->is_number()) return xstd::error("font_weight must be a number");
    style.font_weight = loom::text::FontWeight {static_cast<float>(weight->as_f64())};
  }
  if (const xjson::Value* slant = value.find("font_style")) {
    std::string_view text = slant->is_string() ? std::string_view(slant->as_string()) : std::string_view {};
    if (text == "normal") style.font_style = loom::text::FontStyle::Normal;
    else if (text == "italic") style.font_style = loom::text::FontStyle::Italic;
    else if (text == "oblique") style.font_style = loom::text::FontStyle::Oblique;
    else return xstd::error("font_style must be \"normal\", \"italic\" or \"oblique\"");
  }
  return style;
}

xstd::Result<SyntaxTheme> read_theme(const xjson::Value& value) {
  if (!value.is_object()) return xstd::error("a theme must be an object");
  const xjson::Value* name = value.find("name");
  if (!name || !name->is_string()) return xstd::error("a theme needs a name");
  SyntaxTheme theme;
  theme.name = xstd::SharedString(name->as_string());
  const xjson::Value* appearance = value.find("appearance");
  theme.appearance = appearance && appearance->is_string() && appearance->as_string() == "dark"
                         ? SyntaxThemeAppearance::Dark
                         : SyntaxThemeAppearance::Light;
  theme.background = TRY(read_optional_color(value, "background"));
  theme.foreground = TRY(read_optional_color(value, "foreground"));
  if (const xjson::Value* highlights = value.find("highlights")) {
    if (!highlights->is_object()) return xstd::error("highlights must be an object");
    for (const auto& member : highlights->as_object())
      theme.highlights.emplace_back(member.key, TRY(read_style(member.key, member.value)));
  }
  return theme;
}

}  // namespace

std::optional<HighlightStyle> SyntaxTheme::style_for(std::string_view capture_name) const {
  while (true) {
    for (const auto& [name, style] : highlights)
      if (name == capture_name) return style;
    auto dot = capture_name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    capture_name = capture_name.substr(0, dot);
  }
}

const std::vector<std::string_view>& highlight_capture_names() {
  static const std::vector<std::string_view> names {
      "attribute",   "boolean",       "comment",        "comment.doc", "constant",    "constant.builtin",
      "constructor", "embedded",      "emphasis",       "emphasis.strong", "enum",    "escape",
      "function",    "function.builtin", "function.method", "keyword", "label",       "link_text",
      "link_uri",    "module",        "number",         "operator",    "property",    "punctuation",
      "punctuation.bracket", "punctuation.delimiter", "punctuation.list_marker", "punctuation.special",
      "string",      "string.escape", "string.regex",   "string.special", "string.special.symbol", "tag",
      "text.literal", "title",        "type",           "type.builtin", "variable",   "variable.builtin",
      "variable.parameter", "variable.special",
  };
  return names;
}

xstd::Result<std::vector<SyntaxTheme>> parse_theme_pack(std::string_view json) {
  xjson::Value pack = TRY(xjson::parse(json));
  const xjson::Value* themes = pack.is_object() ? pack.find("themes") : nullptr;
  if (!themes || !themes->is_array()) return xstd::error("a theme pack needs a list of themes");
  std::vector<SyntaxTheme> result;
  for (const xjson::Value& theme : themes->as_array()) result.push_back(TRY(read_theme(theme)));
  return result;
}

const std::vector<SyntaxTheme>& syntax_themes() {
  static const std::vector<SyntaxTheme> themes = [] {
    std::vector<SyntaxTheme> all;
    for (const TextAsset& asset : text_assets()) {
      if (!asset.key.starts_with(kPackPrefix)) continue;
      auto pack = parse_theme_pack(asset.text);
      if (!pack) {
        XLOG_ERROR("syntax::syntax_theme", "failed to read theme pack {}: {}", asset.key, pack.error().message());
        continue;
      }
      for (SyntaxTheme& theme : *pack) all.push_back(std::move(theme));
    }
    return all;
  }();
  return themes;
}

const SyntaxTheme& default_light_syntax_theme() {
  static const SyntaxTheme* theme = find_in_list("macOS Classic Light");
  if (!theme) xstd::panic("Github Light syntax theme must be provided");
  return *theme;
}

const SyntaxTheme& default_dark_syntax_theme() {
  static const SyntaxTheme* theme = find_in_list("macOS Classic Dark");
  if (!theme) xstd::panic("Github Dark syntax theme must be provided");
  return *theme;
}

std::optional<SyntaxTheme> find_syntax_theme(std::string_view name) {
  if (const SyntaxTheme* theme = find_in_list(name)) return *theme;
  return std::nullopt;
}

}  // namespace syntax
