#include "syntax/syntax_theme.h"

#include <gtest/gtest.h>

#include <string>

#include "color/hex.h"

namespace {

using syntax::SyntaxFontStyle;
using syntax::SyntaxTheme;
using syntax::SyntaxThemePack;
using syntax::ThemeMode;

color::Hsla hex(std::string_view text) { return color::color_from_hex(text).value().to_hsla(); }

// A pack of one theme whose object body (after the two required keys) is
// `rest`.
std::string pack_with(std::string_view rest) {
  return std::string(R"({"name": "P", "syntax_themes": [{"name": "T", "theme_mode": "DARK")") +
         std::string(rest.empty() ? "" : ", ") + std::string(rest) + "}]}";
}

const SyntaxTheme& only_theme(const xstd::Result<SyntaxThemePack>& pack) {
  EXPECT_TRUE(pack) << pack.error().message();
  EXPECT_EQ(pack->syntax_themes.size(), 1u);
  return pack->syntax_themes.front();
}

TEST(SyntaxThemeReader, AThemeWithOnlyItsNameAndModeSetsNothingElse) {
  auto pack = syntax::parse_syntax_theme_pack(pack_with(""));
  const SyntaxTheme& theme = only_theme(pack);
  SyntaxTheme expected;
  expected.name = "T";
  expected.theme_mode = ThemeMode::Dark;
  EXPECT_EQ(theme, expected);
  EXPECT_EQ(pack->name, "P");
  EXPECT_FALSE(pack->author.has_value());
  EXPECT_FALSE(pack->url.has_value());
}

TEST(SyntaxThemeReader, ReadsEveryKindOfField) {
  auto pack = syntax::parse_syntax_theme_pack(R"({"name": "P", "author": "A", "url": null, "syntax_themes": [{
      "name": "T", "theme_mode": "LIGHT", "color": "#102030", "background": "#abc", "hint_border": null,
      "comment": {"color": "#00ff00ff", "font_style": "ITALIC", "font_weight": null},
      "enum": {"font_weight": 700}, "type": {"font_style": {"UNDERLINE": null}},
      "operator": {"color": "#12345678"}, "title": {"font_weight": 600.0},
      "enum_": {"font_weight": 100}, "type_": 3, "polychromies": [1, {"x": null}]}]})");
  const SyntaxTheme& theme = only_theme(pack);
  EXPECT_EQ(pack->author, "A");
  EXPECT_EQ(theme.theme_mode, ThemeMode::Light);
  EXPECT_EQ(theme.color, hex("#102030"));
  EXPECT_EQ(theme.background, hex("#aabbcc"));
  EXPECT_FALSE(theme.hint_border.has_value());
  ASSERT_TRUE(theme.comment);
  EXPECT_EQ(theme.comment->color, hex("#00ff00"));
  EXPECT_EQ(theme.comment->font_style, SyntaxFontStyle::Italic);
  EXPECT_FALSE(theme.comment->font_weight.has_value());
  // "enum_" and "type_" name no field: skipped, whatever their value.
  ASSERT_TRUE(theme.enum_);
  EXPECT_EQ(theme.enum_->font_weight, loom::text::FontWeight {700});
  ASSERT_TRUE(theme.type_);
  EXPECT_EQ(theme.type_->font_style, SyntaxFontStyle::Underline);
  EXPECT_EQ(theme.operator_->color, hex("#12345678"));
  EXPECT_EQ(theme.title->font_weight, loom::text::FontWeight {600});
}

TEST(SyntaxThemeReader, AStyleOfNullsIsSetButEmpty) {
  auto set_pack = syntax::parse_syntax_theme_pack(pack_with(R"("keyword": {"color": null, "font_style": null, "font_weight": null})"));
  const SyntaxTheme& set = only_theme(set_pack);
  ASSERT_TRUE(set.keyword.has_value());
  EXPECT_EQ(*set.keyword, syntax::SyntaxItemStyle {});
  auto unset_pack = syntax::parse_syntax_theme_pack(pack_with(R"("keyword": null)"));
  const SyntaxTheme& unset = only_theme(unset_pack);
  EXPECT_FALSE(unset.keyword.has_value());
}

