// Paths from the path builder drawn by the renderer: the triangles of a
// fill with a hole and of a stroke, read back from the frame.

#include <array>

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

}  // namespace
}  // namespace loom_linux::renderer
