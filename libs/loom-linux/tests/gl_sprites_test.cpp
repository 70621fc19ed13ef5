// Sprite pipelines on llvmpipe, with pixels worked by hand.

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "loom-linux/renderer/gl_renderer.h"
#include "loom-linux/tests/gl_fixture.h"
#include "xlog/xlog.h"

namespace loom_linux::renderer {
namespace {

using testing_gl::pixel;
using testing_gl::box;

using loom::geometry::Pixels;
using loom::platform::AtlasKey;
using loom::platform::AtlasPixels;
using loom::platform::AtlasTextureKind;
using loom::scene::Scene;

struct SpriteFixture : ::testing::Test {
  std::unique_ptr<GlRenderer> renderer;
  text::TextRenderingParams params = text::make_text_rendering_params(1.8f, 1.0f, 0.5f);

  void SetUp() override {
    renderer = GlRenderer::create(testing_gl::shared_devices(), params).value();
    ASSERT_TRUE(renderer->resize(16, 16).ok());
  }

  // A tile whose left half holds `left` and right half `right`, pixel by pixel.
  loom::scene::AtlasTile tile(AtlasTextureKind kind, std::vector<std::uint8_t> left, std::vector<std::uint8_t> right,
                              int w = 8, int h = 8) {
    AtlasKey key {AtlasKey::Kind::Glyph, kind, std::to_string(next_key++)};
    auto built = renderer->atlas()->get_or_insert_with(key, [&]() -> xstd::Result<std::optional<AtlasPixels>> {
      AtlasPixels p;
      p.size = {loom::geometry::DevicePixels {w}, loom::geometry::DevicePixels {h}};
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const auto& value = x < w / 2 ? left : right;
          p.bytes.insert(p.bytes.end(), value.begin(), value.end());
        }
      return std::optional(std::move(p));
    });
    return *built.value();
  }
  int next_key = 0;
};

loom::scene::MonochromeSprite mono(loom::scene::AtlasTile tile, color::Hsla color) {
  loom::scene::MonochromeSprite s;
  s.bounds = box(4, 4, 8, 8);
  s.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, 16, 16));
  s.color = color;
  s.tile = tile;
  return s;
}

// Full coverage is the text colour exactly; none leaves the background.
// Half coverage of black text: contrast k = saturate(0.75 × 4) = 1 gives
// a = 2c / (c + 1), then the gamma step a + a(1 − a)(g.y a + g.w) (L = 0).
TEST_F(SpriteFixture, MonochromeCoverageWithContrastAndGamma) {
  Scene scene;
  scene.insert_primitive(mono(tile(AtlasTextureKind::Monochrome, {255}, {0}), {0.6667f, 1, 0.5f, 1}));
  auto half = mono(tile(AtlasTextureKind::Monochrome, {128}, {128}), {0, 0, 0, 1});
  half.bounds = box(4, 13, 8, 2);
  scene.insert_primitive(half);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(px, 16, 5, 6), (std::array<int, 4> {0, 0, 255, 255}));
  EXPECT_EQ(pixel(px, 16, 10, 6), (std::array<int, 4> {255, 255, 255, 255}));
  EXPECT_EQ(pixel(px, 16, 3, 6), (std::array<int, 4> {255, 255, 255, 255}));

  const float c = 128.0f / 255.0f;
  float a = 2 * c / (c + 1);
  const auto& g = params.gamma_ratios;
  a = a + a * (1 - a) * (g[1] * a + g[3]);
  const int expected = int(std::lround(255 * (1 - a)));
  EXPECT_NEAR(pixel(px, 16, 8, 13)[0], expected, 2);
  EXPECT_NEAR(pixel(px, 16, 8, 13)[2], expected, 2);
}

// Polychrome tiles are straight-alpha BGRA; grayscale turns them into their
// luminance; opacity scales alpha.
TEST_F(SpriteFixture, PolychromeChannelsGrayscaleAndOpacity) {
  const auto blue = tile(AtlasTextureKind::Polychrome, {255, 0, 0, 255}, {0, 0, 255, 255});
  Scene scene;
  loom::scene::PolychromeSprite s;
  s.bounds = box(0, 0, 8, 8);
  s.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, 16, 16));
  s.tile = blue;
  scene.insert_primitive(s);
  auto gray = s;
  gray.bounds = box(8, 8, 8, 8);
  gray.grayscale = 1;
  gray.opacity = 0.5f;
  scene.insert_primitive(gray);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, true).ok());
  const auto px = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(px, 16, 1, 1), (std::array<int, 4> {0, 0, 255, 255}));
  EXPECT_EQ(pixel(px, 16, 6, 1), (std::array<int, 4> {255, 0, 0, 255}));
  // 0.0722 × 255 = 18.4 at half alpha over transparent black; destination
  // alpha adds up (ONE, ONE) to 0.5.
  const auto g = pixel(px, 16, 9, 9);
  EXPECT_NEAR(g[0], 9, 1);
  EXPECT_NEAR(g[1], 9, 1);
  EXPECT_NEAR(g[2], 9, 1);
  EXPECT_NEAR(g[3], 128, 1);
}

