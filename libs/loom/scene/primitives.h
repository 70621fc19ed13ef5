#pragma once
// The scene's primitive records, laid out byte for byte as the renderer
// uploads them as per-instance data (the offsets are checked below). All
// coordinates are device pixels: logical pixels times the scale factor.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/style/background.h"
#include "color/color.h"
#include "loom/scene/video_frame.h"

namespace loom::scene {

using geometry::Pixels;
using style::Background;
using color::Hsla;
// Device pixels in the scene; the unit type only carries the float.
using ScaledBounds = geometry::Bounds<Pixels>;
using ScaledCorners = geometry::Corners<Pixels>;
using ScaledEdges = geometry::Edges<Pixels>;
using ScaledPoint = geometry::Point<Pixels>;

// The clip of painted primitives: a rectangle, and the rectangle whose
// rounded corners shape it.
struct ContentMask {
  ScaledBounds bounds {};
  ScaledBounds sdf_bounds {};
  ScaledCorners corner_radii {};
  float corner_superellipse { 0 };
  friend bool operator==(const ContentMask&, const ContentMask&) = default;

  static ContentMask from_bounds(const ScaledBounds& b) { return {b, b, {}, 0}; }
  // `*this` is the new mask, `current` the one in effect.
  ContentMask intersect(const ContentMask& current) const;
  ContentMask scale(float factor) const;
};

// p maps to rotation_scale × p + translation (row-major 2 × 2).
struct Transformation {
  float m00 { 1 };
  float m01 { 0 };
  float m10 { 0 };
  float m11 { 1 };
  float tx { 0 };
  float ty { 0 };

