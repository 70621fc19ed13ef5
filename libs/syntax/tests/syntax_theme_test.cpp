#include "syntax/syntax_theme.h"

#include <gtest/gtest.h>

namespace {

TEST(SyntaxTheme, BuiltInThemesStartWithTheLightDefault) {
  const auto& themes = syntax::syntax_themes();
  ASSERT_GE(themes.size(), 2u);
  EXPECT_EQ(themes.front().name.view(), "macOS Classic Light");
  EXPECT_EQ(syntax::default_light_syntax_theme().name.view(), "macOS Classic Light");
  EXPECT_EQ(syntax::default_dark_syntax_theme().name.view(), "macOS Classic Dark");
  EXPECT_EQ(syntax::default_dark_syntax_theme().appearance, syntax::SyntaxThemeAppearance::Dark);
  EXPECT_TRUE(syntax::default_dark_syntax_theme().background.has_value());
  EXPECT_FALSE(syntax::find_syntax_theme("macos classic light").has_value());
  // Every styled name is one the highlighter knows.
  for (const auto& theme : themes)
    for (const auto& [name, style] : theme.highlights) {
      const auto& known = syntax::highlight_capture_names();
      EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
    }
}

TEST(SyntaxTheme, CaptureNamesFallBackToTheirShorterForms) {
  auto theme = syntax::parse_theme_pack(R"({"themes": [{"name": "T", "highlights": {
      "function": {"color": "#ff0000"}, "function.method.call": {"font_weight": 700}}}]})");
  ASSERT_TRUE(theme) << theme.error().message();
  const syntax::SyntaxTheme& t = theme->front();
  ASSERT_TRUE(t.style_for("function.method").has_value());
  EXPECT_TRUE(t.style_for("function.method")->color.has_value());
  EXPECT_FALSE(t.style_for("function.method.call")->color.has_value());
  EXPECT_EQ(t.style_for("function.method.call")->font_weight->value, 700);
  EXPECT_FALSE(t.style_for("functional").has_value());
  EXPECT_FALSE(t.style_for("keyword").has_value());
}

TEST(SyntaxTheme, BadPacksAreErrors) {
  const char* packs[] = {
      R"([])",
      R"({"themes": [{"highlights": {}}]})",
      R"({"themes": [{"name": "T", "background": "#zzz"}]})",
      R"({"themes": [{"name": "T", "highlights": {"comment": {"font_style": "wobbly"}}}]})",
      R"({"themes": [{"name": "T", "highlights": {"comment": 3}}]})",
  };
  for (const char* pack : packs) EXPECT_FALSE(syntax::parse_theme_pack(pack)) << pack;
}

}  // namespace
