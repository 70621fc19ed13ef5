#pragma once
// Painting of styled boxes: glass, background, shadows, border, the
// children under the text style and overflow clip, then the outline. Every
// step inserts into the next frame's scene in call order, so later steps
// draw over earlier ones.

#include <optional>

#include "loom/geometry/geometry.h"
#include "loom/scene/primitives.h"
#include "loom/style/style.h"
#include "loom/window/window.h"

namespace loom::components {

using geometry::Bounds;
using geometry::Corners;
using geometry::Pixels;

// Each radius at most half the smaller side.
Corners<Pixels> corner_radii_clamp(const Corners<Pixels>& radii, Pixels width, Pixels height);
// The clip of a box whose overflow is not visible on some axis.
std::optional<scene::ContentMask> overflow_content_mask(const style::Style& style, const Bounds<Pixels>& bounds,
                                                        Pixels rem_size);
// The element transform in device pixels, identity when the style sets none.
scene::Transformation element_transform(const style::Style& style, const Bounds<Pixels>& bounds, float scale_factor);

// Before the children: glass, background, shadows, border. Returns the
// clamped radii the later steps use.
Corners<Pixels> paint_box_background(const style::Style& style, const Bounds<Pixels>& bounds, window::Window& window);
void paint_border(const style::Style& style, const Bounds<Pixels>& bounds, const Corners<Pixels>& radii,
                  window::Window& window);
void paint_outline(const style::Style& style, const Bounds<Pixels>& bounds, const Corners<Pixels>& radii,
                   window::Window& window);

template <class F>
void paint_box(const style::Style& style, const Bounds<Pixels>& bounds, window::Window& window, F&& children) {
  Corners<Pixels> radii = paint_box_background(style, bounds, window);
  window.with_text_style(style.text_style_if_set(), [&] {
    window.with_content_mask(overflow_content_mask(style, bounds, window.rem_base_size()), [&] { children(); });
  });
  paint_outline(style, bounds, radii, window);
}

}  // namespace loom::components