  static constexpr Transformation identity() { return {}; }
  bool is_identity() const { return *this == identity(); }
  // Exact comparison of all six numbers.
  friend bool operator==(const Transformation&, const Transformation&) = default;
  // The transformation that applies `u` first, then this one.
  Transformation compose(const Transformation& u) const;
  Transformation translate(float x, float y) const;
  Transformation scale(float sx, float sy) const;
  Transformation rotate(float radians) const;
  ScaledPoint apply(ScaledPoint p) const;
};

struct TextureId {
  std::uint32_t index { 0 };
  std::uint32_t kind { 0 };
  friend bool operator==(const TextureId&, const TextureId&) = default;
};

struct AtlasTile {
  TextureId texture_id {};
  std::uint32_t tile_id { 0 };
  std::uint32_t padding { 0 };
  // In atlas texels.
  std::int32_t x { 0 };
  std::int32_t y { 0 };
  std::int32_t width { 0 };
  std::int32_t height { 0 };
  friend bool operator==(const AtlasTile&, const AtlasTile&) = default;
};

struct Shadow {
  std::uint32_t order { 0 };
  std::uint32_t inset { 0 };
  float blur_radius { 0 };
  std::uint32_t pad { 0 };
  ScaledBounds element_bounds {};
  ScaledCorners element_corner_radii {};
  ScaledBounds bounds {};
  ScaledCorners corner_radii {};
  ContentMask content_mask {};
  Hsla color {};
  float corner_superellipse { 0 };
  std::uint32_t pad_1 { 0 };
  Transformation transformation {};
};

struct Quad {
  std::uint32_t order { 0 };
  std::uint32_t border_style { 0 };
  ScaledBounds bounds {};
  ContentMask content_mask {};
  Background fill {};
  Hsla border_color {};
  ScaledCorners corner_radii {};
  ScaledEdges border_widths {};
  float corner_superellipse { 0 };
  std::uint32_t pad { 0 };
  Transformation transformation {};
};

struct Glass {
  std::uint32_t order { 0 };
  std::uint32_t glass_type { 0 };
  ScaledBounds bounds {};
  ContentMask content_mask {};
  ScaledCorners corner_radii {};
  ScaledBounds clip_bounds {};
  Hsla tint_color {};
  float blur_radius { 0 };
  float saturation { 0 };
  float brightness { 0 };
  float noise_amount { 0 };
  float light_angle { 0 };
  float tint_opacity { 0 };
  float chromatic_aberration { 0 };
  float thickness_px { 0 };
  float refractive_index { 0 };
  float light_intensity { 0 };
  float outline_intensity { 0 };
  float ambient_strength { 0 };
  float white_overlay { 0 };
  float corner_superellipse { 0 };
  float background_zoom { 0 };
  Transformation transformation {};
};

struct Underline {
  std::uint32_t order { 0 };
  std::uint32_t pad { 0 };
  ScaledBounds bounds {};
  ContentMask content_mask {};
  Hsla color {};
  float thickness { 0 };
  std::uint32_t wavy { 0 };
};

// A single-channel glyph or icon tinted with `color`; the subpixel form is
// a glyph rasterised per colour channel.
struct MonochromeSprite {
  std::uint32_t order { 0 };
  std::uint32_t pad { 0 };
  ScaledBounds bounds {};
  ContentMask content_mask {};
  Hsla color {};
  AtlasTile tile {};
  Transformation transformation {};
};

struct SubpixelSprite {
  std::uint32_t order { 0 };
  std::uint32_t pad { 0 };
  ScaledBounds bounds {};
  ContentMask content_mask {};
  Hsla color {};
  AtlasTile tile {};
  Transformation transformation {};
};

struct PolychromeSprite {
  std::uint32_t order { 0 };
  std::uint32_t pad { 0 };
  std::uint32_t grayscale { 0 };
  float opacity { 1 };
  ScaledBounds bounds {};
  ContentMask content_mask {};
  ScaledCorners corner_radii {};
  AtlasTile tile {};
  float corner_superellipse { 0 };
  Transformation transformation {};
  std::uint32_t trailing { 0 };
};

struct PathVertex {
  ScaledPoint xy_position {};
  ScaledPoint st_position {};
  ContentMask content_mask {};
};

// One record per vertex for the rasterisation pass.
struct PathRasterizationVertex {
  ScaledPoint xy_position {};
  ScaledPoint st_position {};
  Background fill {};
  ScaledBounds bounds {};
};

// Tessellated vertices that many paths draw (a glyph painted wherever it
// stands): built once in logical pixels, never changed, freed with the
// last path holding them.
using SharedPathVertices = std::shared_ptr<const std::vector<PathVertex>>;

struct Path {
  // The path's own vertices; empty while `shared_vertices` holds them.
  std::vector<PathVertex> vertices;
  // Vertices drawn at (v + shared_offset) × shared_scale, as `scale` would
  // place owned ones, so a shared path paints what its copy would.
  SharedPathVertices shared_vertices;
  ScaledPoint shared_offset {};
  float shared_scale { 1 };
  std::uint32_t id { 0 };
  ScaledBounds bounds {};
  ScaledPoint start {};
  ScaledPoint current {};
  std::uint64_t contour_count { 0 };
  Background fill {};
  std::uint32_t order { 0 };
  ContentMask content_mask {};

  // A copy with positions, bounds and masks times `factor` (logical to
  // device pixels); st positions, id, order, contour count and fill kept.
  // Positions and bounds are first moved by `offset` (logical pixels). A
  // shared path's copy shares its vertices and only places them anew.
  Path scale(float factor, ScaledPoint offset = {}) const;
  // The same path with its vertices moved into a shared buffer, so that
  // scaling it copies none.
  Path share() &&;

