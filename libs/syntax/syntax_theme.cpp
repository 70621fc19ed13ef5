/*
 * Reads code themes, theme packs and single style values from JSON, and prints them as debug text.
 * The field lists describe the records once, and the read and debug functions below are thin calls
 * into xjson that differ in the type they name. Font weights belong to another namespace, so their
 * hooks are declared at the top, ahead of the records, and defined at the end.
 */
#include "syntax/syntax_theme.h"

#include "color/json.h"
#include "xjson/record.h"
#include "xjson/theme_mode.h"

// NOTE: the JSON hooks stay out of the header, so that the records' users
// do not pull in the JSON layer; argument-dependent lookup finds them here.
namespace loom::text {
// A weight is any JSON number, as the nearest 32-bit float.
bool xjson_read(const xjson::Value& value, FontWeight& out, xjson::Cx& cx);
// These hooks must stay in FontWeight's own namespace, because argument-dependent lookup searches
// the namespaces of the argument types.
bool xjson_scan(xjson::Scanner& scanner, FontWeight& out);
void xjson_write(xjson::Writer& writer, const FontWeight& value);
void xjson_debug(xjson::DebugWriter& writer, const FontWeight& value);
}  // namespace loom::text

namespace syntax {

XJSON_DECLARE_ENUM(SyntaxFontStyle);
XJSON_DECLARE_RECORD(SyntaxItemStyle);
// Its members enum_, operator_ and type_ are renamed to the bare words in the field list below.
// enum and operator are C++ keywords, so no member could carry those names directly.
XJSON_DECLARE_RECORD(SyntaxTheme);
XJSON_DECLARE_RECORD(SyntaxThemePack);

// Each style has two spellings, one in capitals and one in mixed case, and a new enumerator needs
// both.
XJSON_ENUM(SyntaxFontStyle,
    { "NORMAL", "Normal" },
    { "ITALIC", "Italic" },
    { "OBLIQUE", "Oblique" },
    { "UNDERLINE", "Underline" })

XJSON_RECORD(SyntaxItemStyle, "SyntaxItemStyle",
    XJSON_FIELD(color),
    XJSON_FIELD(font_style),
    XJSON_FIELD(font_weight))

XJSON_RECORD(SyntaxTheme, "SyntaxTheme",
    XJSON_FIELD(name),
    XJSON_FIELD(theme_mode),
    XJSON_FIELD(color),
    XJSON_FIELD(background),
    XJSON_FIELD(active_line_background),
    XJSON_FIELD(line_number_color),
    XJSON_FIELD(line_number_active_color),
    XJSON_FIELD(notice_color),
    XJSON_FIELD(notice_background),
    XJSON_FIELD(notice_border),
    XJSON_FIELD(danger_color),
    XJSON_FIELD(danger_background),
    XJSON_FIELD(danger_border),
    XJSON_FIELD(warning_color),
    XJSON_FIELD(warning_background),
    XJSON_FIELD(warning_border),
    XJSON_FIELD(success_color),
    XJSON_FIELD(success_background),
    XJSON_FIELD(success_border),
    XJSON_FIELD(hint_color),
    XJSON_FIELD(hint_background),
    XJSON_FIELD(hint_border),
    XJSON_FIELD(attribute),
    XJSON_FIELD(boolean),
    XJSON_FIELD(comment),
    XJSON_FIELD(comment_doc),
    XJSON_FIELD(constant),
    XJSON_FIELD(constructor),
    XJSON_FIELD(embedded),
    XJSON_FIELD(emphasis),
    XJSON_FIELD(emphasis_strong),
    XJSON_FIELD(enum_).rename("enum"),
    XJSON_FIELD(function),
    XJSON_FIELD(hint),
    XJSON_FIELD(keyword),
    XJSON_FIELD(label),
    XJSON_FIELD(link_text),
    XJSON_FIELD(link_uri),
    XJSON_FIELD(number),
    XJSON_FIELD(operator_).rename("operator").debug_as("operator"),
    XJSON_FIELD(predictive),
    XJSON_FIELD(preproc),
    XJSON_FIELD(primary),
    XJSON_FIELD(property),
    XJSON_FIELD(punctuation),
    XJSON_FIELD(punctuation_bracket),
    XJSON_FIELD(punctuation_delimiter),
    XJSON_FIELD(punctuation_list_marker),
    XJSON_FIELD(punctuation_special),
    XJSON_FIELD(string),
    XJSON_FIELD(string_escape),
    XJSON_FIELD(string_regex),
    XJSON_FIELD(string_special),
    XJSON_FIELD(string_special_symbol),
    XJSON_FIELD(tag),
    XJSON_FIELD(tag_doctype),
    XJSON_FIELD(text_literal),
    XJSON_FIELD(title),
    XJSON_FIELD(type_).rename("type"),
    XJSON_FIELD(variable),
    XJSON_FIELD(variable_special),
    XJSON_FIELD(variant))

XJSON_RECORD(SyntaxThemePack, "SyntaxThemePack",
    XJSON_FIELD(name),
    XJSON_FIELD(author),
    XJSON_FIELD(url),
    XJSON_FIELD(syntax_themes))

xstd::Result<SyntaxThemePack> parse_syntax_theme_pack(std::string_view json) {
  // A failure comes back inside the Result, so callers check it before they use the pack.
  return xjson::from_str<SyntaxThemePack>(json);
}

xstd::Result<SyntaxTheme> read_syntax_theme(std::string_view json) { return xjson::from_str<SyntaxTheme>(json); }

// The answer has two layers: the Result tells whether the read worked, and the optional inside it
// may still be empty. Callers have to check both before they use the style. The color, font style
// and weight readers below work the same way.
xstd::Result<std::optional<SyntaxItemStyle>> read_syntax_item_style(std::string_view json) {
  return xjson::from_str<std::optional<SyntaxItemStyle>>(json);
}

xstd::Result<std::optional<color::Hsla>> read_theme_color(std::string_view json) {
  return xjson::from_str<std::optional<color::Hsla>>(json);
}

xstd::Result<std::optional<SyntaxFontStyle>> read_syntax_font_style(std::string_view json) {
  return xjson::from_str<std::optional<SyntaxFontStyle>>(json);
}

xstd::Result<std::optional<loom::text::FontWeight>> read_font_weight(std::string_view json) {
  return xjson::from_str<std::optional<loom::text::FontWeight>>(json);
}

// There is no optional here, so a successful read always holds a mode.
xstd::Result<ThemeMode> read_theme_mode(std::string_view json) { return xjson::from_str<ThemeMode>(json); }

// The overloads are chosen by argument type alone; the one for a vector prints a whole list of
// packs in one text.
std::string debug_text(const SyntaxThemePack& pack) { return xjson::to_debug(pack); }
std::string debug_text(const std::vector<SyntaxThemePack>& packs) { return xjson::to_debug(packs); }
std::string debug_text(const SyntaxTheme& theme) { return xjson::to_debug(theme); }
std::string debug_text(const SyntaxItemStyle& style) { return xjson::to_debug(style); }

// Prints the outcome of a parse, whether it worked or not: the pack inside "Ok", or only the
// error's message inside "Err".
std::string debug_text(const xstd::Result<SyntaxThemePack>& read) {
  std::string out;
  // The writer is built over `out`, so `out` is declared first and outlives it.
  xjson::DebugWriter d(out);
  if (read) {
    // The pack is dereferenced only in this branch, where the Result is known to hold one.
    d.wrapped("Ok", [&] { xjson::debug(d, *read); });
  } else {
    d.wrapped("Err", [&] { d.text(read.error().message()); });
  }
  return out;
}

// Accepts null and answers it with an empty optional; otherwise the caller gets a copy and no
// longer depends on the pointer.
std::optional<SyntaxTheme> syntax_theme_clone(const SyntaxTheme* theme) {
  if (!theme) return std::nullopt;
  return *theme;
}

}  // namespace syntax

namespace loom::text {

// Fills the weight's single number from a value that is already parsed, and returns read_f32's own
// success or failure.
bool xjson_read(const xjson::Value& value, FontWeight& out, xjson::Cx& cx) { return xjson::read_f32(value, out.value, cx); }

// Does the same straight from the scanner, so both ways of reading accept a bare number and must
// be kept in step.
bool xjson_scan(xjson::Scanner& scanner, FontWeight& out) { return xjson::scan(scanner, out.value); }

// Writes the bare number, with no object around it, which is the form the two reading hooks take.
void xjson_write(xjson::Writer& writer, const FontWeight& value) { writer.f32(value.value); }

// Debug text names the type, unlike the JSON: a weight of 700 is a plain number there but is
// wrapped in "FontWeight" here.
void xjson_debug(xjson::DebugWriter& writer, const FontWeight& value) {
  writer.wrapped("FontWeight", [&] { writer.f32(value.value); });
}

}  // namespace loom::text
