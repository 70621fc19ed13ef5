/*
 * Turns a style and a box's bounds into quads, glass and shadows on the window, and works out the
 * clip and transform that go with them. Style lengths are resolved against a rem size on each call
 * and nothing is kept between calls. paint_box_background clamps the corner radii once and returns
 * them, and paint_box hands that value to paint_outline after the children. Border and outline are
 * quads of their own with a fully transparent fill, so neither covers what lies inside it.
 */
#include "loom/components/box_paint.h"

#include <algorithm>

#include "xlog/xlog.h"
#include "xstd/total_order.h"

namespace loom::components {

namespace {
constexpr const char* kStyleTarget = "loom::style::style";

Pixels max0(Pixels p) { return Pixels(xstd::total_max(p.value, 0.0f)); }
Pixels pmin(Pixels a, Pixels b) { return Pixels(xstd::total_min(a.value, b.value)); }
Pixels pmax(Pixels a, Pixels b) { return Pixels(xstd::total_max(a.value, b.value)); }
// An unset colour and one with zero alpha both count as invisible, so a true result also means the
// optional may be dereferenced.
bool visible_color(const std::optional<color::Hsla>& c) { return c && c->a != 0; }
float superellipse(const style::Style& s) { return s.corner_superellipse.value_or(0); }
}  // namespace

// The limit keeps neighbouring corners from overlapping. A 100 by 20 box has a limit of 10, so a
// radius of 16 becomes 10 and one of 4 stays.
Corners<Pixels> corner_radii_clamp(const Corners<Pixels>& r, Pixels width, Pixels height) {
  Pixels limit = pmin(width, height) / 2.0f;
  return {pmin(r.top_left, limit), pmin(r.top_right, limit), pmin(r.bottom_right, limit), pmin(r.bottom_left, limit)};
}

// Takes a visible border off the box, picks the rectangle by which axes clip, then fits the radii
// to it. With both axes visible there is no mask.
std::optional<scene::ContentMask> overflow_content_mask(const style::Style& style, const Bounds<Pixels>& bounds,
                                                        Pixels rem) {
  using style::Overflow;
  const bool x_clip = style.overflow.x != Overflow::Visible;
  const bool y_clip = style.overflow.y != Overflow::Visible;
  if (!x_clip && !y_clip) return std::nullopt;
  const bool border = visible_color(style.border_color);
  auto widths = geometry::four_sided_lengths_to_pixels(style.border_widths, rem);
  Bounds<Pixels> inner = bounds;
  if (border) {
    inner.origin = {bounds.origin.x + widths.left, bounds.origin.y + widths.top};
    // Borders wider than the box would give a negative size: a width of 10 with 8 on each side
    // comes to -6 and is held at 0.
    inner.size = {max0(bounds.size.width - widths.left - widths.right),
                  max0(bounds.size.height - widths.top - widths.bottom)};
  }
  Bounds<Pixels> rect = inner;
  // NOTE: as the renderer expects it: the clipped axis keeps the full
  // bounds and the other axis is inset by the border.
  if (x_clip && !y_clip) {
    rect = {{bounds.origin.x, inner.origin.y}, {bounds.size.width, inner.size.height}};
  } else if (!x_clip && y_clip) {
    rect = {{inner.origin.x, bounds.origin.y}, {inner.size.width, bounds.size.height}};
  }
  auto radii = geometry::four_sided_lengths_to_pixels(style.corner_radii, rem);
  if (border) {
    // The inner curve loses the wider of the two borders that meet at the corner: radius 8 with
    // top 2 and left 3 leaves 5, and a radius no larger than the border becomes square.
    radii = {max0(radii.top_left - pmax(widths.top, widths.left)), max0(radii.top_right - pmax(widths.top, widths.right)),
             max0(radii.bottom_right - pmax(widths.bottom, widths.right)),
             max0(radii.bottom_left - pmax(widths.bottom, widths.left))};
  }
  // Clamped last, because the limit depends on the rectangle chosen above, which can be smaller
  // than the box.
  radii = corner_radii_clamp(radii, rect.size.width, rect.size.height);
  return scene::ContentMask {rect, rect, radii, superellipse(style)};
}

scene::Transformation element_transform(const style::Style& style, const Bounds<Pixels>& bounds, float s) {
  if (!style.has_transform()) return scene::Transformation::identity();
  auto o = style.resolve_transform_origin(bounds);
  auto t = style.translate.value_or(geometry::Point<Pixels> {});
  // The origin is added here and taken off again by the last translate, with scale and rotation in
  // between; when neither is set, the two cancel and only the translation remains. Only lengths
  // are multiplied by s.
  auto out = scene::Transformation::identity().translate((t.x + o.x).value * s, (t.y + o.y).value * s);
  if (style.scale) out = out.scale(style.scale->width, style.scale->height);
  if (style.rotation) out = out.rotate(style.rotation->value);
  return out.translate(-o.x.value * s, -o.y.value * s);
}

Corners<Pixels> paint_box_background(const style::Style& style, const Bounds<Pixels>& bounds, window::Window& window) {
  const Pixels rem = window.rem_base_size();
  auto radii = corner_radii_clamp(geometry::four_sided_lengths_to_pixels(style.corner_radii, rem), bounds.size.width,
                                  bounds.size.height);
  const float se = superellipse(style);
  if (style.glass_type) {
    window::GlassRequest glass;
    glass.glass_type = *style.glass_type;
    glass.liquid_style = style.glass_liquid_style;
    glass.bounds = bounds;
    glass.corner_radii = radii;
    glass.tint = style.glass_tint.value_or(color::Hsla::transparent_black());
    glass.corner_superellipse = se;
    glass.background_zoom = style.glass_background_zoom.value_or(1.0f);
    window.paint_glass(glass);
  }
  if (style.background && !style.background->is_transparent_solid()) {
    window::PaintQuad quad;
    const auto fill_type = style.background->fill_type;
    // The two pattern fills take a Solid border style whatever the style asks for. No border
    // colour or widths are set on this quad, as paint_border adds the border separately.
    quad.border_style = fill_type == style::FillType::SlashPattern || fill_type == style::FillType::CheckerboardPattern
                            ? style::BorderStyle::Solid
                            : style.border_style;
    quad.background = *style.background;
    quad.bounds = bounds;
    quad.corner_radii = radii;
    quad.corner_superellipse = se;
    window.paint_quad(quad);
  }
  window.paint_box_shadows(bounds, radii, style.box_shadow, se);
  paint_border(style, bounds, radii, window);
  return radii;
}

void paint_border(const style::Style& style, const Bounds<Pixels>& bounds, const Corners<Pixels>& radii,
                  window::Window& window) {
  if (!visible_color(style.border_color)) return;
  auto widths = geometry::four_sided_lengths_to_pixels(style.border_widths, window.rem_base_size());
  // One side with a width is enough to paint; only four zeros skip the quad.
  if (widths.top.value == 0 && widths.right.value == 0 && widths.bottom.value == 0 && widths.left.value == 0) return;
  XLOG_DEBUG(kStyleTarget, "border_widths={},{},{},{}", widths.top.value, widths.right.value, widths.bottom.value,
             widths.left.value);
  window::PaintQuad quad;
  quad.border_style = style.border_style;
  quad.background = style::Background::solid(style.border_color->with_opacity(0));
  quad.border_color = *style.border_color;
  quad.border_widths = widths;
  quad.bounds = bounds;
  quad.corner_radii = radii;
  quad.corner_superellipse = superellipse(style);
  window.paint_quad(quad);
}

void paint_outline(const style::Style& style, const Bounds<Pixels>& bounds, const Corners<Pixels>& radii,
                   window::Window& window) {
  if (!visible_color(style.outline_color) || !style.outline_width) return;
  const Pixels rem = window.rem_base_size();
  const Pixels w = style.outline_width->to_pixels(rem);
  if (w.value == 0) return;
  auto b = geometry::four_sided_lengths_to_pixels(style.border_widths, rem);
  const Pixels m = pmax(pmax(b.top, b.right), pmax(b.bottom, b.left));
  // The ring lies outside the bounds, past the border widths. With x 100, width 50, side borders
  // of 1 and an outline of 2, it starts at 97 and is 56 wide; an offset of 3 makes that 94 and 62.
  Bounds<Pixels> rect {{bounds.origin.x - b.left - w, bounds.origin.y - b.top - w},
                       {bounds.size.width + b.left + b.right + w * 2.0f, bounds.size.height + b.top + b.bottom + w * 2.0f}};
  // Held at 0 because a negative offset shrinks the corners: a radius of 4 with an offset of -6
  // gives 0.
  auto grow = [](const Corners<Pixels>& c, Pixels d) {
    return Corners<Pixels> {max0(c.top_left + d), max0(c.top_right + d), max0(c.bottom_right + d), max0(c.bottom_left + d)};
  };
  auto r = grow(grow(radii, w), m);
  if (style.outline_offset) {
    Pixels o = style.outline_offset->to_pixels(rem);
    rect.origin = {rect.origin.x - o, rect.origin.y - o};
    rect.size = {rect.size.width + o * 2.0f, rect.size.height + o * 2.0f};
    r = grow(r, o);
  }
  XLOG_DEBUG(kStyleTarget, "outline_widths={},{},{},{}", w.value, w.value, w.value, w.value);
  window::PaintQuad quad;
  quad.border_style = style.border_style;
  quad.background = style::Background::solid(style.outline_color->with_opacity(0));
  quad.border_color = *style.outline_color;
  quad.border_widths = geometry::Edges<Pixels>::all(w);
  quad.bounds = rect;
  quad.corner_radii = r;
  quad.corner_superellipse = superellipse(style);
  window.paint_quad(quad);
}

}  // namespace loom::components
