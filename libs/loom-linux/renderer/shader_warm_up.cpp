#include "loom-linux/renderer/shader_warm_up.h"

#include <epoxy/gl.h>
#include <malloc.h>

#include <initializer_list>
#include <optional>
#include <thread>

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

// A primitive that compiles one program variant of a first frame.
enum class Piece { Underline, RoundedGlyph, Glyph, OffGridGlyph, BorderedQuad, Shadow };

// Draws the pieces in order, one a frame, on a surfaceless context of its
// own: each draw compiles its variant (and its program, on first use).
void draw_each(std::initializer_list<Piece> pieces) {
  auto devices = gpu::GpuDevices::create_headless();
  if (!devices) return;
  auto renderer = GlRenderer::create(std::move(devices).value(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f),
                                     GlRenderer::Compile::OnFirstUse);
  if (!renderer || !(*renderer)->resize(16, 16)) {
    XLOG_DEBUG("loom_linux::gl_renderer", "the shader warm-up found no renderer");
    return;
  }
  GlRenderer& r = **renderer;
  const auto tile = glyph(*r.atlas());
  for (Piece piece : pieces) {
    loom::scene::Scene scene;
    switch (piece) {
      case Piece::Underline: scene.insert_primitive(underline()); break;
      case Piece::RoundedGlyph: if (tile) scene.insert_primitive(sprite(*tile, 2, rounded())); break;
      case Piece::Glyph: if (tile) scene.insert_primitive(sprite(*tile, 2, kSquare)); break;
      case Piece::OffGridGlyph: if (tile) scene.insert_primitive(sprite(*tile, 2.5f, kSquare)); break;
      case Piece::BorderedQuad: scene.insert_primitive(quad(true)); break;
      case Piece::Shadow: scene.insert_primitive(shadow()); break;
    }
    scene.finish();
    if (!r.draw(scene, false)) return;
  }
  glFinish();
}

}  // namespace

// A window compiles its programs first (shadows, quads, underlines,
// glyphs), then, as its first frame draws, the borderless quad, the shadow,
// the bordered quad and the glyphs' three variants, the underline last.
// Two more compilers take the others from the other end: this thread the
// underline and the glyphs, a second one the shadow (the costliest by far)
// and the bordered quad; the window is left the borderless quad it starts
// with.
void warm_first_frame_shaders() {
  std::thread second([] { draw_each({Piece::Shadow, Piece::BorderedQuad}); });
  draw_each({Piece::Underline, Piece::RoundedGlyph, Piece::Glyph, Piece::OffGridGlyph});
  second.join();
  // The contexts' memory went back to the two threads' malloc arenas; hand
  // it back to the system rather than keep it for the process's life.
  ::malloc_trim(0);
}

}  // namespace loom_linux::renderer
