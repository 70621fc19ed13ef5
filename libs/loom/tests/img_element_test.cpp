/*
 * Draws the image element in a test window and reads back the painted scene to check size, fit,
 * animation, and the loading and fallback elements. `draw` installs a builder, requests a redraw
 * and runs a frame, while `next_frame` runs a frame without a request, so it proves that the
 * element or a finished task asked for one. The animation tests move a manual clock between frames
 * and recognise the visible frame by its atlas key. Fit arithmetic and delay conversion are tested
 * without a window.
 */
#include "loom/components/img.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "loom/image/render_image.h"
#include "svg_fixtures.h"
#include "view_fixture.h"

namespace loom::tests {
namespace {

using components::ObjectFit;
using geometry::Bounds;
using geometry::Length;
using geometry::Pixels;
using geometry::px;
using image::ImageSource;
using window::Window;

// An image of `frames` solid frames of w × h pixels, `delay_ms` each.
std::shared_ptr<const image::RenderImage> solid(std::uint32_t w, std::uint32_t h, float scale = 1.0f,
                                                std::size_t frames = 1, std::uint32_t delay_ms = 0) {
  std::vector<image::ImageFrame> list;
  for (std::size_t i = 0; i < frames; ++i) {
    // The bytes of frame i are all i × 50, so frames 0, 1 and 2 hold 0, 50 and 100. The delay is a
    // fraction in milliseconds, here with denominator 1.
    list.push_back({w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, std::uint8_t(i * 50)), {delay_ms, 1}});
  }
  return image::RenderImage::make(std::move(list), scale);
}

element::AnyElement marker(float size) {
  return components::div()
      .style([=](style::StyleRefinement& s) {
        s.size.width = Length(px(size));
        s.size.height = Length(px(size));
        s.background = style::Background::solid(color::Hsla {0.3f, 0.5f, 0.5f, 1.0f});
      })
      .into_element();
}

class ImgTest : public ::testing::Test {
 protected:
  // An animation stands still in an inactive window, so the window is made active before a test
  // draws.
  ImgTest() {
    t.update([](Window& w, app::App& app) {
      w.active_status_changed(true, app);
    });
  }
  // The result refers to the window's last scene, so it should be read before another frame is
  // drawn.
  const scene::Scene& draw(std::function<element::AnyElement()> build) {
    *t.root = [build = std::move(build)](Window&, app::App&) { return build(); };
    t.update([](Window& w, app::App&) { w.request_redraw(); });
    t.platform_window().simulate_frame();
    return t.platform_window().last_scene();
  }
  // A frame as the platform asks for it, drawing only when something did.
  const scene::Scene& next_frame() {
    t.platform_window().simulate_frame();
    return t.platform_window().last_scene();
  }
  Bounds<Pixels> sprite_bounds(const scene::Scene& scene) {
    // `ASSERT_EQ` needs a function returning void, so a wrong count is just recorded here, and an
    // empty scene gives zero bounds instead of an index out of range.
    EXPECT_EQ(scene.polychrome_sprites().size(), 1u);
    return scene.polychrome_sprites().empty() ? Bounds<Pixels> {} : scene.polychrome_sprites()[0].bounds;
  }
  // The frame index the painted sprite shows, from its atlas key.
  std::string painted_key() {
    // Sprites carry a tile, not a key, so the key is found by matching the tile against the
    // uploads the atlas recorded. The result is empty when nothing was painted and `?` when no
    // upload matches.
    const auto& scene = t.platform_window().last_scene();
    if (scene.polychrome_sprites().empty()) return "";
    const auto tile = scene.polychrome_sprites()[0].tile;
    for (const auto& insert : t.platform_window().atlas().inserts()) {
      if (insert.tile == tile) return insert.key.params;
    }
    return "?";
  }
  ViewWindow t;
};

TEST_F(ImgTest, OpenSidesTakeTheNaturalSize) {
  auto image = solid(400, 200);
  EXPECT_EQ(sprite_bounds(draw([=] { return components::img(ImageSource::decoded(image)).into_element(); })),
            (Bounds<Pixels> {{px(0), px(0)}, {px(400), px(200)}}));
  // Scale factor 2 makes 400 × 200 pixels a natural size of 200 × 100.
  auto scaled = solid(400, 200, 2.0f);
  // Height 100 px: width = 100 × 200 ÷ 100.
  auto b = sprite_bounds(draw([=] {
    return components::img(ImageSource::decoded(scaled))
        .style([](style::StyleRefinement& s) { s.size.height = Length(px(100)); })
        .into_element();
  }));
  EXPECT_EQ(b.size.width.value, 200.0f);
  EXPECT_EQ(b.size.height.value, 100.0f);
  // Rems go through the window's rem size (16 px).
  b = sprite_bounds(draw([=] {
    return components::img(ImageSource::decoded(image))
        .style([](style::StyleRefinement& s) { s.size.height = Length(geometry::FixedLength::rems(2)); })
        .into_element();
  }));
  EXPECT_EQ(b.size.width.value, 64.0f);
  // A percentage does not count: the height is the natural one.
  b = sprite_bounds(draw([=] {
    return components::div()
        .style([](style::StyleRefinement& s) { s.size.width = Length(px(300)); })
        .child(components::img(ImageSource::decoded(image))
                   .style([](style::StyleRefinement& s) { s.size.width = Length(geometry::DefiniteLength::fraction(0.5f)); })
                   .into_element())
        .into_element();
  }));
  // Half of the 300 px parent is 150. Keeping the ratio would give a height of 75, but a
  // fractional width does not drive the other side, so it stays 200.
  EXPECT_EQ(b.size.width.value, 150.0f);
  EXPECT_EQ(b.size.height.value, 200.0f);
}

TEST(ImageFit, TheFiveModes) {
  const Bounds<Pixels> box {{px(10), px(20)}, {px(100), px(50)}};
  struct Case {
    ObjectFit fit;
    std::uint32_t w, h;
    Bounds<Pixels> expected;
  };
  // The box is 100 × 50 at (10, 20). Contain shrinks 100 × 100 by half and centres it at x 10 + 25
  // = 35; 400 × 100 becomes 100 × 25 at y 20 + 12.5 = 32.5. Cover keeps 100 × 100, which sticks
  // out by 25 above and below, hence y -5. ScaleDown leaves 20 × 10 as it is and centres it, but
  // acts as Contain for a larger image. None keeps the size and the box's origin, without
  // centring.
  const Case cases[] = {
      {ObjectFit::Fill, 10, 10, box},
      {ObjectFit::Contain, 100, 100, {{px(35), px(20)}, {px(50), px(50)}}},
      {ObjectFit::Contain, 400, 100, {{px(10), px(32.5f)}, {px(100), px(25)}}},
      {ObjectFit::Cover, 100, 100, {{px(10), px(-5)}, {px(100), px(100)}}},
      {ObjectFit::ScaleDown, 20, 10, {{px(50), px(40)}, {px(20), px(10)}}},
      {ObjectFit::ScaleDown, 400, 100, {{px(10), px(32.5f)}, {px(100), px(25)}}},
      {ObjectFit::None, 400, 300, {{px(10), px(20)}, {px(400), px(300)}}},
  };
  for (const auto& c : cases) {
    // The mode is cast because a scoped enum has no stream output; with the width it names the
    // failing case.
    EXPECT_EQ(components::image_fit_bounds(c.fit, box, c.w, c.h), c.expected) << int(c.fit) << " " << c.w;
  }
}

TEST_F(ImgTest, PaintTakesTheFitCornersGrayscaleAndOpacity) {
  auto image = solid(20, 10);
  const auto& scene = draw([=] {
    return components::div()
        .style([](style::StyleRefinement& s) { s.opacity = 0.5f; })
        .child(components::img(ImageSource::decoded(image))
                   .object_fit(ObjectFit::ScaleDown)
                   .with_grayscale()
                   .style([](style::StyleRefinement& s) {
                     s.size.width = Length(px(100));
                     s.size.height = Length(px(50));
                     s.corner_radii.top_left = geometry::AbsoluteLength(px(30));
                   })
                   .into_element())
        .into_element();
  });
  ASSERT_EQ(scene.polychrome_sprites().size(), 1u);
  const auto& sprite = scene.polychrome_sprites()[0];
  // 20 × 10 fits into 100 × 50, so ScaleDown keeps its size and centres it: (100 - 20) ÷ 2 = 40
  // and (50 - 10) ÷ 2 = 20.
  EXPECT_EQ(sprite.bounds, (Bounds<Pixels> {{px(40), px(20)}, {px(20), px(10)}}));
  EXPECT_EQ(sprite.grayscale, 1u);
  // The opacity was set on the parent and must reach the child's sprite.
  EXPECT_FLOAT_EQ(sprite.opacity, 0.5f);
  // The requested 30 px are limited by the 10 px tall fitted image, not by the 50 px tall element.
  EXPECT_EQ(sprite.corner_radii.top_left.value, 5.0f);  // half the fitted height
  auto inserts = t.platform_window().atlas().inserts();
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_EQ(inserts[0].key.kind, platform::AtlasKey::Kind::Image);
  EXPECT_EQ(inserts[0].bytes.size(), 20u * 10u * 4u);
}

TEST_F(ImgTest, AnimationStepsAtTheFramesDelayKeepingTheOvershoot) {
  auto image = solid(4, 4, 1.0f, 2, 100);
  // Keys have the form image id, colon, frame index.
  const std::string id0 = fmt::format("{}:0", image->id());
  const std::string id1 = fmt::format("{}:1", image->id());
  draw([=] { return components::img(ImageSource::decoded(image)).with_id(element::ElementId::name("anim")).into_element(); });
  EXPECT_EQ(painted_key(), id0);
  std::vector<std::pair<int, std::string>> shown;
  for (int ms = 16; ms <= 240; ms += 16) {
    t.cx.advance_clock(std::chrono::milliseconds(16));
    next_frame();  // the animation asks for every next frame itself
    shown.emplace_back(ms, painted_key());
  }
  // The switch made by the layout at 112 ms shows from the next layout on;
  // the next is due at 200 ms (not 212), made at 208 and shown at 224.
  for (const auto& [ms, key] : shown) {
    // Dropping the 12 ms overshoot would make the second switch due at 212, made at 224 and shown
    // at 240. The sample at 224 is the one that tells the two apart.
    const bool second = ms >= 128 && ms < 224;
    EXPECT_EQ(key, second ? id1 : id0) << ms;
  }
}

// The element id stays the same while a three-frame image gives way to one with a single frame. An
// index remembered from the animation would lie past the end of the new image, so it has to return
// to 0.
TEST_F(ImgTest, AnAnimationReplacedByAStillImageShowsItsOnlyFrame) {
  auto animated = solid(4, 4, 1.0f, 3, 10);
  auto still = solid(4, 4);
  auto shown = std::make_shared<std::shared_ptr<const image::RenderImage>>(animated);
  draw([=] { return components::img(ImageSource::decoded(*shown)).with_id(element::ElementId::name("a")).into_element(); });
  for (int i = 0; i < 3; ++i) {
    t.cx.advance_clock(std::chrono::milliseconds(16));
    next_frame();
  }
  // The animation must have left frame 0 by now, or the swap below would prove nothing.
  ASSERT_NE(painted_key(), fmt::format("{}:0", animated->id()));
  *shown = still;
  draw([=] { return components::img(ImageSource::decoded(*shown)).with_id(element::ElementId::name("a")).into_element(); });
  EXPECT_EQ(painted_key(), fmt::format("{}:0", still->id()));
}

// Time spent inactive does not count, and neither do the 50 ms before the pause. Counting restarts
// with the first draw after activation: 99 ms later the first frame still shows, though 50 + 99 is
// well past the delay of 100, and 1 ms more brings the switch.
TEST_F(ImgTest, AnInactiveWindowPausesTheAnimation) {
  auto image = solid(4, 4, 1.0f, 2, 100);
  const std::string id0 = fmt::format("{}:0", image->id());
  auto build = [=] { return components::img(ImageSource::decoded(image)).with_id(element::ElementId::name("anim")).into_element(); };
  draw(build);
  t.cx.advance_clock(std::chrono::milliseconds(50));
  t.update([](Window& w, app::App& app) { w.active_status_changed(false, app); });
  draw(build);
  t.cx.advance_clock(std::chrono::milliseconds(500));
  draw(build);
  EXPECT_EQ(painted_key(), id0);
  t.update([](Window& w, app::App& app) { w.active_status_changed(true, app); });
  draw(build);  // records the time only
  t.cx.advance_clock(std::chrono::milliseconds(99));
  // Two draws, because a switch made by one layout shows from the next one on. A single draw would
  // hide a switch that came too early.
  draw(build);
  draw(build);
  EXPECT_EQ(painted_key(), id0);
  t.cx.advance_clock(std::chrono::milliseconds(1));
  draw(build);
  draw(build);
  EXPECT_EQ(painted_key(), fmt::format("{}:1", image->id()));
}

// Each step is five times the 10 ms delay, so an element with an id would have moved on. The id is
// what the animation depends on.
TEST_F(ImgTest, WithoutAnIdAnImageNeverAnimates) {
  auto image = solid(4, 4, 1.0f, 2, 10);
  auto build = [=] { return components::img(ImageSource::decoded(image)).into_element(); };
  draw(build);
  for (int i = 0; i < 4; ++i) {
    t.cx.advance_clock(std::chrono::milliseconds(50));
    draw(build);
    EXPECT_EQ(painted_key(), fmt::format("{}:0", image->id()));
  }
}

TEST_F(ImgTest, TheLoadingElementShowsOnlyAfterTheDelay) {
  // An empty optional means the image is still loading. The loader reads this shared slot when it
  // is called, so the test can fill it between draws.
  auto ready = std::make_shared<std::optional<image::ImageLoadResult>>();
  auto build = [=] {
    return components::img(ImageSource::loader([ready](Window&, app::App&) { return *ready; }))
        .with_id(element::ElementId::name("slow"))
        .with_loading([] { return marker(8); })
        .style([](style::StyleRefinement& s) {
          s.size.width = Length(px(40));
          s.size.height = Length(px(40));
        })
        .into_element();
  };
  EXPECT_TRUE(draw(build).quads().empty());
  // Nothing shows at 150 ms and the element is there at 210 ms, so the delay under test lies
  // between the two.
  t.cx.advance_clock(std::chrono::milliseconds(150));
  EXPECT_TRUE(draw(build).quads().empty());
  t.cx.advance_clock(std::chrono::milliseconds(60));  // the delay task redraws
  // Uses `next_frame`, not `draw`, so the quad appears only if the delay task itself requested the
  // redraw.
  EXPECT_EQ(next_frame().quads().size(), 1u);
  // The image arrives: it replaces the loading element.
  *ready = image::ImageLoadResult::success(solid(4, 4));
  const auto& scene = draw(build);
  EXPECT_TRUE(scene.quads().empty());
  EXPECT_EQ(scene.polychrome_sprites().size(), 1u);
}

// The image arrives after 100 ms, before the delay is over. The clock then runs to 400 ms, and the
// delay passing must not bring the loading element back over the finished image.
TEST_F(ImgTest, AnImageReadyWithinTheDelayNeverShowsTheLoadingElement) {
  auto ready = std::make_shared<std::optional<image::ImageLoadResult>>();
  auto build = [=] {
    return components::img(ImageSource::loader([ready](Window&, app::App&) { return *ready; }))
        .with_id(element::ElementId::name("quick"))
        .with_loading([] { return marker(8); })
        .into_element();
  };
  draw(build);
  t.cx.advance_clock(std::chrono::milliseconds(100));
  *ready = image::ImageLoadResult::success(solid(4, 4));
  draw(build);
  t.cx.advance_clock(std::chrono::milliseconds(300));
  const auto& scene = draw(build);
  EXPECT_TRUE(scene.quads().empty());
  EXPECT_EQ(scene.polychrome_sprites().size(), 1u);
}

// A failure shows its fallback in the first frame; unlike the loading element it waits for no
// delay and is given no id here.
TEST_F(ImgTest, AFailedLoadShowsTheFallback) {
  auto build = [] {
    return components::img(ImageSource::loader([](Window&, app::App&) {
             return std::optional(image::ImageLoadResult::failure(image::ImageLoadError::other("gone")));
           }))
        .with_fallback([] { return marker(6); })
        .into_element();
  };
  const auto& scene = draw(build);
  EXPECT_EQ(scene.quads().size(), 1u);
  EXPECT_TRUE(scene.polychrome_sprites().empty());
}

TEST_F(ImgTest, AnAssetLoadsInTheBackgroundAndShowsOnArrival) {
  auto assets = std::make_shared<MapAssetSource>();
  assets->with_fonts = false;
  const Bytes png = png_file(rgba_picture(6, 3), 6, 3);
  assets->files["pictures/a.png"] = std::string(png.begin(), png.end());
  t.update([&](Window&, app::App& app) { app.set_asset_source(assets); });
  auto build = [] {
    return components::div()
        .child(components::img(ImageSource::asset("pictures/a.png")).into_element())
        .child(components::img(ImageSource::asset("pictures/a.png")).into_element())
        .into_element();
  };
  // This draw starts the load and paints no image, as the result is not there yet.
  EXPECT_TRUE(draw(build).polychrome_sprites().empty());
  t.cx.run_until_parked();
  // No redraw is requested by the test, so the arrival of the image has to cause this one.
  const auto& scene = next_frame();
  ASSERT_EQ(scene.polychrome_sprites().size(), 2u);
  EXPECT_EQ(scene.polychrome_sprites()[0].bounds.size.width.value, 6.0f);
  // Both share one image, one tile.
  EXPECT_EQ(scene.polychrome_sprites()[0].tile, scene.polychrome_sprites()[1].tile);
  // Two elements with the same path share a single asset task.
  t.cx.update([](app::App& app) { EXPECT_EQ(app.asset_tasks().size(), 1u); });
}

TEST(FrameDelays, FractionsOfAMillisecondBecomeNanoseconds) {
  EXPECT_EQ(components::frame_delay_duration(100, 1), std::chrono::milliseconds(100));
  // 10 ÷ 3 ms is 3,333,333.3 ns, and the fraction of a nanosecond is dropped.
  EXPECT_EQ(components::frame_delay_duration(10, 3), std::chrono::nanoseconds(3'333'333));
  EXPECT_EQ(components::frame_delay_duration(0, 1), std::chrono::nanoseconds(0));
}

}  // namespace
}  // namespace loom::tests
