// Every pipeline drawn on llvmpipe and compared with reference images made
// on this machine, plus the surface matrices worked by hand.

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "loom-linux/renderer/gl_renderer.h"
#include "loom-linux/tests/gl_fixture.h"
#include "loom-linux/tests/reference_images.h"

namespace loom_linux::renderer {
namespace {

using testing_gl::box;

using loom::geometry::Pixels;
using loom::scene::ContentMask;
using loom::scene::PlaneFormat;
using loom::scene::VideoPlane;
using loom::scene::Scene;
using loom::style::Background;
using color::Hsla;

loom::scene::ScaledCorners corners(float r) { return {Pixels {r}, Pixels {r}, Pixels {r}, Pixels {r}}; }
// A mask larger than every target used here (the widest is 128), so it cuts nothing off and a case
// shows only its own primitive.
ContentMask everywhere() { return ContentMask::from_bounds(box(0, 0, 1000, 1000)); }

// Hue is a fraction of a full turn, not degrees: 0.6667 is 240° (blue) and 0.3333 is 120° (green).
// The other parts are saturation, lightness and alpha.
constexpr Hsla kRed {0, 1, 0.5f, 1};
constexpr Hsla kBlue {0.6667f, 1, 0.5f, 1};
constexpr Hsla kGreen {0.3333f, 0.8f, 0.4f, 1};
constexpr Hsla kBlack {0, 0, 0, 1};

// Sets only bounds, mask and fill; corners and borders keep their defaults until a case changes
// them on the returned copy.
loom::scene::Quad quad(loom::scene::ScaledBounds b, Background fill) {
  loom::scene::Quad q;
  q.bounds = b;
  q.content_mask = everywhere();
  q.fill = fill;
  return q;
}

// Red at position 0 to blue at 1. `stop_count` has to agree with the number of entries filled in
// `color_stops`.
Background gradient(float angle, loom::style::ColorSpace space) {
  loom::style::LinearGradient g;
  g.angle = angle;
  g.color_space = space;
  g.stop_count = 2;
  g.color_stops[0] = {0, kRed};
  g.color_stops[1] = {1, kBlue};
  return Background::linear(g);
}

// A tile of `size` with a disc of coverage (monochrome), per-channel
// stripes (subpixel) or a BGRA colour wheel (polychrome).
loom::scene::AtlasTile tile(GlRenderer& r, loom::platform::AtlasTextureKind kind, int size) {
  // Within one renderer only `kind` tells these keys apart, because the text is fixed and `size`
  // is not part of the key. A second call with the same kind and another size would get the first
  // tile back, so a new size needs a new key text.
  loom::platform::AtlasKey key {loom::platform::AtlasKey::Kind::Glyph, kind, "reference"};
  return *r.atlas()
              ->get_or_insert_with(key,
                                   [&]() -> xstd::Result<std::optional<loom::platform::AtlasPixels>> {
                                     loom::platform::AtlasPixels p;
                                     p.size = {loom::geometry::DevicePixels {size}, loom::geometry::DevicePixels {size}};
                                     const float c = float(size) / 2;
                                     for (int y = 0; y < size; ++y)
                                       for (int x = 0; x < size; ++x) {
                                         const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
                                         // Coverage falls from 1 to 0 over the last pixel of the
                                         // radius, measured at pixel centres. With size 20 the
                                         // radius is 10: pixel (10, 10) is 0.71 from the centre
                                         // and clamps to 255, while (0, 10) is 9.51 away and gives
                                         // 0.487 * 255 = 124.
                                         const auto cover = std::uint8_t(std::clamp(c - d, 0.0f, 1.0f) * 255);
                                         if (kind == loom::platform::AtlasTextureKind::Monochrome) {
                                           p.bytes.push_back(cover);
                                         } else if (kind == loom::platform::AtlasTextureKind::Subpixel) {
                                           // Column x carries coverage only in channel x % 3, so a
                                           // swap of channels would change the picture. The fourth
                                           // byte pads the pixel to four.
                                           p.bytes.insert(p.bytes.end(), {std::uint8_t(x % 3 == 0 ? cover : 0),
                                                                          std::uint8_t(x % 3 == 1 ? cover : 0),
                                                                          std::uint8_t(x % 3 == 2 ? cover : 0), 0});
                                         } else {
                                           // Blue grows with x and green with y, up to 19 * 255 /
                                           // 20 = 242 at size 20, while red stays 128. The colours
                                           // are not multiplied by the coverage in the alpha byte.
                                           p.bytes.insert(p.bytes.end(), {std::uint8_t(x * 255 / size),
                                                                          std::uint8_t(y * 255 / size), 128, cover});
                                         }
                                       }
                                     return std::optional(std::move(p));
                                   })
              .value();
}

// A filled triangle (s, t constant inside) and a curved one (Loop–Blinn
// coordinates), both with one fill.
loom::scene::Path path(float x, float y, float size, Background fill) {
  // Built by hand rather than by the path builder, so the bounds must be set here too and must
  // enclose all six vertices.
  loom::scene::Path p;
  auto v = [](float px, float py, float s, float t) {
    return loom::scene::PathVertex {{Pixels {px}, Pixels {py}}, {Pixels {s}, Pixels {t}}, {}};
  };
  // With (0, 1) at all three corners s² - t is -1 throughout, so the first triangle is filled
  // whole. The second runs (0, 0), (0.5, 0), (1, 1), the usual coordinates of a quadratic curve:
  // its edge is where s² = t, from the top left corner to the bottom left one with the top middle
  // as control point.
  p.vertices = {v(x, y + size, 0, 1), v(x + size, y + size, 0, 1), v(x + size / 2, y, 0, 1),
                v(x, y, 0, 0), v(x + size / 2, y, 0.5f, 0), v(x, y + size, 1, 1)};
  p.bounds = box(x, y, size, size);
  p.fill = fill;
  p.content_mask = everywhere();
  return p;
}

// One picture to draw and compare. `size` is the target's width; the height is two thirds of it in
// whole pixels, so 96 gives 64 and 128 gives 85. `name` serves both as the reference image's name
// and as the test's suffix, so it must be unique and use only letters, digits and underscores.
// `build` receives the renderer because sprites need tiles from that renderer's own atlas.
struct ReferenceCase {
  const char* name;
  std::uint32_t size;
  bool transparent;
  std::function<void(GlRenderer&, Scene&)> build;
};

void shadows(GlRenderer&, Scene& scene) {
  loom::scene::Shadow outer;
  // Equal bounds mean that the shadow is neither shifted nor spread against its element.
  outer.bounds = outer.element_bounds = box(12, 12, 40, 28);
  outer.corner_radii = outer.element_corner_radii = corners(8);
  outer.blur_radius = 5;
  outer.content_mask = everywhere();
  outer.color = {0, 0, 0, 0.6f};
  scene.insert_primitive(outer);
  // Copied from the outer shadow to keep its radii, blur and mask; only what differs is set again.
  loom::scene::Shadow inset = outer;
  inset.inset = 1;
  inset.element_bounds = box(70, 12, 40, 28);
  // The element's box pulled in by 4 on every side: x 70 + 4, y 12 + 4, width 40 - 8, height 28 -
  // 8.
  inset.bounds = box(74, 16, 32, 20);
  inset.color = {0.6667f, 1, 0.3f, 0.8f};
  scene.insert_primitive(inset);
}

// Six 40 × 28 cells in two rows, with gaps of 2 across and 4 down. The two linear gradients differ
// only in colour space, so any difference between those cells comes from how the colours are
// mixed.
void fills(GlRenderer&, Scene& scene) {
  scene.insert_primitive(quad(box(2, 2, 40, 28), Background::solid(kGreen)));
  scene.insert_primitive(quad(box(44, 2, 40, 28), gradient(90, loom::style::ColorSpace::Srgb)));
  scene.insert_primitive(quad(box(86, 2, 40, 28), gradient(90, loom::style::ColorSpace::Oklab)));
  loom::style::RadialGradient radial;
  radial.stop_count = 2;
  radial.color_stops[0] = {0, kRed};
  // The outer stop is the same red at alpha 0, so the disc fades out without passing through
  // another hue.
  radial.color_stops[1] = {1, {0, 1, 0.5f, 0}};
  radial.shape = loom::style::RadialGradientShape::Circle;
  scene.insert_primitive(quad(box(2, 34, 40, 28), Background::radial(radial)));
  scene.insert_primitive(quad(box(44, 34, 40, 28), Background::slash(kBlue, 3)));
  scene.insert_primitive(quad(box(86, 34, 40, 28), Background::checkerboard(kBlack, 4)));
}

void borders(GlRenderer&, Scene& scene) {
  auto rounded = quad(box(4, 4, 36, 36), Background::solid({0.1f, 0.9f, 0.6f, 1}));
  rounded.corner_radii = corners(10);
  rounded.border_widths = {Pixels {2}, Pixels {2}, Pixels {2}, Pixels {2}};
  rounded.border_color = kBlack;
  scene.insert_primitive(rounded);
  // The fill has alpha 0, so only the border can leave ink.
  auto dashed = quad(box(46, 4, 36, 36), Background::solid({0, 0, 0, 0}));
  dashed.border_style = 1;
  dashed.border_widths = {Pixels {2}, Pixels {2}, Pixels {2}, Pixels {2}};
  dashed.border_color = kBlue;
  scene.insert_primitive(dashed);
  auto uneven = quad(box(88, 4, 36, 36), Background::solid({0.55f, 0.7f, 0.7f, 1}));
  uneven.corner_radii = corners(14);
  uneven.corner_superellipse = 1.5f;
  // Four different widths, so a mix-up of sides would change the image.
  uneven.border_widths = {Pixels {1}, Pixels {4}, Pixels {6}, Pixels {2}};
  uneven.border_color = kRed;
  scene.insert_primitive(uneven);
}

// The only case drawn on a transparent target: whatever the masks cut away must stay at alpha 0
// instead of blending into white.
void masks(GlRenderer&, Scene& scene) {
  auto q = quad(box(0, 0, 64, 64), gradient(45, loom::style::ColorSpace::Srgb));
  q.content_mask.bounds = box(8, 8, 48, 40);
  // The rounded mask needs its box in both `bounds` and `sdf_bounds`, here the same, besides the
  // radii.
  q.content_mask.sdf_bounds = box(8, 8, 48, 40);
  q.content_mask.corner_radii = corners(12);
  scene.insert_primitive(q);
  auto clipped = quad(box(40, 30, 40, 30), Background::solid(kBlue));
  // Leaves 44 to 60 across and 34 to 46 down of a quad that spans 40 to 80 and 30 to 60, so all
  // four of its own edges are cut.
  clipped.content_mask = ContentMask::from_bounds(box(44, 34, 16, 12));
  scene.insert_primitive(clipped);
}

void underlines(GlRenderer&, Scene& scene) {
  loom::scene::Underline plain;
  plain.bounds = box(4, 8, 56, 2);
  plain.content_mask = everywhere();
  plain.color = kBlack;
  plain.thickness = 2;
  scene.insert_primitive(plain);
  loom::scene::Underline wavy = plain;
  wavy.bounds = box(4, 20, 56, 8);
  wavy.color = kRed;
  wavy.thickness = 1.5f;
  wavy.wavy = 1;
  scene.insert_primitive(wavy);
}

// Each sprite's box is 20 × 20, the size of its tile, so one texel falls on one pixel and scaling
// plays no part. Nothing here calls upload_pending; the texels have to reach GL by the time the
// frame is drawn.
void sprites(GlRenderer& r, Scene& scene) {
  loom::scene::MonochromeSprite mono;
  mono.bounds = box(2, 2, 20, 20);
  mono.content_mask = everywhere();
  mono.color = kBlue;
  mono.tile = tile(r, loom::platform::AtlasTextureKind::Monochrome, 20);
  scene.insert_primitive(mono);
  loom::scene::SubpixelSprite sub;
  sub.bounds = box(24, 2, 20, 20);
  sub.content_mask = everywhere();
  sub.color = kBlack;
  sub.tile = tile(r, loom::platform::AtlasTextureKind::Subpixel, 20);
  scene.insert_primitive(sub);
  loom::scene::PolychromeSprite poly;
  poly.bounds = box(46, 2, 20, 20);
  poly.content_mask = everywhere();
  poly.corner_radii = corners(4);
  poly.tile = tile(r, loom::platform::AtlasTextureKind::Polychrome, 20);
  scene.insert_primitive(poly);
}

// The paths span 4 to 28 and 36 to 60 across. They do not overlap, so neither has to be painted
// above the other and they can share a paint order.
void paths_equal_orders(GlRenderer&, Scene& scene) {
  scene.insert_primitive(path(4, 4, 24, Background::solid(kRed)));
  scene.insert_primitive(path(36, 4, 24, gradient(0, loom::style::ColorSpace::Srgb)));
}

// The boxes overlap from 20 to 36 across and 16 to 36 down, so the second path must come later
// than the first. Its alpha of 0.6 lets the red show through there, which makes a wrong order
// visible. The target is 42 high, so the second path's foot at 48 is cut off.
void paths_differing_orders(GlRenderer&, Scene& scene) {
  scene.insert_primitive(path(4, 4, 32, Background::solid(kRed)));
  scene.insert_primitive(path(20, 16, 32, Background::solid({0.6667f, 1, 0.5f, 0.6f})));
}

void glass(GlRenderer&, Scene& scene) {
  // Stripes 6 wide at every 12 pixels, blue and red in turn with bare background between, give the
  // glass something to bend and tint. They go in first because the glass shows what is already
  // painted under it.
  for (int i = 0; i < 8; ++i)
    scene.insert_primitive(quad(box(float(i) * 12, 0, 6, 64), Background::solid(i % 2 ? kRed : kBlue)));
  loom::scene::Glass g;
  // Leaves a 12 pixel margin on all sides of the 96 × 64 target, so the untouched stripes stay in
  // the picture for comparison.
  g.bounds = box(12, 12, 72, 40);
  g.content_mask = everywhere();
  g.corner_radii = corners(12);
  g.clip_bounds = box(0, 0, 96, 64);
  // White: lightness is 1, so hue and saturation have no effect.
  g.tint_color = {0, 0, 1, 1};
  g.tint_opacity = 0.2f;
  g.saturation = 1.2f;
  g.brightness = 1.05f;
  g.light_angle = 45;
  g.light_intensity = 0.3f;
  g.outline_intensity = 0.1f;
  g.thickness_px = 10;
  g.refractive_index = 1.5f;
  g.background_zoom = 1;
  g.glass_type = 1;
  scene.insert_primitive(g);
}

class GlReference : public ::testing::TestWithParam<ReferenceCase> {};

// Each case gets a renderer of its own, so no tile or buffer carries over from another. The order
// matters: resize the target, fill the scene, finish it, draw, and only then read back.
TEST_P(GlReference, MatchesItsReferenceImage) {
  const ReferenceCase& c = GetParam();
  auto renderer = GlRenderer::create(testing_gl::shared_devices(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f))
                      .value();
  ASSERT_TRUE(renderer->resize(c.size, c.size * 2 / 3).ok());
  Scene scene;
  c.build(*renderer, scene);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, c.transparent).ok());
  const DeviceSize size = renderer->size();
  testing_gl::expect_matches_reference(c.name, {size.width, size.height, renderer->frame_target()->read_pixels()});
}

