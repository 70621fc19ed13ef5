// The first frame's shaders compiled ahead on a thread of their own: a
// renderer drawing beside it and after it stays whole, a renderer that
// compiles on first use draws what one compiled at once draws, and the end
// of one surfaceless context leaves the others working.

#include "loom-linux/renderer/shader_warm_up.h"

#include <gtest/gtest.h>

#include <memory>

#include "loom-linux/gpu/driver_warm_up.h"
#include "loom-linux/renderer/gl_renderer.h"
#include "loom-linux/tests/gl_fixture.h"

namespace loom_linux::renderer {
namespace {

using testing_gl::box;
using testing_gl::pixel;

const text::TextRenderingParams kParams = text::make_text_rendering_params(1.8f, 1.0f, 0.5f);

std::unique_ptr<GlRenderer> make_renderer(GlRenderer::Compile compile = GlRenderer::Compile::FirstFrameNow) {
  auto r = GlRenderer::create(testing_gl::shared_devices(), kParams, compile);
  if (!r) ADD_FAILURE() << r.error().display_chain();
  EXPECT_TRUE(r.value()->resize(32, 32).ok());
  return std::move(r).value();
}

// A bordered quad over a shadow, an underline and a glyph off the texel
// grid: a program of each kind a first frame draws.
loom::scene::Scene first_frame(GlRenderer& renderer) {
  const auto mask = loom::scene::ContentMask::from_bounds(box(0, 0, 32, 32));
  loom::scene::Scene scene;
  loom::scene::Shadow s;
  s.element_bounds = s.bounds = box(4, 4, 12, 12);
  s.blur_radius = 3;
  s.content_mask = mask;
  s.color = {0, 0, 0, 0.5f};
  scene.insert_primitive(s);
  loom::scene::Quad q;
  q.bounds = box(4, 4, 12, 12);
  q.content_mask = mask;
  q.fill = loom::style::Background::solid({0.6f, 1, 0.5f, 1});
  q.border_widths = {loom::geometry::Pixels {2}, loom::geometry::Pixels {2}, loom::geometry::Pixels {2},
                     loom::geometry::Pixels {2}};
  q.border_color = {0, 0, 0, 1};
  scene.insert_primitive(q);
  loom::scene::Underline u;
  u.bounds = box(2, 26, 20, 2);
  u.content_mask = mask;
  u.color = {0, 1, 0.3f, 1};
  u.thickness = 2;
  scene.insert_primitive(u);
  const loom::platform::AtlasKey key {loom::platform::AtlasKey::Kind::Glyph,
                                      loom::platform::AtlasTextureKind::Monochrome, "a"};
  auto tile = renderer.atlas()->get_or_insert_with(key, []() -> xstd::Result<std::optional<loom::platform::AtlasPixels>> {
    loom::platform::AtlasPixels p;
    p.size = {loom::geometry::DevicePixels {6}, loom::geometry::DevicePixels {6}};
    for (int i = 0; i < 36; ++i) p.bytes.push_back(std::uint8_t(i * 7));
    return std::optional(std::move(p));
  });
  loom::scene::MonochromeSprite g;
  g.bounds = box(20.5f, 4, 6, 6);
  g.content_mask = mask;
  g.color = {0, 0, 0, 1};
  g.tile = *tile.value();
  scene.insert_primitive(g);
  scene.finish();
  return scene;
}

std::vector<std::uint8_t> drawn(GlRenderer& renderer) {
  auto scene = first_frame(renderer);
  EXPECT_TRUE(renderer.draw(scene, false).ok());
  return renderer.frame_target()->read_pixels();
}

TEST(ShaderWarmUp, ARendererDrawingBesideItAndAfterItStaysWhole) {
  auto renderer = make_renderer();
  const auto expected = drawn(*renderer);
  // The quad's fill and the glyph's darkest corner are drawn.
  ASSERT_NE(pixel(expected, 32, 10, 10), (std::array<int, 4> {255, 255, 255, 255}));
  ASSERT_NE(pixel(expected, 32, 25, 9), (std::array<int, 4> {255, 255, 255, 255}));
  auto warm_up = std::make_unique<gpu::DriverWarmUp>(warm_first_frame_shaders);
  for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(drawn(*renderer), expected) << "frame " << frame;
  warm_up.reset();
  EXPECT_EQ(drawn(*renderer), expected);
  EXPECT_FALSE(testing_gl::shared_devices()->reset_reported());
  // Run to its end on this thread too, with the renderer's context current
  // before and after.
  warm_first_frame_shaders();
  ASSERT_TRUE(testing_gl::shared_devices()->make_current().ok());
  EXPECT_EQ(drawn(*renderer), expected);
}

TEST(ShaderWarmUp, ARendererCompilingOnFirstUseDrawsWhatOneCompiledAtOnceDraws) {
  auto at_once = make_renderer();
  auto on_first_use = make_renderer(GlRenderer::Compile::OnFirstUse);
  const auto expected = drawn(*at_once);
  EXPECT_EQ(drawn(*on_first_use), expected);
  EXPECT_EQ(drawn(*on_first_use), expected);
}

TEST(ShaderWarmUp, TheEndOfOneSurfacelessContextLeavesTheOthersWorking) {
  auto renderer = make_renderer();
  const auto expected = drawn(*renderer);
  {
    auto other = gpu::GpuDevices::create_headless();
    ASSERT_TRUE(other.ok()) << other.error().message();
  }
  ASSERT_TRUE(testing_gl::shared_devices()->make_current().ok());
  EXPECT_EQ(drawn(*renderer), expected);
  auto again = gpu::GpuDevices::create_headless();
  EXPECT_TRUE(again.ok());
}

}  // namespace
}  // namespace loom_linux::renderer
