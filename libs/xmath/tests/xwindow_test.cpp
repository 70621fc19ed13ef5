// Painting frames into a window's scene: the edge cases of glyph outlines,
// offsets, groups, paints and shapes in one table, and the glyph path
// memo's reuse and bounds.

#include "xmath/xwindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "loom/components/paint_callback.h"
#include "loom/window/window.h"
#include "xlog/xlog.h"
#include "xmath/glyph_path_cache.h"
#include "xmath/tests/formula_window.h"
#include "xmath/tests/layout_support.h"

namespace xmath::tests {
namespace xwindow_test {

using color::Hsla;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const frame::Solid kRed {1, 0, 0, 1};
const frame::Solid kWhite {1, 1, 1, 1};

// The math font's x and its ink box in font units.
std::uint16_t x_glyph() { return glyph_of(U'x'); }
hb_glyph_extents_t extents(std::uint16_t glyph) {
  hb_glyph_extents_t e {};
  hb_font_get_glyph_extents(math_font().hb_font(), glyph, &e);
  return e;
}

frame::TextItem run(std::vector<frame::Glyph> glyphs, double size = 20, frame::Paint fill = kRed) {
  return frame::TextItem {shared_manager().fonts->font(6), size, std::move(fill), std::move(glyphs), std::nullopt};
}

frame::Frame frame_of(std::vector<std::pair<frame::Point, frame::Item>> items) {
  frame::Frame out({400, 300}, 0);
  for (auto& [at, item] : items) out.push(at, std::move(item));
  return out;
}

// The frame painted at the window's origin.
const loom::scene::Scene& paint(FormulaWindow& w, const frame::Frame& f) {
  return w.draw([&f](loom::window::Window&, loom::app::App&) {
    loom::style::StyleRefinement style;
    style.size.width = loom::geometry::Length(loom::geometry::px(400));
    style.size.height = loom::geometry::Length(loom::geometry::px(300));
    return loom::components::canvas<int>(
               [](auto, loom::window::Window&, loom::app::App&) { return 0; },
               [&f](auto, int&, loom::window::Window& window, loom::app::App& app) {
                 paint_frame(window, f, 0, 0, *app.global<TypstManager>().glyph_paths);
               },
               style)
        .into_element();
  });
}

bool is_transparent(const Hsla& c) { return c.a == 0; }

struct Case {
  const char* name;
  frame::Frame frame;
  std::function<void(const loom::scene::Scene&)> check;
};

TEST(FramePainting, EdgeCases) {
  const std::uint16_t x = x_glyph();
  const hb_glyph_extents_t e = extents(x);
  frame::Transform quarter_turn {0, 1, -1, 0, 5, 7};
  auto group = std::make_shared<frame::Frame>(frame_of({{{1, 2}, frame::ShapeItem {frame::Rect {10, 4}, kRed, {}}}}));
  const std::vector<Case> cases {
      {"a 1000-unit glyph at 20 has scale 0.02: (500, 700) from (10, 30) maps to (20, 16)", frame::Frame(),
       [](const loom::scene::Scene&) {
         GlyphOutlineBuilder builder(loom::scene::PathBuilder(), 10, 30, 20.0f / 1000);
         builder.move_to(500, 700);
         builder.quad_to(500, 700, 0, 0);
         const loom::scene::PathBuilder built = std::move(builder).take();
         const auto& points = built.raw_path().points();
         ASSERT_FALSE(points.empty());
         EXPECT_NEAR(points[0].x, 20, 1e-4);
         EXPECT_NEAR(points[0].y, 16, 1e-4);
       }},
      {"an x offset of 0.1 em at 20 draws 2 px right; the pen moves by the advance alone",
       frame_of({{{50, 100}, run({{x, 0.5, 0.1, 0, 0}, {x, 0.5, 0, 0, 0}})}}),
       [&](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 2u);
         const float ink_left = e.x_bearing * 0.02f;
         EXPECT_NEAR(scene.paths()[0].bounds.origin.x.value, 50 + 2 + ink_left, 0.05);
         EXPECT_NEAR(scene.paths()[1].bounds.origin.x.value, 50 + 10 + ink_left, 0.05);
         // Font units grow upwards: the ink's top is its bearing above the baseline.
         EXPECT_NEAR(scene.paths()[0].bounds.origin.y.value, 100 - e.y_bearing * 0.02f, 0.05);
       }},
      {"a y offset lifts the glyph; a y advance moves the pen down",
       frame_of({{{50, 100}, run({{x, 0.5, 0, 0.25, 0.25}, {x, 0.5, 0, 0, 0}})}}),
       [&](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 2u);
         EXPECT_NEAR(scene.paths()[0].bounds.origin.y.value, 100 - 5 - e.y_bearing * 0.02f, 0.05);
         EXPECT_NEAR(scene.paths()[1].bounds.origin.y.value, 105 - e.y_bearing * 0.02f, 0.05);
       }},
      {"NaN and infinite em values count as 0",
       frame_of({{{50, 100}, run({{x, kInf, kNan, kNan, 0}, {x, kNan, 0, 0, kInf}})}}),
       [&](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 2u);
         EXPECT_EQ(scene.paths()[0].bounds, scene.paths()[1].bounds);
       }},
      {"a rotated group paints its content unrotated, moved by the translation alone",
       frame_of({{{20, 30}, frame::GroupItem {group, quarter_turn, true}}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.quads().size(), 1u);
         const auto& b = scene.quads()[0].bounds;
         EXPECT_EQ(b.origin.x.value, 26);
         EXPECT_EQ(b.origin.y.value, 39);
         EXPECT_EQ(b.size.width.value, 10);
         EXPECT_EQ(b.size.height.value, 4);
       }},
      {"a rectangle with a stroke but no fill paints a fully transparent quad",
       frame_of({{{10, 10}, frame::ShapeItem {frame::Rect {30, 20}, std::nullopt, frame::Stroke {kRed, 2}}}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.quads().size(), 1u);
         EXPECT_TRUE(is_transparent(scene.quads()[0].fill.color));
         EXPECT_EQ(scene.quads()[0].bounds.size.width.value, 30);
       }},
      {"a line with neither fill nor stroke is transparent and one pixel wide",
       frame_of({{{10, 50}, frame::ShapeItem {frame::Line {40, 0}, std::nullopt, std::nullopt}}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 1u);
         EXPECT_TRUE(is_transparent(scene.paths()[0].fill.color));
         EXPECT_NEAR(scene.paths()[0].bounds.size.height.value, 1, 1e-4);
         EXPECT_NEAR(scene.paths()[0].bounds.size.width.value, 40, 1e-4);
       }},
      {"a stroked line takes the stroke's paint and thickness",
       frame_of({{{10, 50}, frame::ShapeItem {frame::Line {0, 40}, std::nullopt, frame::Stroke {kRed, 3}}}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 1u);
         EXPECT_EQ(scene.paths()[0].fill.color, (Hsla {0, 1, 0.5f, 1}));
         EXPECT_NEAR(scene.paths()[0].bounds.size.width.value, 3, 1e-4);
       }},
      {"a curve with only a stroke paints a transparent fill",
       frame_of({{{10, 10},
                  frame::ShapeItem {frame::Curve {{frame::MoveTo {{0, 0}}, frame::LineTo {{20, 0}},
                                                   frame::CubicTo {{20, 10}, {10, 20}, {0, 20}}, frame::ClosePath {}}},
                                    std::nullopt, frame::Stroke {kRed, 1}}}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 1u);
         EXPECT_TRUE(is_transparent(scene.paths()[0].fill.color));
         EXPECT_NEAR(scene.paths()[0].bounds.origin.x.value, 10, 1e-3);
       }},
      {"a filled curve opens a sub-path at the closed one's start for a cubic after a close",
       frame_of({{{50, 50},
                  frame::ShapeItem {frame::Curve {{frame::MoveTo {{0, 0}}, frame::LineTo {{30, 0}},
                                                   frame::LineTo {{30, 30}}, frame::ClosePath {},
                                                   frame::CubicTo {{-30, 0}, {-30, 30}, {0, 30}},
                                                   frame::ClosePath {}}},
                                    kRed, std::nullopt}}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 1u);
         EXPECT_EQ(scene.paths()[0].fill.color, (Hsla {0, 1, 0.5f, 1}));
         // The cubic bulges to 22.5 left of its start at (50, 50).
         EXPECT_NEAR(scene.paths()[0].bounds.origin.x.value, 27.5, 0.5);
       }},
      {"a text run or a shape with a gradient fill paints opaque black",
       frame_of({{{50, 100}, run({{x, 0.5, 0, 0, 0}}, 20, frame::Gradient {{{kRed, 0}, {kWhite, 1}}})},
                 {{0, 0}, frame::ShapeItem {frame::Rect {5, 5}, frame::Paint(frame::Tiling {}), std::nullopt}}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 1u);
         EXPECT_EQ(scene.paths()[0].fill.color, Hsla::black());
         ASSERT_EQ(scene.quads().size(), 1u);
         EXPECT_EQ(scene.quads()[0].fill.color, Hsla::black());
       }},
      {"an image, a link and a tag paint nothing",
       frame_of({{{0, 0}, frame::ImageItem {{20, 20}}}, {{0, 0}, frame::LinkItem {{20, 20}}}, {{0, 0}, frame::TagItem {}}}),
       [](const loom::scene::Scene& scene) {
         EXPECT_TRUE(scene.paths().empty());
         EXPECT_TRUE(scene.quads().empty());
       }},
      {"white text paints white glyphs", frame_of({{{50, 100}, run({{x, 0.5, 0, 0, 0}}, 20, kWhite)}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.paths().size(), 1u);
         EXPECT_EQ(scene.paths()[0].fill.color, Hsla::white());
       }},
      {"a rule thinner than a pixel grows about its middle to one pixel",
       frame_of({{{10, 20.2}, frame::ShapeItem {frame::Rect {30, 0.6}, kRed, std::nullopt}}}),
       [](const loom::scene::Scene& scene) {
         ASSERT_EQ(scene.quads().size(), 1u);
         EXPECT_NEAR(scene.quads()[0].bounds.origin.y.value, 20, 1e-5);
         EXPECT_NEAR(scene.quads()[0].bounds.size.height.value, 1, 1e-5);
       }},
  };
  FormulaWindow w(400, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(paint(w, c.frame));
  }
}

