/*
 * Tests the svg element from its source to the scene. A document comes from the asset source or
 * from a file on disk, is rasterised to a coverage mask in the atlas, and is drawn as a monochrome
 * sprite tinted with the text colour. The fixture swaps the window's root view, simulates a frame
 * and hands back the scene, while the atlas records show what was rasterised and under which key.
 * Masks are made at twice the device size, which explains most of the expected numbers. The second
 * fixture adds a file that is loaded in the background.
 */
#include "loom/components/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "svg_fixtures.h"
#include "testing/temp_dir.h"
#include "view_fixture.h"
#include "xlog/xlog.h"

namespace loom::tests {
namespace {

using components::Svg;
using geometry::Length;
using geometry::px;
using window::Window;

// The document has a view box but no width or height. The square fills it, so each pixel of its
// mask should be fully covered.
constexpr std::string_view kSquare =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10'/></svg>";
// A square whose left half alone is painted.
constexpr std::string_view kLeftHalf =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='5' height='10'/></svg>";

color::Hsla red() { return {0.0f, 1.0f, 0.5f, 1.0f}; }

// The svg in a div with 10 px of padding, sized w × h.
element::AnyElement padded(Svg icon, float w, float h) {
  // The padding puts the icon's box at (10, 10) in logical pixels; the expected origins below
  // start from there.
  return components::div()
      .style([](style::StyleRefinement& s) {
        const geometry::DefiniteLength ten(px(10));
        s.padding = {ten, ten, ten, ten};
      })
      .child(std::move(icon)
                 .style([=](style::StyleRefinement& s) {
                   s.size.width = Length(px(w));
                   s.size.height = Length(px(h));
                   style::TextStyleRefinement text;
                   // The icon is tinted with its text colour, so this is the colour that the
                   // sprite should carry.
                   text.color = red();
                   s.text = text;
                 })
                 .into_element())
      .into_element();
}

class SvgElementTest : public ::testing::Test {
 protected:
  // Registers two good documents and one cut off in its opening tag, then gives the app the asset
  // source and a renderer that reads from the same map.
  SvgElementTest() {
    assets->files["icons/square.svg"] = std::string(kSquare);
    assets->files["icons/left-half.svg"] = std::string(kLeftHalf);
    assets->files["icons/broken.svg"] = "<svg";
    t.update([&](Window&, app::App& app) {
      app.set_asset_source(assets);
      app.set_svg_renderer(fonts.renderer(assets));
    });
  }
  void set_scale(float scale) {
    // The platform window gets the new factor first; bounds_changed then lets the window take it
    // up before the next draw.
    t.platform_window().set_scale_factor(scale);
    t.update([](Window& w, app::App& app) { w.bounds_changed(app); });
  }
  // Installs build as the root view, asks for a redraw and simulates the frame. The result is a
  // reference to the platform window's last scene, so read it before drawing again.
  const scene::Scene& draw(std::function<element::AnyElement()> build) {
    *t.root = [build = std::move(build)](Window&, app::App&) { return build(); };
    t.update([](Window& w, app::App&) { w.request_redraw(); });
    t.platform_window().simulate_frame();
    return t.platform_window().last_scene();
  }
  // Picks the SVG entries out of the atlas's insert records, in order. A tile that is reused adds
  // no record, so the count tells how often rasterisation took place.
  std::vector<loom_testing::TestAtlas::Insert> svg_inserts() {
    std::vector<loom_testing::TestAtlas::Insert> out;
    for (auto& insert : t.platform_window().atlas().inserts()) {
      if (insert.key.kind == platform::AtlasKey::Kind::Svg) out.push_back(insert);
    }
    return out;
  }

