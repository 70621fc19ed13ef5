/*
 * Draws a flex row of two swatches in a test window and checks the scene that reaches the platform
 * and how often it does. set_root supplies the element tree, simulate_frame plays the platform's
 * request, and the draw and present counters tell whether a frame was built, shown, both or
 * neither. In Swatch the size goes out through request_layout and the resulting bounds come back
 * in paint. The last test covers the test atlas alone, with no window.
 */
#include <gtest/gtest.h>

#include "element_fixture.h"
#include "loom-testing/test_atlas.h"
#include "loom-testing/test_platform.h"

namespace loom::tests {

using element::AnyElement;
using element::make_element;
using geometry::px;

namespace {
// A leaf of a fixed size that fills its bounds.
struct Swatch {
  // Both states are empty because this leaf has nothing to hand from one phase to the next.
  struct RequestLayoutState {};
  struct PrepaintState {};
  float width;
  float height;
  color::Hsla color {0, 0, 0.5f, 1};

  std::optional<element::ElementId> id() const { return std::nullopt; }
  // Gives the layout a fixed size and an empty child list. The bounds that paint later fills are
  // computed from this style.
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& w, app::App& app) {
    style::Style s;
    s.size = {geometry::Length(px(width)), geometry::Length(px(height))};
    return {w.request_layout(s, {}, app), {}};
  }
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window&, app::App&) {
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels> bounds,
             RequestLayoutState&, PrepaintState&, window::Window& w, app::App&) {
    w.paint_quad(window::fill(bounds, color));
  }
};

// The first swatch spans 0 to 100 and the gap adds 10, so the second starts at x = 110.
AnyElement row_of_swatches() {
  Box row;
  row.style.display = style::Display::Flex;
  row.style.gap.width = geometry::DefiniteLength(px(10));
  row.children.push_back(make_element(Swatch {100, 20}));
  row.children.push_back(make_element(Swatch {50, 40}));
  return make_element(std::move(row));
}
}  // namespace

struct FrameTest : ::testing::Test {
  ElementWindow t;
  loom_testing::TestPlatformWindow& platform_window() { return *t.cx.platform().window(t.handle); }
  void update(const std::function<void(window::Window&, app::App&)>& f) {
    t.cx.update([&](app::App& app) { app.update_window(t.handle, [&](window::Window& w, app::App& a) { f(w, a); }).value(); });
  }
};

TEST_F(FrameTest, TheFrameRequestDrawsTheRootAndPresentsItsSceneInDevicePixels) {
  platform_window().set_scale_factor(2);
  update([](window::Window& w, app::App& app) {
    // The scale was changed on the platform window, so the window is told to take its bounds anew
    // before it draws.
    w.bounds_changed(app);
    w.set_root([](window::Window&, app::App&) { return row_of_swatches(); });
  });
  platform_window().simulate_frame();
  // All values are doubled by the scale: 110 becomes 220 and the 50x40 swatch becomes 100x80.
  EXPECT_EQ(platform_window().last_scene().text(),
            "1 quad 0,0 200x40\n"
            "2 quad 220,0 100x80\n");
  ASSERT_EQ(platform_window().last_scene().quads().size(), 2u);
  const auto& q = platform_window().last_scene().quads()[0];
  EXPECT_EQ(q.fill.color, (color::Hsla {0, 0, 0.5f, 1}));
  // The mask is that of the whole window, not of the swatch, and is in device pixels as well.
  EXPECT_EQ(q.content_mask.bounds.size.width.value, 2 * platform_window().content_size().width.value);
}