// Dual-source blending: black text with red-only coverage keeps green and
// blue of the white background and never writes alpha.
TEST_F(SpriteFixture, SubpixelCoverageBlendsPerChannel) {
  const auto red = tile(AtlasTextureKind::Subpixel, {255, 0, 0, 0}, {0, 255, 255, 0});
  Scene scene;
  loom::scene::SubpixelSprite s;
  s.bounds = box(4, 4, 8, 8);
  s.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, 16, 16));
  s.color = {0, 0, 0, 1};
  s.tile = red;
  scene.insert_primitive(s);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(px, 16, 5, 6), (std::array<int, 4> {0, 255, 255, 255}));
  EXPECT_EQ(pixel(px, 16, 10, 6), (std::array<int, 4> {255, 0, 0, 255}));
}

// Two sprites on two atlas textures draw as two batches, each with its own.
TEST_F(SpriteFixture, SpritesOnDifferentTexturesEachSampleTheirOwn) {
  const auto first = tile(AtlasTextureKind::Monochrome, {255}, {255}, 1024, 1000);
  const auto second = tile(AtlasTextureKind::Monochrome, {255}, {0}, 8, 1000);
  ASSERT_NE(first.texture_id, second.texture_id);
  Scene scene;
  auto a = mono(first, {0, 1, 0.5f, 1});
  a.bounds = box(0, 0, 8, 8);
  auto b = mono(second, {0.3333f, 1, 0.5f, 1});
  b.bounds = box(8, 8, 8, 8);
  scene.insert_primitive(a);
  scene.insert_primitive(b);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(px, 16, 6, 1), (std::array<int, 4> {255, 0, 0, 255}));
  EXPECT_EQ(pixel(px, 16, 9, 9), (std::array<int, 4> {0, 255, 0, 255}));
  EXPECT_EQ(pixel(px, 16, 14, 9), (std::array<int, 4> {255, 255, 255, 255}));
}

// A sprite at whole pixels with its tile's size (or shifted by whole
// pixels) shows each texel in its own pixel, through the unfiltered
// variant; half a pixel off, the filter mixes neighbouring texels.
TEST_F(SpriteFixture, TexelAlignedSpritesShowEachTexelAndOthersAreFiltered) {
  auto covered = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
  AtlasKey key {AtlasKey::Kind::Glyph, AtlasTextureKind::Monochrome, "pattern"};
  const auto pattern = *renderer->atlas()
                            ->get_or_insert_with(key,
                                                 [&]() -> xstd::Result<std::optional<AtlasPixels>> {
                                                   AtlasPixels p;
                                                   p.size = {loom::geometry::DevicePixels {4},
                                                             loom::geometry::DevicePixels {4}};
                                                   for (int y = 0; y < 4; ++y)
                                                     for (int x = 0; x < 4; ++x)
                                                       p.bytes.push_back(covered(x, y) ? 255 : 0);
                                                   return std::optional(std::move(p));
                                                 })
                            .value();
  Scene scene;
  auto aligned = mono(pattern, {0, 0, 0, 1});
  aligned.bounds = box(2, 3, 4, 4);
  scene.insert_primitive(aligned);
  auto shifted = aligned;
  shifted.transformation = loom::scene::Transformation::identity().translate(8, 0);
  scene.insert_primitive(shifted);
  auto between = aligned;
  between.bounds = box(2.5f, 10, 4, 4);
  scene.insert_primitive(between);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const int expected = covered(x, y) ? 0 : 255;
      EXPECT_EQ(pixel(px, 16, 2 + x, 3 + y)[0], expected) << x << ", " << y;
      EXPECT_EQ(pixel(px, 16, 10 + x, 3 + y)[0], expected) << x << ", " << y;
    }
  // Pixel 3 of the first row samples halfway between a covered and an
  // empty texel.
  const int mixed = pixel(px, 16, 3, 10)[0];
  EXPECT_GT(mixed, 10);
  EXPECT_LT(mixed, 245);
}

TEST_F(SpriteFixture, The513thMonochromeSpriteGrowsItsBufferTo1024) {
  const auto t = tile(AtlasTextureKind::Monochrome, {255}, {255});
  Scene scene;
  // Overlapping, so each takes an order of its own and all are kept.
  for (int i = 0; i < 513; ++i) scene.insert_primitive(mono(t, {0, 0, float(i % 2), 1}));
  scene.finish();
  xlog::ScopedCapture capture;
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  EXPECT_TRUE(capture.contains("loom_linux::gl_renderer",
                               "Updating monochrome_sprite_pipeline buffer size from 512 to 1024"));
}

// More records than a texture buffer holds are an error, not a write past
// its end, and the renderer draws on afterwards.
TEST_F(SpriteFixture, AnUploadBeyondTheTextureBufferIsAnError) {
  const std::int64_t texels = testing_gl::devices().limits().max_texture_buffer_size;
  const std::size_t too_many = std::size_t(texels / (148 / 4)) + 1;
  const auto t = tile(AtlasTextureKind::Monochrome, {255}, {255});
  std::vector<loom::scene::MonochromeSprite> sprites(too_many, mono(t, {0, 0, 0, 1}));
  GlPipeline& pipeline = const_cast<GlPipeline&>(renderer->pipeline(loom::scene::PrimitiveKind::MonochromeSprite));
  auto uploaded = pipeline.upload(sprites.data(), sprites.size());
  ASSERT_TRUE(uploaded.is_error());
  EXPECT_NE(uploaded.error().display().find("exceed the texture buffer size"), std::string::npos);
  Scene scene;
  scene.insert_primitive(mono(t, {0, 0, 0, 1}));
  scene.finish();
  EXPECT_TRUE(renderer->draw(scene, false).ok());
}

}  // namespace
}  // namespace loom_linux::renderer
