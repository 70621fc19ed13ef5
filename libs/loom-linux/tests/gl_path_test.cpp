// Paths from the path builder drawn by the renderer: the triangles of a
// fill with a hole and of a stroke, read back from the frame.

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "loom-linux/renderer/gl_renderer.h"
#include "loom-linux/tests/gl_fixture.h"
#include "loom/scene/path_builder.h"

namespace loom_linux::renderer {
namespace {

using loom::geometry::px;
using loom::scene::PathBuilder;
using testing_gl::box;
using testing_gl::pixel;

constexpr std::array<int, 4> kWhite {255, 255, 255, 255};
constexpr std::array<int, 4> kRedPixel {255, 0, 0, 255};

PathBuilder::Point pt(float x, float y) { return {px(x), px(y)}; }

loom::scene::Path painted(PathBuilder builder) {
  loom::scene::Path path = std::move(builder).build().value();
  path.fill = loom::style::Background::solid({0, 1, 0.5f, 1});
  path.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, 1000, 1000));
  return path;
}

TEST(GlPaths, AFilledRingLeavesItsHoleAndAStrokeCoversItsWidth) {
  auto created = GlRenderer::create(testing_gl::shared_devices(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f));
  ASSERT_TRUE(created.ok()) << created.error().display_chain();
  auto renderer = std::move(created).value();
  ASSERT_TRUE(renderer->resize(48, 32).ok());

  PathBuilder ring;
  ring.move_to(pt(2, 2)).line_to(pt(30, 2)).line_to(pt(30, 30)).line_to(pt(2, 30)).close();
  ring.move_to(pt(10, 10)).line_to(pt(22, 10)).line_to(pt(22, 22)).line_to(pt(10, 22)).close();
  PathBuilder line;
  line.move_to(pt(40, 2)).line_to(pt(40, 30));
  line.stroke(loom::scene::StrokeOptions::with_width(4));

  loom::scene::Scene scene;
  scene.insert_primitive(painted(std::move(ring)));
  scene.insert_primitive(painted(std::move(line)));
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto pixels = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(pixels, 48, 5, 5), kRedPixel);
  EXPECT_EQ(pixel(pixels, 48, 26, 16), kRedPixel);
  EXPECT_EQ(pixel(pixels, 48, 16, 16), kWhite);
  EXPECT_EQ(pixel(pixels, 48, 0, 0), kWhite);
  EXPECT_EQ(pixel(pixels, 48, 39, 16), kRedPixel);
  EXPECT_EQ(pixel(pixels, 48, 40, 16), kRedPixel);
  EXPECT_EQ(pixel(pixels, 48, 36, 16), kWhite);
  EXPECT_EQ(pixel(pixels, 48, 44, 16), kWhite);
}

// The renderer lets the driver drop its compiler's library once compiles
// have settled: a frame that first needs the path programs, after quiet
// frames, compiles them all the same and draws the same pixels as a frame
// that needed them at once.
TEST(GlPaths, APathFirstDrawnAfterQuietFramesDrawsAsAtOnce) {
  const auto frame = [](bool quiet_frames_first) {
    auto created = GlRenderer::create(testing_gl::shared_devices(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f));
    EXPECT_TRUE(created.ok()) << created.error().display_chain();
    auto renderer = std::move(created).value();
    EXPECT_TRUE(renderer->resize(32, 32).ok());
    for (int i = 0; quiet_frames_first && i < 3; ++i) {
      loom::scene::Scene quiet;
      quiet.finish();
      EXPECT_TRUE(renderer->draw(quiet, false).ok());
    }
    PathBuilder square;
    square.move_to(pt(4, 4)).line_to(pt(20, 4)).cubic_curve_to(pt(28, 12), pt(24, 24), pt(4, 20)).close();
    loom::scene::Scene scene;
    scene.insert_primitive(painted(std::move(square)));
    scene.finish();
    EXPECT_TRUE(renderer->draw(scene, false).ok());
    return renderer->frame_target()->read_pixels();
  };
  const auto later = frame(true);
  EXPECT_EQ(pixel(later, 32, 8, 8), kRedPixel);
  EXPECT_EQ(pixel(later, 32, 30, 30), kWhite);
  EXPECT_EQ(later, frame(false));
}

// The frame of `paths` drawn on a 96 × 64 target, read back.
std::vector<std::uint8_t> frame_of(GlRenderer& renderer, std::vector<loom::scene::Path> paths) {
  loom::scene::Scene scene;
  for (auto& path : paths) scene.insert_primitive(std::move(path));
  scene.finish();
  EXPECT_TRUE(renderer.draw(scene, false).ok());
  return renderer.frame_target()->read_pixels();
}

// A glyph memo's path: vertices shared once, placed at two offsets and two
// scales, draws exactly the pixels of two owned copies placed alike.
TEST(GlPaths, ASharedPathPaintedTwiceDrawsWhatTwoOwnedCopiesDraw) {
  auto created = GlRenderer::create(testing_gl::shared_devices(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f));
  ASSERT_TRUE(created.ok()) << created.error().display_chain();
  auto renderer = std::move(created).value();
  ASSERT_TRUE(renderer->resize(96, 64).ok());

  PathBuilder glyph;
  glyph.move_to(pt(0, 0)).line_to(pt(12, 0)).cubic_curve_to(pt(18, 4), pt(14, 14), pt(6, 18)).close();
  glyph.move_to(pt(3, 3)).line_to(pt(8, 3)).line_to(pt(6, 9)).close();
  const loom::scene::Path owned = painted(std::move(glyph));
  loom::scene::Path copy = owned;
  const loom::scene::Path shared = std::move(copy).share();
  struct Placement {
    float scale;
    loom::scene::ScaledPoint offset;
  };
  const Placement placements[] = {{1, {px(4.3f), px(5.6f)}}, {1.5f, {px(30.25f), px(9.7f)}}};

  std::vector<loom::scene::Path> owned_paths;
  std::vector<loom::scene::Path> shared_paths;
  for (const Placement& p : placements) {
    owned_paths.push_back(owned.scale(p.scale, p.offset));
    shared_paths.push_back(shared.scale(p.scale, p.offset));
  }
  ASSERT_TRUE(shared_paths[0].vertices.empty());
  ASSERT_EQ(shared_paths[0].shared_vertices, shared_paths[1].shared_vertices);
  const auto from_owned = frame_of(*renderer, std::move(owned_paths));
  const auto from_shared = frame_of(*renderer, std::move(shared_paths));
  ASSERT_EQ(from_owned.size(), from_shared.size());
  EXPECT_TRUE(from_owned == from_shared);

  // Ink in both places, and the hole of the glyph left white.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pixel(from_shared, 96, x, y) != kWhite;
    return n;
  };
  EXPECT_GT(inked(0, 0, 24, 30), 50);
  EXPECT_GT(inked(40, 0, 96, 64), 100);
  EXPECT_EQ(pixel(from_shared, 96, 10, 10), kWhite);
}

}  // namespace
}  // namespace loom_linux::renderer