TEST_F(FrameTest, ACleanWindowIsNeitherDrawnNorPresentedAgain) {
  update([](window::Window& w, app::App&) { w.set_root([](window::Window&, app::App&) { return row_of_swatches(); }); });
  platform_window().simulate_frame();
  std::uint64_t draws = 0;
  // Read after the first frame, so the second request can be shown to leave both counters
  // unchanged.
  update([&](window::Window& w, app::App&) { draws = w.draw_count(); });
  auto presented = platform_window().scene_draws();
  platform_window().simulate_frame();
  update([&](window::Window& w, app::App&) { EXPECT_EQ(w.draw_count(), draws); });
  EXPECT_EQ(platform_window().scene_draws(), presented);
  // A redraw request draws and presents the next frame.
  update([](window::Window& w, app::App&) { w.request_redraw(); });
  platform_window().simulate_frame();
  EXPECT_EQ(platform_window().scene_draws(), presented + 1);
  EXPECT_EQ(platform_window().last_scene().quads().size(), 2u);
}

TEST_F(FrameTest, AWindowDrawnByTheEffectCycleIsPresentedWithoutDrawingAgain) {
  update([](window::Window& w, app::App&) {
    w.set_root([](window::Window&, app::App&) { return row_of_swatches(); });
    // The redraw is carried out when this update's effects run, before the platform has asked for
    // a frame. That leaves a drawn scene waiting to be presented.
    w.request_redraw();
  });
  std::uint64_t draws = 0;
  update([&](window::Window& w, app::App&) {
    draws = w.draw_count();
    EXPECT_TRUE(w.needs_present());
  });
  // Presents the waiting scene. The draw count must stay the same, or the work would be done
  // twice.
  platform_window().simulate_frame();
  update([&](window::Window& w, app::App&) {
    EXPECT_EQ(w.draw_count(), draws);
    EXPECT_FALSE(w.needs_present());
  });
  EXPECT_EQ(platform_window().last_scene().quads().size(), 2u);
}

TEST(TestAtlas, RecordsKeysSizesAndInsertsAndServesHitsWithoutBuilding) {
  loom_testing::TestAtlas atlas;
  platform::AtlasKey glyph {platform::AtlasKey::Kind::Glyph, platform::AtlasTextureKind::Monochrome, "font=1 glyph=7"};
  int builds = 0;
  auto build = [&builds]() -> xstd::Result<std::optional<platform::AtlasPixels>> {
    ++builds;
    // 8 x 12 pixels at one byte each for a monochrome tile make the 96 bytes.
    return std::optional(platform::AtlasPixels {{geometry::DevicePixels(8), geometry::DevicePixels(12)},
                                                std::vector<std::uint8_t>(96, 0xff)});
  };
  auto first = atlas.get_or_insert_with(glyph, build).value();
  // Served from the stored tile, so the builder does not run a second time. The request is still
  // recorded, which gives two requests but one insert.
  auto again = atlas.get_or_insert_with(glyph, build).value();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, *again);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(first->width, 8);
  EXPECT_EQ(first->height, 12);
  ASSERT_EQ(atlas.inserts().size(), 1u);
  EXPECT_EQ(atlas.inserts()[0].byte_count, 96u);
  EXPECT_EQ(atlas.requests().size(), 2u);

  platform::AtlasKey image {platform::AtlasKey::Kind::Image, platform::AtlasTextureKind::Polychrome, "image=3"};
  // A builder may succeed and still have no pixels. That is an empty value, not an error, and
  // nothing is stored for the key.
  auto nothing = atlas.get_or_insert_with(image, [] { return xstd::Result<std::optional<platform::AtlasPixels>>(std::nullopt); });
  EXPECT_FALSE(nothing.value().has_value());
  // Same key as before: the earlier empty result was not remembered, so this builder runs and its
  // error reaches the caller.
  auto failed = atlas.get_or_insert_with(
      image, [] { return xstd::Result<std::optional<platform::AtlasPixels>>(xstd::Error("decode failed")); });
  ASSERT_TRUE(failed.is_error());
  EXPECT_EQ(failed.error().message(), "decode failed");
  atlas.remove(glyph);
  // The glyph was the one tile stored, so after its removal zero also shows that neither image
  // request left anything behind.
  EXPECT_EQ(atlas.live_tiles(), 0u);
}

}  // namespace loom::tests
