#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/hex.h"
#include "syntax/syntax_assets.h"
#include "syntax/syntax_theme.h"
#include "xlog/xlog.h"

namespace {

using syntax::SyntaxTheme;
using syntax::ThemeMode;

constexpr std::string_view kTarget = "syntax::syntax_theme::syntax_theme";

std::vector<std::string> names(const std::vector<SyntaxTheme>& themes) {
  std::vector<std::string> out;
  for (const SyntaxTheme& t : themes) out.emplace_back(t.name.view());
  return out;
}

TEST(SyntaxThemes, TheBuiltInListInPackOrder) {
  const std::vector<std::string> expected {
      "0x96f",
      "1984 Cyberpunk", "1984 Orwellian", "1984", "1984 Unbolded", "1984 Fancy", "1984 Light",
      "Anya",
      "Catbox Latte", "Catbox Dark",
      "Catppuccin Latte", "Catppuccin Frappé", "Catppuccin Macchiato", "Catppuccin Mocha",
      "Dracula", "Dracula Solid", "Dracula Light (Alucard)",
      "Arrakis Day", "Arrakis Night",
      "Github Light", "Github Light Colorblind", "Github Light High Contrast", "Github Light Tritanopia",
      "Github Dark", "Github Dark Colorblind", "Github Dark High Contrast", "Github Dark Tritanopia",
      "Github Dark Dimmed",
      "Nord Dark", "Nord Light",
      "One Dark Pro",
      "Solarized Dark", "Solarized Light",
      "Sonokai", "Sonokai Maia", "Sonokai Shusia", "Sonokai Atlantis", "Sonokai Espresso", "Sonokai Andromeda",
      "Tokyo Night", "Tokyo Night Light", "Tokyo Night Storm", "Tokyo Night Moon",
      "macOS Classic Light", "macOS Classic Dark",
  };
  const auto& themes = syntax::syntax_themes();
  EXPECT_EQ(names(themes), expected);
  EXPECT_EQ(&syntax::syntax_themes(), &themes);
  std::size_t dark = 0;
  for (const SyntaxTheme& t : themes) {
    dark += t.theme_mode == ThemeMode::Dark;
    SCOPED_TRACE(std::string(t.name.view()));
    // What every built-in theme sets and leaves.
    EXPECT_FALSE(t.color || t.background || t.active_line_background || t.hint_border);
    for (auto set : {&SyntaxTheme::comment, &SyntaxTheme::constant, &SyntaxTheme::keyword, &SyntaxTheme::number,
                     &SyntaxTheme::string, &SyntaxTheme::tag})
      EXPECT_TRUE((t.*set).has_value());
    for (auto unset : {&SyntaxTheme::comment_doc, &SyntaxTheme::emphasis_strong, &SyntaxTheme::punctuation_bracket,
                       &SyntaxTheme::string_escape, &SyntaxTheme::tag_doctype, &SyntaxTheme::variable_special})
      EXPECT_FALSE((t.*unset).has_value());
  }
  EXPECT_EQ(dark, 32u);
  EXPECT_EQ(themes[0].theme_mode, ThemeMode::Dark);
}

TEST(SyntaxThemes, TheMacOsClassicPairAsGiven) {
  auto hex = [](std::string_view text) { return color::color_from_hex(text).value().to_hsla(); };
  const SyntaxTheme& light = syntax::syntax_themes()[43];
  const SyntaxTheme& dark = syntax::syntax_themes()[44];
  ASSERT_EQ(light.name, "macOS Classic Light");
  ASSERT_EQ(dark.name, "macOS Classic Dark");
  EXPECT_EQ(light.theme_mode, ThemeMode::Light);
  EXPECT_EQ(light.comment->color, hex("#007fffff"));
  EXPECT_EQ(light.link_uri->font_style, syntax::SyntaxFontStyle::Italic);
  EXPECT_EQ(light.link_text->font_style, syntax::SyntaxFontStyle::Normal);
  EXPECT_EQ(light.variable->color, hex("#333333ff"));
  EXPECT_FALSE(light.title->font_weight.has_value());
  EXPECT_EQ(dark.title->color, hex("#fdd888ff"));
  EXPECT_EQ(dark.title->font_weight, loom::text::FontWeight {600});
  EXPECT_EQ(dark.property->color, hex("#cacccaff"));
  EXPECT_EQ(dark.type_->color, hex("#c75828ff"));
  EXPECT_FALSE(dark.variable.has_value());
  EXPECT_FALSE(dark.operator_.has_value());
}

TEST(SyntaxThemes, FindingByExactName) {
  auto github = syntax::find_syntax_theme("Github Dark");
  ASSERT_TRUE(github);
  EXPECT_EQ(*github, syntax::syntax_themes()[23]);
  for (const char* name : {"github dark", "Github Dark ", "", "Nord"}) EXPECT_FALSE(syntax::find_syntax_theme(name)) << name;
  // Modes are not looked at: a dark theme can fill the light slot.
  EXPECT_EQ(syntax::find_syntax_theme("Nord Dark")->theme_mode, ThemeMode::Dark);
}

TEST(SyntaxThemes, TheDefaults) {
  EXPECT_EQ(syntax::default_light_syntax_theme(), syntax::syntax_themes()[43]);
  EXPECT_EQ(syntax::default_dark_syntax_theme(), syntax::syntax_themes()[44]);
  EXPECT_EQ(&syntax::default_dark_syntax_theme(), &syntax::default_dark_syntax_theme());
}

TEST(SyntaxThemes, TheEmbeddedPacksKeepTheirLineEnds) {
  std::size_t packs = 0;
  for (const syntax::TextAsset& asset : syntax::text_assets()) {
    if (!asset.key.starts_with("syntax_theme_packs/")) continue;
    ++packs;
    EXPECT_NE(asset.text.find("\r\n"), std::string_view::npos) << asset.key;
  }
  EXPECT_EQ(packs, 14u);
}

TEST(SyntaxThemes, LoadingLogsFourKindsOfLines) {
  // The shared list loads (and logs) once, on first use: outside the capture.
  const std::vector<SyntaxTheme>& shared = syntax::syntax_themes();
  xlog::ScopedCapture capture;
  const std::vector<SyntaxTheme> themes = syntax::load_syntax_themes();
  EXPECT_EQ(themes, shared);
  std::size_t paths = 0, packs = 0, lists = 0, lengths = 0;
  for (const auto& r : capture.records()) {
    ASSERT_EQ(r.target, kTarget);
    paths += r.message.starts_with("path=");
    packs += r.message.starts_with("syntax_theme_pack=Ok(SyntaxThemePack {");
    lists += r.message.starts_with("syntax_theme_packs=[SyntaxThemePack {");
    lengths += r.message == "syntax_themes.len=45";
  }
  EXPECT_EQ(paths, 14u);
  EXPECT_EQ(packs, 14u);
  EXPECT_EQ(lists, 1u);
  EXPECT_EQ(lengths, 1u);
  EXPECT_TRUE(capture.contains(kTarget, "path=macOS Classic.json"));
}

TEST(SyntaxThemes, ABadPackIsLeftOut) {
  const std::string one = R"({"name": "One", "syntax_themes": [{"name": "A", "theme_mode": "DARK"}, {"name": "B", "theme_mode": "LIGHT"}]})";
  const std::string bad_colour =
      R"({"name": "Bad", "syntax_themes": [{"name": "C", "theme_mode": "DARK"}, {"name": "D", "theme_mode": "DARK", "tag": {"color": "#12345"}}]})";
  const std::string not_utf8 = "{\"name\": \"\xff\", \"syntax_themes\": [{\"name\": \"E\", \"theme_mode\": \"DARK\"}]}";
  const std::string three = R"({"name": "Three", "author": "X", "url": null, "syntax_themes": [{"name": "F", "theme_mode": "DARK"}]})";
  xlog::ScopedCapture capture;
  const auto themes = syntax::load_syntax_themes(
      {{"1.json", one}, {"2.json", bad_colour}, {"3.json", not_utf8}, {"4.json", three}, {"5.json", "{}"}});
  EXPECT_EQ(names(themes), (std::vector<std::string> {"A", "B", "F"}));
  EXPECT_TRUE(capture.contains(kTarget, "syntax_theme_pack=Err(\"invalid RGBA hex color: '#12345'"));
  EXPECT_TRUE(capture.contains(kTarget, "syntax_theme_pack=Err(\"missing field `name`"));
  EXPECT_TRUE(capture.contains(kTarget, "path=3.json"));
  std::size_t pack_lines = 0;
  for (const auto& r : capture.records()) pack_lines += r.message.starts_with("syntax_theme_pack=");
  // The file that is not UTF-8 gets its path line only.
  EXPECT_EQ(pack_lines, 4u);
  EXPECT_TRUE(capture.contains(kTarget, "syntax_themes.len=3"));
  EXPECT_TRUE(syntax::load_syntax_themes({}).empty());
}

}  // namespace
