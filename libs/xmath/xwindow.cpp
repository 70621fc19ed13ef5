#include "xmath/xwindow.h"

#include <algorithm>
#include <cmath>

#include "loom/style/background.h"
#include "loom/window/paint_request.h"
#include "loom/window/window.h"
#include "xlog/xlog.h"
#include "xmath/glyph_path_cache.h"

namespace xmath {

namespace {

using loom::geometry::Pixels;
using loom::geometry::Point;
using loom::scene::PathBuilder;

Point<Pixels> point(double x, double y) { return {Pixels(static_cast<float>(x)), Pixels(static_cast<float>(y))}; }

// An em value times the size; a NaN or a product that is not finite is 0.
double points(double em, double size) {
  if (std::isnan(em)) return 0;
  const double product = em * size;
  return std::isfinite(product) ? product : 0;
}

// The glyph's filled path with its origin at (0, 0).
GlyphPath build_glyph_path(const font::Font& font, std::uint16_t glyph, float size) {
  GlyphPath out;
  const float scale = size / static_cast<float>(font.units_per_em());
  GlyphOutlineBuilder builder(PathBuilder(), 0, 0, scale);
  out.outline = font.outline(glyph, builder);
  if (!out.outline) return out;
  auto path = std::move(builder).take().build();
  if (path) {
    // Shared, so that every paint of the glyph places these vertices
    // rather than copying them into the frame.
    out.path = std::move(*path).share();
  } else {
    out.error = path.error().message();
  }
  return out;
}

// False only for a path that stands clear of `visible` by more than a
// pixel when drawn at `offset`: the scene drops what falls outside its clip
// anyway, but only after placing the path; a pixel of slack leaves the edge
// cases to the scene's own test.
bool may_show(const loom::scene::Path& path, Point<Pixels> offset, const loom::scene::ScaledBounds& visible) {
  const float left = path.bounds.origin.x.value + offset.x.value;
  const float top = path.bounds.origin.y.value + offset.y.value;
  const float right = left + path.bounds.size.width.value;
  const float bottom = top + path.bounds.size.height.value;
  const float visible_right = visible.origin.x.value + visible.size.width.value;
  const float visible_bottom = visible.origin.y.value + visible.size.height.value;
  return !(right < visible.origin.x.value - 1 || bottom < visible.origin.y.value - 1 || left > visible_right + 1 ||
           top > visible_bottom + 1);
}

}  // namespace

Point<Pixels> GlyphOutlineBuilder::map(float x, float y) const {
  return {Pixels(m_gx + x * m_scale), Pixels(m_gy - y * m_scale)};
}

void GlyphOutlineBuilder::move_to(float x, float y) { m_builder.move_to(map(x, y)); }

void GlyphOutlineBuilder::line_to(float x, float y) { m_builder.line_to(map(x, y)); }

// NOTE: the path builder opens a sub-path at the current point before a
// curve when none is open.
void GlyphOutlineBuilder::quad_to(float x1, float y1, float x, float y) { m_builder.curve_to(map(x1, y1), map(x, y)); }

void GlyphOutlineBuilder::curve_to(float x1, float y1, float x2, float y2, float x, float y) {
  m_builder.cubic_curve_to(map(x1, y1), map(x2, y2), map(x, y));
}

void GlyphOutlineBuilder::close() { m_builder.close(); }

color::Hsla paint_to_hsla(const frame::Paint& paint) {
  if (const auto* solid = std::get_if<frame::Solid>(&paint))
    return color::Rgba {solid->r, solid->g, solid->b, solid->a}.to_hsla();
  return color::Hsla::black();
}

void paint_frame(loom::window::Window& window, const frame::Frame& frame, float x, float y, GlyphPathCache& paths) {
  for (const auto& [position, item] : frame.items()) {
    const float ix = x + static_cast<float>(position.x);
    const float iy = y + static_cast<float>(position.y);
    if (const auto* group = std::get_if<frame::GroupItem>(&item)) {
      if (group->frame)
        paint_frame(window, *group->frame, ix + static_cast<float>(group->transform.tx),
                    iy + static_cast<float>(group->transform.ty), paths);
    } else if (const auto* text = std::get_if<frame::TextItem>(&item)) {
      paint_text_item(window, *text, ix, iy, paths);
    } else if (const auto* shape = std::get_if<frame::ShapeItem>(&item)) {
      paint_shape(window, *shape, ix, iy);
    }
  }
}

void paint_text_item(loom::window::Window& window, const frame::TextItem& text, float x, float y,
                     GlyphPathCache& paths) {
  if (!text.font) return;
  const loom::style::Background colour = loom::style::Background::solid(paint_to_hsla(text.fill));
  const float size = static_cast<float>(text.size);
  const loom::scene::ScaledBounds visible = window.content_mask().bounds;
  double pen_x = x;
  double pen_y = y;
  for (const frame::Glyph& glyph : text.glyphs) {
    const double gx = pen_x + points(glyph.x_offset, text.size);
    const double gy = pen_y - points(glyph.y_offset, text.size);
    auto entry = paths.get(text.font, glyph.id, size, [&] { return build_glyph_path(*text.font, glyph.id, size); });
    if (entry->outline) {
      if (entry->path) {
        const Point<Pixels> at = point(gx, gy);
        if (may_show(*entry->path, at, visible)) window.paint_path(*entry->path, colour, at);
      } else {
        XLOG_DEBUG("xmath::xwindow", "glyph, error={}", entry->error);
      }
    }
    pen_x += points(glyph.x_advance, text.size);
    pen_y += points(glyph.y_advance, text.size);
  }
}

void paint_shape(loom::window::Window& window, const frame::ShapeItem& shape, float x, float y) {
  const color::Hsla fill = shape.fill ? paint_to_hsla(*shape.fill) : color::Hsla::transparent_black();
  if (const auto* line = std::get_if<frame::Line>(&shape.geometry)) {
    const color::Hsla colour = shape.stroke ? paint_to_hsla(shape.stroke->paint) : fill;
    const float width = shape.stroke ? static_cast<float>(shape.stroke->thickness) : 1.0f;
    PathBuilder builder;
    builder.stroke(loom::scene::StrokeOptions::with_width(width));
    builder.move_to(point(x, y));
    builder.line_to(point(x + line->dx, y + line->dy));
    if (auto path = std::move(builder).build()) window.paint_path(*path, loom::style::Background::solid(colour));
  } else if (const auto* rect = std::get_if<frame::Rect>(&shape.geometry)) {
    // NOTE: a quad covers the pixels whose centres it covers, so a rule
    // thinner than a device pixel (a fraction bar at 16 px is 0.64 px) can
    // fall between two rows of centres and vanish; it grows about its
    // middle to one device pixel.
    const float pixel = 1.0f / std::max(window.scale_factor(), 1e-3f);
    auto at_least_a_pixel = [&](float start, float extent, float& out_start, float& out_extent) {
      out_start = start;
      out_extent = extent;
      if (extent > 0 && extent < pixel) {
        out_start = start - (pixel - extent) / 2;
        out_extent = pixel;
      }
    };
    float left = 0;
    float width = 0;
    float top = 0;
    float height = 0;
    at_least_a_pixel(x, static_cast<float>(rect->width), left, width);
    at_least_a_pixel(y, static_cast<float>(rect->height), top, height);
    const loom::geometry::Bounds<Pixels> bounds {{Pixels(left), Pixels(top)}, {Pixels(width), Pixels(height)}};
    window.paint_quad(loom::window::fill(bounds, fill));
  } else if (const auto* curve = std::get_if<frame::Curve>(&shape.geometry)) {
    PathBuilder builder;
    for (const frame::CurveItem& item : curve->items) {
      if (const auto* move = std::get_if<frame::MoveTo>(&item)) {
        builder.move_to(point(x + move->to.x, y + move->to.y));
      } else if (const auto* to = std::get_if<frame::LineTo>(&item)) {
        builder.line_to(point(x + to->to.x, y + to->to.y));
      } else if (const auto* cubic = std::get_if<frame::CubicTo>(&item)) {
        builder.cubic_curve_to(point(x + cubic->control_1.x, y + cubic->control_1.y),
                               point(x + cubic->control_2.x, y + cubic->control_2.y),
                               point(x + cubic->to.x, y + cubic->to.y));
      } else {
        builder.close();
      }
    }
    if (auto path = std::move(builder).build()) window.paint_path(*path, loom::style::Background::solid(fill));
  }
}

}  // namespace xmath