  // Members are destroyed in reverse order, so the window goes first, while the font configuration
  // and the assets it was set up with still exist.
  PinnedSvgFonts fonts;
  std::shared_ptr<MapAssetSource> assets = std::make_shared<MapAssetSource>();
  ViewWindow t;
};

TEST_F(SvgElementTest, AnIconIsAMaskAtTwiceTheDeviceSizeDrawnAtHalfAndCentred) {
  set_scale(1.5f);
  const auto& scene = draw([] { return padded(components::svg().with_path("icons/square.svg"), 16, 16); });
  ASSERT_EQ(scene.monochrome_sprites().size(), 1u);
  const auto& sprite = scene.monochrome_sprites()[0];
  auto inserts = svg_inserts();
  ASSERT_EQ(inserts.size(), 1u);
  // 16 logical pixels × 1.5 × 2 = 48 for the mask.
  EXPECT_EQ(inserts[0].key, components::svg_atlas_key("icons/square.svg", 48, 48));
  EXPECT_EQ(inserts[0].size.width.value, 48);
  EXPECT_EQ(inserts[0].size.height.value, 48);
  // One coverage byte per pixel.
  ASSERT_EQ(inserts[0].bytes.size(), 48u * 48u);
  EXPECT_EQ(inserts[0].bytes[0], 255);
  // The padding of 10 × 1.5 gives 15, and the sprite is 16 × 1.5 = 24 wide, half the size of its
  // mask.
  EXPECT_EQ(sprite.bounds.origin.x.value, 15.0f);
  EXPECT_EQ(sprite.bounds.origin.y.value, 15.0f);
  EXPECT_EQ(sprite.bounds.size.width.value, 24.0f);
  EXPECT_EQ(sprite.bounds.size.height.value, 24.0f);
  EXPECT_EQ(sprite.color, red());
  EXPECT_EQ(sprite.tile, inserts[0].tile);
  EXPECT_TRUE(sprite.transformation.is_identity());
}

TEST_F(SvgElementTest, TheMaskKeepsOnlyCoverage) {
  draw([] { return padded(components::svg().with_path("icons/left-half.svg"), 10, 10); });
  auto inserts = svg_inserts();
  ASSERT_EQ(inserts.size(), 1u);
  // At a scale of 1 the 10 px icon has a mask of 20 × 20 pixels, of which columns 0 to 9 are
  // painted.
  ASSERT_EQ(inserts[0].bytes.size(), 20u * 20u);
  EXPECT_EQ(inserts[0].bytes[0], 255);        // painted half
  EXPECT_EQ(inserts[0].bytes[19], 0);         // empty half
  // Row 19, column 9: the last painted column of the bottom row.
  EXPECT_EQ(inserts[0].bytes[20 * 19 + 9], 255);
}

// Three draws at one size share a single mask. Going from 16 to 20 px asks for 40 × 40 pixels,
// which is a new key and a second insert.
TEST_F(SvgElementTest, RasterisationHappensOncePerPathAndSize) {
  auto build = [] { return padded(components::svg().with_path("icons/square.svg"), 16, 16); };
  draw(build);
  draw(build);
  EXPECT_EQ(draw(build).monochrome_sprites().size(), 1u);
  EXPECT_EQ(svg_inserts().size(), 1u);
  draw([] { return padded(components::svg().with_path("icons/square.svg"), 20, 20); });
  EXPECT_EQ(svg_inserts().size(), 2u);
  EXPECT_EQ(svg_inserts()[1].key, components::svg_atlas_key("icons/square.svg", 40, 40));
}

TEST_F(SvgElementTest, AnotherAspectRatioFollowsTheWidthAndIsCentredVertically) {
  const auto& scene = draw([] { return padded(components::svg().with_path("icons/square.svg"), 32, 16); });
  ASSERT_EQ(scene.monochrome_sprites().size(), 1u);
  auto inserts = svg_inserts();
  ASSERT_EQ(inserts.size(), 1u);
  // The key holds the size asked for, 64 × 32, while the mask itself is 64 × 64 because the
  // document is square.
  EXPECT_EQ(inserts[0].key, components::svg_atlas_key("icons/square.svg", 64, 32));
  EXPECT_EQ(inserts[0].size.height.value, 64);  // the document's own aspect ratio
  const auto& b = scene.monochrome_sprites()[0].bounds;
  EXPECT_EQ(b.origin.x.value, 10.0f);
  // The box is 16 high, so its centre is at 10 + 8 = 18. The sprite is 32 high and starts half of
  // that above the centre, at y = 2.
  EXPECT_EQ(b.origin.y.value, 10.0f + 8.0f - 16.0f);  // overflows the element's height
  EXPECT_EQ(b.size.height.value, 32.0f);
}

TEST_F(SvgElementTest, AZeroSizeDrawsNothingAndLogsTheError) {
  // The capture has to exist before the draw, since the error is logged while the frame is made.
  xlog::ScopedCapture capture;
  const auto& scene = draw([] { return padded(components::svg().with_path("icons/square.svg"), 0, 16); });
  EXPECT_TRUE(scene.monochrome_sprites().empty());
  EXPECT_TRUE(capture.contains("loom::components::svg", "can't render at a zero size"));
}

TEST_F(SvgElementTest, AMissingAssetDrawsNothingAndLogsNothing) {
  xlog::ScopedCapture capture;
  const auto& scene = draw([] { return padded(components::svg().with_path("icons/none.svg"), 16, 16); });
  EXPECT_TRUE(scene.monochrome_sprites().empty());
  // The source answers a missing path with an empty result and not with an error. Other parts may
  // log, so only records with this element's target count.
  for (const auto& record : capture.records()) EXPECT_NE(record.target, "loom::components::svg") << record.message;
}

TEST_F(SvgElementTest, AnInvalidDocumentIsLoggedAndNothingIsDrawn) {
  xlog::ScopedCapture capture;
  const auto& scene = draw([] { return padded(components::svg().with_path("icons/broken.svg"), 16, 16); });
  EXPECT_TRUE(scene.monochrome_sprites().empty());
  bool logged = false;
  // The text of a parse error is left open; it is enough that some record has this element's
  // target.
  for (const auto& record : capture.records()) logged = logged || record.target == "loom::components::svg";
  EXPECT_TRUE(logged);
}

TEST_F(SvgElementTest, ARotatedIconStaysCentredOnTheElement) {
  set_scale(2.0f);
  components::SvgTransformation turn;
  // A quarter turn makes the effect of the rotation centre easy to work out by hand.
  turn.rotate = std::numbers::pi_v<float> / 2;
  const auto& scene =
      draw([=] { return padded(components::svg().with_path("icons/square.svg").with_transformation(turn), 16, 16); });
  ASSERT_EQ(scene.monochrome_sprites().size(), 1u);
  const auto& sprite = scene.monochrome_sprites()[0];
  // The element's centre, (18, 18) logical, in device pixels.
  auto centre = sprite.transformation.apply({px(36), px(36)});
  EXPECT_NEAR(centre.x.value, 36.0f, 1e-4);
  EXPECT_NEAR(centre.y.value, 36.0f, 1e-4);
  // Device point (20, 20) is the top left corner, (-16, -16) from the centre. A quarter turn takes
  // (x, y) to (-y, x), here (16, -16), so it lands on (52, 20), the top right corner.
  auto corner = sprite.transformation.apply({px(20), px(20)});
  EXPECT_NEAR(corner.x.value, 52.0f, 1e-4);
  EXPECT_NEAR(corner.y.value, 20.0f, 1e-4);
}

TEST_F(SvgElementTest, TheTintTakesTheElementOpacity) {
  // The opacity is set on an outer div, not on the icon. It still reaches the tint: an alpha of 1
  // × 0.5 = 0.5.
  const auto& scene = draw([] {
    return components::div()
        .style([](style::StyleRefinement& s) { s.opacity = 0.5f; })
        .child(padded(components::svg().with_path("icons/square.svg"), 16, 16))
        .into_element();
  });
  ASSERT_EQ(scene.monochrome_sprites().size(), 1u);
  EXPECT_FLOAT_EQ(scene.monochrome_sprites()[0].color.a, 0.5f);
}

// Converting a float that does not fit in an int is undefined in C++, so values outside the range
// go to the nearest limit and NaN becomes 0.
TEST(SvgSizes, RasterSidesSaturate) {
  EXPECT_EQ(components::saturating_ceil(47.2f), 48);
  EXPECT_EQ(components::saturating_ceil(std::nanf("")), 0);
  EXPECT_EQ(components::saturating_ceil(1e20f), 2147483647);
  EXPECT_EQ(components::saturating_ceil(-1e20f), -2147483647 - 1);
}

}  // namespace
}  // namespace loom::tests