TEST(SyntaxThemeReader, RecordsInTheirArrayForm) {
  // A style as its three values; a theme as all 62.
  std::string theme = R"(["T", "DARK")";
  for (int i = 0; i < 20; ++i) theme += ", null";
  theme += R"(, ["#ff0000", "OBLIQUE", 800])";
  for (int i = 0; i < 39; ++i) theme += ", null";
  theme += "]";
  auto read = syntax::read_syntax_theme(theme);
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_TRUE(read->attribute);
  EXPECT_EQ(read->attribute->font_style, SyntaxFontStyle::Oblique);
  EXPECT_EQ(read->attribute->font_weight, loom::text::FontWeight {800});
  auto pack = syntax::parse_syntax_theme_pack("[\"P\", null, \"u\", [" + theme + "]]");
  ASSERT_TRUE(pack) << pack.error().message();
  EXPECT_EQ(pack->url, "u");
  EXPECT_EQ(pack->syntax_themes.size(), 1u);
}

TEST(SyntaxThemeReader, BadDocumentsFailWithThePlaceAndTheRule) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases {
      {"missing theme mode", R"({"name": "P", "syntax_themes": [{"name": "T"}]})",
       "missing field `theme_mode` at line 1 column 45"},
      {"missing theme name", R"({"name": "P", "syntax_themes": [{"theme_mode": "DARK"}]})", "missing field `name`"},
      {"missing themes", R"({"name": "P"})", "missing field `syntax_themes` at line 1 column 13"},
      {"duplicate key", pack_with(R"("name": "U")"), "duplicate field `name`"},
      {"duplicate pack key", R"({"name": "P", "name": "Q", "syntax_themes": []})", "duplicate field `name`"},
      {"short theme array", R"({"name": "P", "syntax_themes": [["T", "DARK"]]})",
       "invalid length 2, expected struct SyntaxTheme with 62 elements"},
      {"short pack array", R"(["P"])", "invalid length 1, expected struct SyntaxThemePack with 4 elements"},
      {"short style array", pack_with(R"("tag": ["#fff"])"),
       "invalid length 1, expected struct SyntaxItemStyle with 3 elements"},
      {"long style array", pack_with(R"("tag": ["#fff", null, null, null])"), "invalid length 4"},
      {"theme not a record", R"({"name": "P", "syntax_themes": [7]})", "expected struct SyntaxTheme"},
      {"pack not a record", R"("pack")", "expected struct SyntaxThemePack"},
      {"style not a record", pack_with(R"("tag": true)"), "expected struct SyntaxItemStyle"},
      {"colour not a string", pack_with(R"("color": 255)"), "expected a string in the format #rrggbb or #rrggbbaa"},
      {"five hex digits", pack_with(R"("color": "#12345")"), "invalid RGBA hex color: '#12345'"},
      {"weight as a string", pack_with(R"("tag": {"font_weight": "600"})"), "expected f32"},
      {"slant in lower case", pack_with(R"("tag": {"font_style": "italic"})"),
       "unknown variant `italic`, expected one of `NORMAL`, `ITALIC`, `OBLIQUE`, `UNDERLINE`"},
      {"mode unknown", R"({"name": "P", "syntax_themes": [{"name": "T", "theme_mode": "DIM"}]})",
       "unknown variant `DIM`, expected `LIGHT` or `DARK`"},
      {"mode null", R"({"name": "P", "syntax_themes": [{"name": "T", "theme_mode": null}]})", "at line 1"},
      {"name null", R"({"name": null, "syntax_themes": []})", "expected a string"},
      {"second document", R"({"name": "P", "syntax_themes": []} {})", "trailing characters at line 1 column 36"},
      {"broken JSON", "{\"name\": \"P\",\r\n \"syntax_themes\": [", "at line 2 column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pack = syntax::parse_syntax_theme_pack(c.text);
    ASSERT_FALSE(pack);
    EXPECT_NE(pack.error().message().find(c.error), std::string::npos) << pack.error().message();
  }
}

TEST(SyntaxThemeReader, OneBadThemeFailsTheWholePack) {
  auto pack = syntax::parse_syntax_theme_pack(R"({"name": "P", "syntax_themes": [
      {"name": "A", "theme_mode": "DARK"}, {"name": "B", "theme_mode": "DARK", "tag": {"color": "#1234"}},
      {"name": "C", "theme_mode": "DARK", "tag": {"color": "#12345"}}]})");
  EXPECT_FALSE(pack);
}

TEST(SyntaxThemeReader, BlanksAfterTheDocumentAndEmptyPacks) {
  for (const char* text : {"{\"name\": \"P\", \"syntax_themes\": []}\r\n", "\t{\"name\": \"P\", \"syntax_themes\": []} \n"}) {
    auto pack = syntax::parse_syntax_theme_pack(text);
    ASSERT_TRUE(pack) << pack.error().message();
    EXPECT_TRUE(pack->syntax_themes.empty());
  }
}

TEST(SyntaxThemeReader, ThePartsReadAlone) {
  EXPECT_EQ(syntax::read_theme_color("null").value(), std::nullopt);
  EXPECT_EQ(syntax::read_theme_color(R"("#0000ff")").value(), hex("#0000ff"));
  EXPECT_EQ(syntax::read_syntax_font_style(R"({"ITALIC": null})").value(), SyntaxFontStyle::Italic);
  EXPECT_EQ(syntax::read_syntax_font_style("null").value(), std::nullopt);
  EXPECT_FALSE(syntax::read_syntax_font_style(R"({"ITALIC": 1})"));
  EXPECT_EQ(syntax::read_font_weight("600").value(), syntax::read_font_weight("600.0").value());
  EXPECT_EQ(syntax::read_font_weight("-1.5").value(), loom::text::FontWeight {-1.5f});
  EXPECT_EQ(syntax::read_font_weight("100000").value(), loom::text::FontWeight {100000});
  EXPECT_EQ(syntax::read_theme_mode(R"({"DARK": null})").value(), ThemeMode::Dark);
  EXPECT_FALSE(syntax::read_theme_mode("null"));
  EXPECT_EQ(syntax::read_syntax_item_style("null").value(), std::nullopt);
  EXPECT_EQ(syntax::read_syntax_item_style("{}").value(), syntax::SyntaxItemStyle {});
}

TEST(SyntaxThemeReader, DebugFormsNameEveryField) {
  auto pack = syntax::parse_syntax_theme_pack(pack_with(R"("enum": {"font_style": "UNDERLINE", "font_weight": 700})"));
  const std::string text = syntax::debug_text(*pack);
  EXPECT_TRUE(text.starts_with(R"(SyntaxThemePack { name: "P", author: None, url: None, syntax_themes: [SyntaxTheme { name: "T", theme_mode: Dark, color: None,)"))
      << text;
  for (const char* field : {" enum_: Some(SyntaxItemStyle { color: None, font_style: Some(Underline), font_weight: Some(FontWeight(700.0)) })",
                            " type_: None", " operator: None", " variant: None", " hint_border: None"})
    EXPECT_NE(text.find(field), std::string::npos) << field;
  EXPECT_EQ(syntax::debug_text(pack->syntax_themes.front()).find("SyntaxTheme { name: \"T\""), 0u);
  EXPECT_EQ(syntax::debug_text(syntax::SyntaxItemStyle {std::nullopt, SyntaxFontStyle::Normal, std::nullopt}),
            "SyntaxItemStyle { color: None, font_style: Some(Normal), font_weight: None }");
  EXPECT_TRUE(syntax::debug_text(pack).starts_with("Ok(SyntaxThemePack {"));
  EXPECT_EQ(syntax::debug_text(syntax::parse_syntax_theme_pack("[] 1")), "Err(\"trailing characters at line 1 column 4\")");
  // The list's form, as the loader logs it.
  EXPECT_TRUE(syntax::debug_text(std::vector<SyntaxThemePack> {*pack}).starts_with("[SyntaxThemePack {"));
}

TEST(SyntaxThemeClone, CopiesEveryFieldAndSharesTheName) {
  const SyntaxTheme& source = syntax::default_dark_syntax_theme();
  EXPECT_FALSE(syntax::syntax_theme_clone(nullptr).has_value());
  std::optional<SyntaxTheme> copy = syntax::syntax_theme_clone(&source);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, source);
  EXPECT_EQ(copy->name.view().data(), source.name.view().data());
}

}  // namespace
