#pragma once
// Painting typeset frames into a window's scene: glyphs as filled paths
// from their outlines (never the platform's glyph rasteriser), lines
// stroked, rectangles as quads, curves filled. One typesetting point is one
// logical pixel; font units grow upwards, the window's y downwards. A
// group's transform counts by its translation alone; paints other than a
// solid colour draw opaque black; image, link and tag items draw nothing.
//
//   paint_frame(window, page.frame, x, y, *manager.glyph_paths);

#include "loom/scene/path_builder.h"
#include "color/color.h"
#include "xmath/font/font.h"
#include "xmath/frame/frame.h"

namespace loom::window {
class Window;
}

namespace xmath {

class GlyphPathCache;

// Receives one glyph's outline in font units and adds it to a path in
// logical pixels: (fx, fy) maps to (gx + fx * scale, gy - fy * scale).
class GlyphOutlineBuilder final : public font::OutlineSink {
 public:
  GlyphOutlineBuilder(loom::scene::PathBuilder builder, float gx, float gy, float scale)
      : m_builder(std::move(builder)), m_gx(gx), m_gy(gy), m_scale(scale) {}

  void move_to(float x, float y) override;
  void line_to(float x, float y) override;
  void quad_to(float x1, float y1, float x, float y) override;
  void curve_to(float x1, float y1, float x2, float y2, float x, float y) override;
  void close() override;

  loom::scene::PathBuilder take() && { return std::move(m_builder); }

 private:
  loom::scene::PathBuilder::Point map(float x, float y) const;

  loom::scene::PathBuilder m_builder;
  float m_gx;
  float m_gy;
  float m_scale;
};

// Solid colours as they are; gradients and tilings opaque black.
color::Hsla paint_to_hsla(const frame::Paint& paint);

// The frame's items with its origin at (x, y).
void paint_frame(loom::window::Window& window, const frame::Frame& frame, float x, float y, GlyphPathCache& paths);
// One text run whose baseline starts at (x, y).
void paint_text_item(loom::window::Window& window, const frame::TextItem& text, float x, float y,
                     GlyphPathCache& paths);
// One shape whose origin is at (x, y).
void paint_shape(loom::window::Window& window, const frame::ShapeItem& shape, float x, float y);

}  // namespace xmath