INSTANTIATE_TEST_SUITE_P(
    Pipelines, GlReference,
    ::testing::Values(ReferenceCase {"shadows", 120, false, shadows}, ReferenceCase {"fills", 128, false, fills},
                      ReferenceCase {"borders_and_corners", 128, false, borders},
                      ReferenceCase {"content_masks", 96, true, masks},
                      ReferenceCase {"underlines", 64, false, underlines},
                      ReferenceCase {"sprites", 72, false, sprites},
                      ReferenceCase {"paths_equal_orders", 64, false, paths_equal_orders},
                      ReferenceCase {"paths_differing_orders", 64, false, paths_differing_orders},
                      ReferenceCase {"glass", 96, false, glass}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

// NV12 planes worked by hand: Y 0.5, U 0.25, V 0.75 gives
// BT.601 (0.8505, 0.4075, 0.0570) and BT.709 (0.8937, 0.4298, 0.0361).
TEST(GlSurfaces, BothColourMatricesByHand) {
  auto renderer = GlRenderer::create(testing_gl::shared_devices(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f))
                      .value();
  ASSERT_TRUE(renderer->resize(16, 8).ok());
  // Each plane holds one constant value, so stretching 4 × 4 luma and 2 × 2 chroma over 8 × 8
  // pixels cannot change a sample. Both surfaces share the planes.
  auto luma = std::make_shared<VideoPlane>(VideoPlane {4, 4, PlaneFormat::R8, std::vector<std::uint8_t>(16, 128)});
  std::vector<std::uint8_t> uv;
  // One U, V pair for each 2 × 2 block of luma, interleaved as in NV12.
  for (int i = 0; i < 4; ++i) uv.insert(uv.end(), {64, 191});
  auto chroma = std::make_shared<VideoPlane>(VideoPlane {2, 2, PlaneFormat::Rg8, uv});
  Scene scene;
  // Same planes side by side, BT.601 on the left half and BT.709 on the right, so the matrix is
  // the only difference.
  for (auto [x, matrix] : {std::pair {0.0f, loom::scene::YuvColorMatrix::Bt601},
                           std::pair {8.0f, loom::scene::YuvColorMatrix::Bt709}}) {
    loom::scene::Surface s;
    s.luma = luma;
    s.chroma = chroma;
    s.bounds = box(x, 0, 8, 8);
    s.content_mask = everywhere();
    s.color_matrix = matrix;
    scene.insert_primitive(s);
  }
  // A surface missing a plane draws nothing.
  loom::scene::Surface broken;
  // Its luma and chroma are left null; the draw below must still succeed.
  broken.bounds = box(0, 0, 2, 2);
  broken.content_mask = everywhere();
  scene.insert_primitive(broken);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  auto at = [&](int x, int y, int channel) { return int(px[(std::size_t(y) * 16 + std::size_t(x)) * 4 + std::size_t(channel)]); };
  // The bytes as stored, not the rounded 0.5, 0.25 and 0.75, so that the expected values carry no
  // extra error.
  const float y = 128 / 255.0f, u = 64 / 255.0f, v = 191 / 255.0f;
  // The constants at the end fold in the 0.5 offset of U and V, as 1.402 * 0.5 = 0.701. Here
  // 0.50196 + 1.402 * 0.74902 - 0.701 = 0.8511, which is 217 of 255. Luma is used at full range,
  // without a scale or offset.
  const int r601 = int(std::lround(255 * (y + 1.402f * v - 0.701f)));
  const int g601 = int(std::lround(255 * (y - 0.3441f * u - 0.7141f * v + 0.5291f)));
  const int b601 = int(std::lround(255 * (y + 1.772f * u - 0.886f)));
  const int r709 = int(std::lround(255 * (y + 1.5748f * v - 0.7874f)));
  const int b709 = int(std::lround(255 * (y + 1.8556f * u - 0.9278f)));
  // Samples the middle of each surface, away from its edges; 1 allows for rounding in the shader's
  // arithmetic.
  EXPECT_NEAR(at(4, 4, 0), r601, 1);
  EXPECT_NEAR(at(4, 4, 1), g601, 1);
  EXPECT_NEAR(at(4, 4, 2), b601, 1);
  EXPECT_NEAR(at(12, 4, 0), r709, 1);
  EXPECT_NEAR(at(12, 4, 2), b709, 1);
  // Red is 217 on the left and 228 on the right, so this fails if one matrix served both.
  EXPECT_NE(at(4, 4, 0), at(12, 4, 0));
}

}  // namespace
}  // namespace loom_linux::renderer