namespace loom::tests {
namespace {

// Adds a real file in a temporary folder. The member file is built from dir, so dir has to stay
// declared before it.
class SvgFileTest : public SvgElementTest {
 protected:
  testing_support::TempDir dir;
  std::string file = (dir / "disk.svg").string();
  // The stream is a temporary and closes at the end of the statement, so the whole document is on
  // disk before a test body runs.
  SvgFileTest() { std::ofstream(file) << kSquare; }
};

TEST_F(SvgFileTest, AFileIsReadInTheBackgroundAndDrawnOnceItArrives) {
  xstd::SharedString path(file);
  auto build = [=] { return padded(components::svg().with_external_path(path), 16, 16); };
  // The first frame only starts the load, so it has nothing to draw yet.
  EXPECT_TRUE(draw(build).monochrome_sprites().empty());
  // Runs the background work to its end. Without this the next frame would still find no data.
  t.cx.run_until_parked();
  t.platform_window().simulate_frame();  // the arrival redraws
  const auto& scene = t.platform_window().last_scene();
  ASSERT_EQ(scene.monochrome_sprites().size(), 1u);
  ASSERT_EQ(svg_inserts().size(), 1u);
  // A file uses its path as the key, with the same doubling: 16 × 2 = 32.
  EXPECT_EQ(svg_inserts()[0].key, components::svg_atlas_key(file, 32, 32));
  EXPECT_EQ(svg_inserts()[0].bytes[0], 255);
}

TEST_F(SvgFileTest, AnUnreadableFileIsLoggedAndDrawsNothing) {
  xlog::ScopedCapture capture;
  // Names a file that was not created, so the load fails with the system's own message.
  xstd::SharedString path(file + ".missing");
  auto build = [=] { return padded(components::svg().with_external_path(path), 16, 16); };
  draw(build);
  t.cx.run_until_parked();
  t.platform_window().simulate_frame();
  EXPECT_TRUE(t.platform_window().last_scene().monochrome_sprites().empty());
  EXPECT_TRUE(capture.contains("loom::components::svg", "No such file or directory"));
}

TEST_F(SvgFileTest, TheAssetPathWinsOverTheFile) {
  xstd::SharedString path(file);
  const auto& scene =
      draw([=] { return padded(components::svg().with_path("icons/left-half.svg").with_external_path(path), 16, 16); });
  ASSERT_EQ(scene.monochrome_sprites().size(), 1u);
  EXPECT_EQ(svg_inserts()[0].key, components::svg_atlas_key("icons/left-half.svg", 32, 32));
  // With an asset path given, no load of the file is even started.
  t.cx.update([](app::App& app) { EXPECT_TRUE(app.asset_tasks().empty()); });
}

}  // namespace
}  // namespace loom::tests
