#include "loom/text/text_system.h"

#include <gtest/gtest.h>

#include "counting_text_system.h"
#include "pinned_text_system.h"

namespace loom_linux::text {
namespace {

using loom::geometry::AbsoluteLength;
using loom::geometry::Pixels;
using color::Hsla;
using loom::style::TextStyle;
using loom::text::Font;
using loom::text::LineRun;
using loom::text::SpanStyle;
using loom::text::SpanStyleRun;
using loom::text::TextSystem;

class TextSystemTest : public ::testing::Test {
 protected:
  static Font family(const char* name) {
    Font font;
    font.family = xstd::SharedString(std::string_view(name));
    return font;
  }
  TextStyle plex_style() const {
    TextStyle style;
    style.font_family = xstd::SharedString("IBM Plex Sans");
    return style;
  }

  test_fonts::PinnedFonts fonts;
  std::shared_ptr<test_fonts::CountingTextSystem> platform =
      std::make_shared<test_fonts::CountingTextSystem>(fonts.make_text_system());
  TextSystem text_system {platform, TextSystem::default_fallbacks()};
};

TEST_F(TextSystemTest, AFailedLookupIsCachedAndTheFallbackServes) {
  Font unknown = family("No Such Family Anywhere");
  ASSERT_FALSE(text_system.cached_font_id(unknown));
  int calls = platform->font_id_calls;
  auto again = text_system.cached_font_id(unknown);
  ASSERT_FALSE(again);
  EXPECT_FALSE(again.error().display().empty());
  EXPECT_EQ(platform->font_id_calls, calls);

  loom::text::FontId fallback = text_system.font_id(unknown);
  EXPECT_EQ(fallback, *text_system.cached_font_id(TextSystem::default_fallbacks().front()));
  calls = platform->font_id_calls;
  EXPECT_EQ(text_system.font_id(unknown), fallback);
  EXPECT_EQ(platform->font_id_calls, calls);
}

TEST_F(TextSystemTest, MetricsAndRasterBoundsAreAskedOnce) {
  loom::text::FontId id = text_system.font_id(family("IBM Plex Sans"));
  auto first = text_system.font_metrics(id);
  auto second = text_system.font_metrics(id);
  EXPECT_EQ(first.units_per_em, second.units_per_em);
  EXPECT_GT(first.units_per_em, 0u);
  EXPECT_EQ(platform->font_metrics_calls, 1);

  auto glyph = platform->glyph_for_char(id, U'g');
  ASSERT_TRUE(glyph);
  loom::text::RenderGlyphParams params {.font_id = id, .glyph_id = *glyph, .font_size = 16};
  auto bounds = text_system.raster_bounds(params);
  ASSERT_TRUE(bounds) << bounds.error().display_chain();
  EXPECT_EQ(*text_system.raster_bounds(params), *bounds);
  EXPECT_EQ(platform->raster_bounds_calls, 1);
}

TEST(TextSystemDeathTest, NothingResolvingStopsWithTheFallbackFamilies) {
  test_fonts::PinnedFonts fonts;
  auto platform = fonts.make_text_system();
  Font missing;
  missing.family = xstd::SharedString("Missing One");
  Font other;
  other.family = xstd::SharedString("Missing Two");
  TextSystem text_system(platform, {other, other});
  EXPECT_DEATH(text_system.font_id(missing),
               "failed to resolve font 'Missing One' or any of the fallbacks: Missing Two, Missing Two");
}

TEST_F(TextSystemTest, RemFontSizeAndTheDefaultLineHeight) {
  TextStyle style = plex_style();
  style.font_size = AbsoluteLength::rems(1.5f);
  LineRun run = resolve_text_run(text_system, style, 7, Pixels(16));
  EXPECT_EQ(run.len, 7u);
  EXPECT_EQ(run.font_size, Pixels(24));
  EXPECT_EQ(run.line_height, Pixels(39));
  EXPECT_EQ(run.font_id, text_system.font_id(family("IBM Plex Sans")));
}

TEST_F(TextSystemTest, SpanRunsCoverTheText) {
  SpanStyle bold;
  bold.font_weight = loom::style::FontWeight {700};
  struct Case {
    const char* name;
    std::vector<SpanStyleRun> runs;
    std::size_t text_len;
    std::vector<std::size_t> lens;
  };
  std::vector<Case> cases {
      {"shorter spans leave a base run", {{bold, 3}}, 10, {3, 7}},
      {"no spans give one base run", {}, 10, {10}},
      {"an empty text gives no runs", {{bold, 3}}, 0, {}},
      {"a long span is cut, later ones dropped", {{bold, 8}, {std::nullopt, 4}}, 5, {5}},
      {"spans that end with the text", {{bold, 2}, {std::nullopt, 3}}, 5, {2, 3}},
  };
  for (const auto& c : cases) {
    auto runs = resolve_span_runs(text_system, plex_style(), c.runs, c.text_len, Pixels(16));
    std::vector<std::size_t> lens;
    for (const auto& run : runs) lens.push_back(run.len);
    EXPECT_EQ(lens, c.lens) << c.name;
  }
  auto runs = resolve_span_runs(text_system, plex_style(), {{bold, 3}}, 10, Pixels(16));
  ASSERT_EQ(runs.size(), 2u);
  Font bold_font = family("IBM Plex Sans");
  bold_font.weight = loom::text::FontWeight {700};
  EXPECT_EQ(runs[0].font_id, text_system.font_id(bold_font));
  EXPECT_NE(runs[0].font_id, runs[1].font_id);
}

TEST_F(TextSystemTest, SpanColoursBlendAndFade) {
  auto colour_of = [&](SpanStyle span) {
    return resolve_span_runs(text_system, plex_style(), {{span, 4}}, 4, Pixels(16)).at(0).color;
  };
  SpanStyle half;
  half.color = Hsla {0, 0, 1, 0.5f};  // white at half
  Hsla mixed = colour_of(half);
  EXPECT_NEAR(mixed.l, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(mixed.a, 1.0f);

  SpanStyle opaque;
  opaque.color = Hsla {0.5f, 1, 0.5f, 1};
  EXPECT_EQ(colour_of(opaque), *opaque.color);

  struct FadeCase {
    float fade_out;
    float alpha;
  };
  for (FadeCase c : {FadeCase {0.25f, 0.75f}, FadeCase {-1, 1}, FadeCase {2, 0}}) {
    SpanStyle fade;
    fade.fade_out = c.fade_out;
    EXPECT_FLOAT_EQ(colour_of(fade).a, c.alpha) << c.fade_out;
  }
}

}  // namespace
}  // namespace loom_linux::text
