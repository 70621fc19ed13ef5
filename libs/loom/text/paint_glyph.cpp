/*
 * Turns one glyph at a logical position into a sprite in the window's scene, in device pixels.
 * Both painters fill in RenderGlyphParams, get an atlas tile with its raster bounds from
 * glyph_tile, and place the sprite at the pen position plus the bounds' origin. The lookup tries
 * the window's glyph tiles first, then the sprite atlas, which rasterises what it lacks. A glyph
 * without pixels, or a window without an atlas, ends in success with nothing inserted.
 */
#include "loom/text/paint_glyph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "loom/platform/atlas.h"
#include "loom/text/glyph_tile_cache.h"
#include "loom/text/text_system.h"
#include "loom/text/window_text_system.h"
#include "loom/window/window.h"
#include "xstd/panic.h"

namespace loom::text {

namespace {

float clamp_opacity(float opacity) { return opacity > 0 ? std::min(opacity, 1.0f) : 0.0f; }

std::uint32_t bits(float f) {
  std::uint32_t out;
  std::memcpy(&out, &f, sizeof out);
  return out;
}

// Floats enter the key as hex bit patterns, so two sizes share a tile only when they are the same
// bit for bit; 14.0f is written as 41600000.
platform::AtlasKey glyph_key(const RenderGlyphParams& p, platform::AtlasTextureKind kind) {
  return {platform::AtlasKey::Kind::Glyph, kind,
          fmt::format("{}:{}:{:x}:{:x}:{}:{}:{}:{}", p.font_id.value, p.glyph_id.value, bits(p.font_size),
                      bits(p.scale_factor), p.subpixel_variant_x, p.subpixel_variant_y, p.is_emoji ? 1 : 0,
                      p.subpixel_rendering ? 1 : 0)};
}

// The params' tile and raster bounds; nothing for a glyph without pixels.
// The window's glyph tiles answer a glyph painted before.
xstd::Result<GlyphTileCache::Entry> glyph_tile(window::Window& window, TextSystem& text_system,
                                               const RenderGlyphParams& params, platform::AtlasTextureKind kind) {
  auto atlas = window.sprite_atlas();
  WindowTextSystem* own = window.text_system();
  if (atlas && own) {
    // The lookup leaves out `kind`, which works because is_emoji and the kind go together in both
    // callers. A null hit means the glyph is not known yet; a hit may itself hold nothing, for a
    // glyph known to have no pixels.
    if (const GlyphTileCache::Entry* hit = own->glyph_tiles().find(params, atlas)) return *hit;
  }
  auto raster_bounds = TRY(text_system.raster_bounds(params));
  if (raster_bounds.size.width.value == 0 || raster_bounds.size.height.value == 0) {
    // The empty answer is remembered too, so that a space does not ask for its raster bounds at
    // each paint.
    if (atlas && own) own->glyph_tiles().insert(params, atlas, std::nullopt);
    return GlyphTileCache::Entry();
  }
  if (!atlas) return GlyphTileCache::Entry();  // a window without a renderer paints no sprites
  auto platform = text_system.platform();
  // A rasteriser error returns from here, before the insert below, so the window's glyph tiles
  // record no failure and a later paint tries again.
  auto tile = TRY(atlas->get_or_insert_with(
      glyph_key(params, kind), [platform, params, raster_bounds]() -> xstd::Result<std::optional<platform::AtlasPixels>> {
        auto glyph = TRY(platform->rasterize_glyph(params, raster_bounds));
        return platform::AtlasPixels {glyph.size, std::move(glyph.bytes)};
      }));
  if (!tile) xstd::panic("Callback above only errors or returns Some");
  GlyphTileCache::Entry entry = GlyphTileCache::Tile {*tile, raster_bounds};
  if (own) own->glyph_tiles().insert(params, atlas, entry);
  return entry;
}

}  // namespace

// Rounding can carry into the next pixel: 11.4 gives 11.5 and variant 2, while 11.9 gives 12.0 and
// variant 0.
std::pair<float, std::uint8_t> quarter_pixel(float device_x) {
  float x4 = std::round(device_x * 4.0f) / 4.0f;
  float variant = (x4 - std::trunc(x4)) * 4.0f;
  // Negative positions give negative fractions; the variant stays a quarter count.
  variant = std::clamp(std::fabs(variant), 0.0f, 255.0f);
  return {x4, static_cast<std::uint8_t>(variant)};
}

xstd::Result<void> paint_glyph(window::Window& window, TextSystem& text_system, geometry::Point<geometry::Pixels> origin,
                               FontId font_id, GlyphId glyph_id, geometry::Pixels font_size, color::Hsla color) {
  const float s = window.scale_factor();
  auto [x4, variant] = quarter_pixel(origin.x.value * s);
  float y = std::round(origin.y.value * s);
  // NOTE: the platform windows report no subpixel text support, so every
  // text glyph is a monochrome sprite.
  RenderGlyphParams params {font_id, glyph_id, font_size.value, s, variant, 0, false, false};
  auto tile = TRY(glyph_tile(window, text_system, params, platform::AtlasTextureKind::Monochrome));
  if (!tile) return {};
  const auto& [atlas_tile, bounds] = *tile;
  scene::MonochromeSprite sprite;
  // The fraction of x4 is already in the variant's raster, so only the whole pixel goes into the
  // position: at x4 = 11.5 the sprite starts from 11 and variant 2 carries the half pixel.
  sprite.bounds = {{geometry::Pixels(std::trunc(x4) + float(bounds.origin.x.value)),
                    geometry::Pixels(y + float(bounds.origin.y.value))},
                   {geometry::Pixels(float(atlas_tile.width)), geometry::Pixels(float(atlas_tile.height))}};
  // Sprite bounds are in device pixels despite their Pixels type, so the mask must be scaled to
  // match.
  sprite.content_mask = window.content_mask().scale(s);
  sprite.color = color.with_opacity(clamp_opacity(window.element_opacity()));
  sprite.tile = atlas_tile;
  sprite.transformation = window.transformation();
  window.insert_primitive(sprite);
  return {};
}

xstd::Result<void> paint_emoji(window::Window& window, TextSystem& text_system, geometry::Point<geometry::Pixels> origin,
                               FontId font_id, GlyphId glyph_id, geometry::Pixels font_size) {
  const float s = window.scale_factor();
  RenderGlyphParams params {font_id, glyph_id, font_size.value, s, 0, 0, true, false};
  auto tile = TRY(glyph_tile(window, text_system, params, platform::AtlasTextureKind::Polychrome));
  if (!tile) return {};
  const auto& [atlas_tile, bounds] = *tile;
  scene::PolychromeSprite sprite;
  // Emoji have no position variants: one tile serves all fractional positions, and floor puts the
  // origin on a whole device pixel, -0.5 going to -1.
  sprite.bounds = {{geometry::Pixels(std::floor(origin.x.value * s) + float(bounds.origin.x.value)),
                    geometry::Pixels(std::floor(origin.y.value * s) + float(bounds.origin.y.value))},
                   {geometry::Pixels(float(bounds.size.width.value)), geometry::Pixels(float(bounds.size.height.value))}};
  sprite.content_mask = window.content_mask().scale(s);
  sprite.opacity = clamp_opacity(window.element_opacity());
  sprite.tile = atlas_tile;
  sprite.transformation = window.transformation();
  window.insert_primitive(sprite);
  return {};
}

}  // namespace loom::text