  std::size_t vertex_count() const { return shared_vertices ? shared_vertices->size() : vertices.size(); }
  // `f(xy, st)` for each vertex in order, at its drawn position.
  template <class F>
  void for_each_vertex(F&& f) const {
    if (!shared_vertices) {
      for (const PathVertex& v : vertices) f(v.xy_position, v.st_position);
      return;
    }
    for (const PathVertex& v : *shared_vertices) f((v.xy_position + shared_offset).scale(shared_scale), v.st_position);
  }
};

// A video frame: its two planes (video_frame.h), shared with the decoder.
struct Surface {
  std::shared_ptr<const VideoPlane> luma;
  std::shared_ptr<const VideoPlane> chroma;
  ScaledBounds bounds {};
  std::uint32_t order { 0 };
  ContentMask content_mask {};
  YuvColorMatrix color_matrix { YuvColorMatrix::Bt709 };
};

static_assert(sizeof(ContentMask) == 52);
static_assert(sizeof(Transformation) == 24);
static_assert(sizeof(AtlasTile) == 32);

static_assert(sizeof(Shadow) == 180);
static_assert(offsetof(Shadow, inset) == 4 && offsetof(Shadow, blur_radius) == 8 && offsetof(Shadow, pad) == 12);
static_assert(offsetof(Shadow, element_bounds) == 16 && offsetof(Shadow, element_corner_radii) == 32);
static_assert(offsetof(Shadow, bounds) == 48 && offsetof(Shadow, corner_radii) == 64);
static_assert(offsetof(Shadow, content_mask) == 80 && offsetof(Shadow, color) == 132);
static_assert(offsetof(Shadow, corner_superellipse) == 148 && offsetof(Shadow, pad_1) == 152);
static_assert(offsetof(Shadow, transformation) == 156);

static_assert(sizeof(Quad) == 560);
static_assert(offsetof(Quad, border_style) == 4 && offsetof(Quad, bounds) == 8 && offsetof(Quad, content_mask) == 24);
static_assert(offsetof(Quad, fill) == 76 && offsetof(Quad, border_color) == 480 && offsetof(Quad, corner_radii) == 496);
static_assert(offsetof(Quad, border_widths) == 512 && offsetof(Quad, corner_superellipse) == 528);
static_assert(offsetof(Quad, pad) == 532 && offsetof(Quad, transformation) == 536);

static_assert(sizeof(Glass) == 208);
static_assert(offsetof(Glass, glass_type) == 4 && offsetof(Glass, bounds) == 8 && offsetof(Glass, content_mask) == 24);
static_assert(offsetof(Glass, corner_radii) == 76 && offsetof(Glass, clip_bounds) == 92);
static_assert(offsetof(Glass, tint_color) == 108 && offsetof(Glass, blur_radius) == 124);
static_assert(offsetof(Glass, saturation) == 128 && offsetof(Glass, brightness) == 132);
static_assert(offsetof(Glass, noise_amount) == 136 && offsetof(Glass, light_angle) == 140);
static_assert(offsetof(Glass, tint_opacity) == 144 && offsetof(Glass, chromatic_aberration) == 148);
static_assert(offsetof(Glass, thickness_px) == 152 && offsetof(Glass, refractive_index) == 156);
static_assert(offsetof(Glass, light_intensity) == 160 && offsetof(Glass, outline_intensity) == 164);
static_assert(offsetof(Glass, ambient_strength) == 168 && offsetof(Glass, white_overlay) == 172);
static_assert(offsetof(Glass, corner_superellipse) == 176 && offsetof(Glass, background_zoom) == 180);
static_assert(offsetof(Glass, transformation) == 184);

static_assert(sizeof(Underline) == 100);
static_assert(offsetof(Underline, bounds) == 8 && offsetof(Underline, content_mask) == 24);
static_assert(offsetof(Underline, color) == 76 && offsetof(Underline, thickness) == 92 && offsetof(Underline, wavy) == 96);

static_assert(sizeof(MonochromeSprite) == 148 && sizeof(SubpixelSprite) == 148);
static_assert(offsetof(MonochromeSprite, bounds) == 8 && offsetof(MonochromeSprite, content_mask) == 24);
static_assert(offsetof(MonochromeSprite, color) == 76 && offsetof(MonochromeSprite, tile) == 92);
static_assert(offsetof(MonochromeSprite, transformation) == 124);
static_assert(offsetof(SubpixelSprite, tile) == 92 && offsetof(SubpixelSprite, transformation) == 124);

static_assert(sizeof(PolychromeSprite) == 164);
static_assert(offsetof(PolychromeSprite, grayscale) == 8 && offsetof(PolychromeSprite, opacity) == 12);
static_assert(offsetof(PolychromeSprite, bounds) == 16 && offsetof(PolychromeSprite, content_mask) == 32);
static_assert(offsetof(PolychromeSprite, corner_radii) == 84 && offsetof(PolychromeSprite, tile) == 100);
static_assert(offsetof(PolychromeSprite, corner_superellipse) == 132);
static_assert(offsetof(PolychromeSprite, transformation) == 136 && offsetof(PolychromeSprite, trailing) == 160);

static_assert(sizeof(PathVertex) == 68);
static_assert(sizeof(PathRasterizationVertex) == 436);

}  // namespace loom::scene