TEST(FramePainting, AGlyphWhosePathCannotBeBuiltIsLoggedAndSkipped) {
  FormulaWindow w(400, 300);
  xlog::ScopedCapture capture;
  // A size that is not a number puts every point of the outline there.
  frame::Frame f = frame_of({{{50, 100}, run({{x_glyph(), 0.5, 0, 0, 0}}, kNan)}, {{50, 150}, run({{x_glyph(), 0.5, 0, 0, 0}})}});
  const auto& scene = paint(w, f);
  EXPECT_EQ(scene.paths().size(), 1u);
  EXPECT_TRUE(capture.contains("xmath::xwindow", "glyph, error="));
}

TEST(FramePainting, AGlyphWithoutAnOutlinePaintsNothingAndMovesThePen) {
  FormulaWindow w(400, 300);
  const std::uint16_t space = glyph_of(U' ');
  const auto& scene = paint(w, frame_of({{{50, 100}, run({{space, 0.5, 0, 0, 0}, {x_glyph(), 0.5, 0, 0, 0}})}}));
  ASSERT_EQ(scene.paths().size(), 1u);
  EXPECT_NEAR(scene.paths()[0].bounds.origin.x.value, 60 + extents(x_glyph()).x_bearing * 0.02f, 0.05);
}

TEST(GlyphPathCache, RepaintsReuseTheGlyphsPathsAtTheirSize) {
  TypstManager manager = shared_manager();
  manager.glyph_paths = std::make_shared<GlyphPathCache>();
  FormulaWindow w(400, 300, manager);
  frame::Frame f = frame_of({{{50, 100}, run({{x_glyph(), 0.5, 0, 0, 0}, {x_glyph(), 0.5, 0, 0, 0}})},
                             {{50, 200}, run({{x_glyph(), 0.5, 0, 0, 0}}, 10)}});
  const std::vector<loom::scene::Path> first = paint(w, f).paths();
  const MemoStats cold = manager.glyph_paths->stats();
  EXPECT_EQ(cold.misses, 2u) << "x at 20 and at 10";
  EXPECT_EQ(cold.hits, 1u);
  const auto& second = paint(w, f).paths();
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(second[i].bounds, first[i].bounds);
    EXPECT_EQ(second[i].vertices.size(), first[i].vertices.size());
    // Painted from the memo's own vertices, not from copies.
    EXPECT_TRUE(second[i].shared_vertices);
    EXPECT_EQ(second[i].shared_vertices, first[i].shared_vertices);
  }
  EXPECT_EQ(manager.glyph_paths->stats().misses, 2u);
  EXPECT_EQ(manager.glyph_paths->stats().hits, 4u);
}

TEST(GlyphPathCache, KeepsAtMostItsCountAndBytesDroppingTheLeastRecentlyUsed) {
  GlyphPathCache cache(2, 1 << 20);
  auto font = shared_manager().fonts->font(6);
  int builds = 0;
  auto get = [&](std::uint16_t glyph) {
    return cache.get(font, glyph, 16, [&] {
      ++builds;
      return GlyphPath {};
    });
  };
  get(1);
  get(2);
  get(1);
  get(3);  // drops 2, the least recently used
  EXPECT_EQ(cache.stats().entries, 2u);
  get(1);
  EXPECT_EQ(builds, 3);
  get(2);
  EXPECT_EQ(builds, 4);
  GlyphPathCache tiny(10, 16);
  (void)tiny.get(font, 1, 16, [] { return GlyphPath {}; });
  EXPECT_EQ(tiny.stats().entries, 0u) << "an entry heavier than the bound is not kept";
}

}  // namespace xwindow_test
}  // namespace xmath::tests
