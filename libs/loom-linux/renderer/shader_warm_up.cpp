#include "loom-linux/renderer/shader_warm_up.h"

#include <epoxy/gl.h>

#include <optional>

#include "loom-linux/renderer/gl_renderer.h"
#include "xlog/xlog.h"

namespace loom_linux::renderer {

namespace {

using loom::geometry::Pixels;
using loom::scene::ContentMask;
using loom::scene::ScaledBounds;

ScaledBounds box(float x, float y, float w, float h) { return {{Pixels {x}, Pixels {y}}, {Pixels {w}, Pixels {h}}}; }

const ContentMask kSquare = ContentMask::from_bounds(box(0, 0, 16, 16));

ContentMask rounded() {
  ContentMask mask = kSquare;
  mask.corner_radii = {Pixels {4}, Pixels {4}, Pixels {4}, Pixels {4}};
  return mask;
}

loom::scene::Quad quad(bool bordered) {
  loom::scene::Quad q;
  q.bounds = box(2, 2, 8, 8);
  q.content_mask = kSquare;
  q.fill = loom::style::Background::solid({0, 0, 0, 1});
  if (bordered) q.border_widths = {Pixels {1}, Pixels {1}, Pixels {1}, Pixels {1}};
  return q;
}

loom::scene::Shadow shadow() {
  loom::scene::Shadow s;
  s.element_bounds = s.bounds = box(4, 4, 8, 8);
  s.blur_radius = 2;
  s.content_mask = kSquare;
  s.color = {0, 0, 0, 1};
  return s;
}

loom::scene::Underline underline() {
  loom::scene::Underline u;
  u.bounds = box(2, 12, 8, 1);
  u.content_mask = kSquare;
  u.color = {0, 0, 0, 1};
  u.thickness = 1;
  return u;
}

// A glyph: texel-aligned, shifted off the texel grid, or clipped round.
loom::scene::MonochromeSprite sprite(const loom::scene::AtlasTile& tile, float x, const ContentMask& mask) {
  loom::scene::MonochromeSprite s;
  s.bounds = box(x, 2, float(tile.width), float(tile.height));
  s.content_mask = mask;
  s.color = {0, 0, 0, 1};
  s.tile = tile;
  return s;
}

std::optional<loom::scene::AtlasTile> glyph(GlAtlas& atlas) {
  const loom::platform::AtlasKey key {loom::platform::AtlasKey::Kind::Glyph,
                                      loom::platform::AtlasTextureKind::Monochrome, "warm-up"};
  auto tile = atlas.get_or_insert_with(key, []() -> xstd::Result<std::optional<loom::platform::AtlasPixels>> {
    loom::platform::AtlasPixels pixels;
    pixels.size = {loom::geometry::DevicePixels {4}, loom::geometry::DevicePixels {4}};
    pixels.bytes.assign(16, 255);
    return std::optional(std::move(pixels));
  });
  if (!tile || !*tile) return std::nullopt;
  return **tile;
}

}  // namespace

void warm_first_frame_shaders() {
  auto devices = gpu::GpuDevices::create_headless();
  if (!devices) return;
  // Each program compiled as its first primitive is drawn: in the order
  // below, against the one a window compiles them in.
  auto renderer = GlRenderer::create(std::move(devices).value(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f),
                                     GlRenderer::Compile::OnFirstUse);
  if (!renderer || !(*renderer)->resize(16, 16)) {
    XLOG_DEBUG("loom_linux::gl_renderer", "the shader warm-up found no renderer");
    return;
  }
  GlRenderer& r = **renderer;
  const auto tile = glyph(*r.atlas());
  std::vector<loom::scene::Primitive> firsts {underline()};
  if (tile) {
    firsts.push_back(sprite(*tile, 2, rounded()));
    firsts.push_back(sprite(*tile, 2, kSquare));
    firsts.push_back(sprite(*tile, 2.5f, kSquare));
  }
  firsts.push_back(quad(true));
  firsts.push_back(shadow());
  firsts.push_back(quad(false));
  // One primitive a frame: each draw compiles its program's variant.
  for (auto& primitive : firsts) {
    loom::scene::Scene scene;
    scene.insert_primitive(std::move(primitive));
    scene.finish();
    if (!r.draw(scene, false)) return;
  }
  glFinish();
}

}  // namespace loom_linux::renderer
