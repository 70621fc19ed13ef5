/*
 * Combines clip masks and transformations and places paths in device pixels. Each operation
 * returns a new value and leaves its operands as they were, except `Path::share`, which consumes
 * its path. A path runs through `share` at most once to put its vertices in a common buffer; later
 * `scale` calls then change only the offset and scale stored beside that buffer, while a path with
 * its own vertices has each one rewritten.
 */
#include "loom/scene/primitives.h"

#include <cmath>

#include "xstd/total_order.h"

namespace loom::scene {

namespace {
bool rounded(const ScaledCorners& c) {
  return c.top_left.value > 0 || c.top_right.value > 0 || c.bottom_right.value > 0 || c.bottom_left.value > 0;
}
float largest(const ScaledCorners& c) {
  return xstd::total_max(xstd::total_max(c.top_left.value, c.top_right.value),
                         xstd::total_max(c.bottom_right.value, c.bottom_left.value));
}
Pixels max_px(Pixels a, Pixels b) { return Pixels(xstd::total_max(a.value, b.value)); }
}  // namespace

// The clip rectangle is the plain intersection, but a single mask can hold only one rounded
// rectangle, so the corner shape is merged by rule rather than exactly.
ContentMask ContentMask::intersect(const ContentMask& current) const {
  ContentMask out;
  out.bounds = bounds.intersect(current.bounds);
  bool mine = rounded(corner_radii);
  bool theirs = rounded(current.corner_radii);
  if (mine) {
    // When both masks are rounded, the rectangle with the largest single radius wins and a tie
    // keeps the new mask's. With radii of 8 here and 12 in `current`, `sdf_bounds` comes from
    // `current`.
    out.sdf_bounds = theirs && largest(current.corner_radii) > largest(corner_radii) ? current.sdf_bounds : sdf_bounds;
  } else if (theirs) {
    out.sdf_bounds = current.sdf_bounds;
  } else {
    // With no rounding on either side the shape is the clip rectangle itself.
    out.sdf_bounds = out.bounds;
  }
  out.corner_radii = {max_px(corner_radii.top_left, current.corner_radii.top_left),
                      max_px(corner_radii.top_right, current.corner_radii.top_right),
                      max_px(corner_radii.bottom_right, current.corner_radii.bottom_right),
                      max_px(corner_radii.bottom_left, current.corner_radii.bottom_left)};
  out.corner_superellipse = xstd::total_max(corner_superellipse, current.corner_superellipse);
  return out;
}

// Radii are lengths and scale with the rectangles; `corner_superellipse` is carried over
// unchanged.
ContentMask ContentMask::scale(float factor) const {
  return {bounds.scale(factor), sdf_bounds.scale(factor), corner_radii.scale(factor), corner_superellipse};
}

// The product is this matrix times `u`, and `u`'s translation passes through this matrix before
// `tx` and `ty` are added. Scaling by 2 composed with a translation of 10 gives tx = 2 × 10 + 0 =
// 20, so x = 1 lands on 22.
Transformation Transformation::compose(const Transformation& u) const {
  if (u.is_identity()) return *this;
  Transformation out;
  out.m00 = m00 * u.m00 + m01 * u.m10;
  out.m01 = m00 * u.m01 + m01 * u.m11;
  out.m10 = m10 * u.m00 + m11 * u.m10;
  out.m11 = m10 * u.m01 + m11 * u.m11;
  out.tx = m00 * u.tx + m01 * u.ty + tx;
  out.ty = m10 * u.tx + m11 * u.ty + ty;
  return out;
}

// This and the next two put the new step before the existing transformation, so the last call in a
// chain is the first to act on a point.
Transformation Transformation::translate(float x, float y) const { return compose({1, 0, 0, 1, x, y}); }
Transformation Transformation::scale(float sx, float sy) const { return compose({sx, 0, 0, sy, 0, 0}); }
Transformation Transformation::rotate(float a) const {
  float c = std::cos(a);
  float s = std::sin(a);
  return compose({c, -s, s, c, 0, 0});
}

ScaledPoint Transformation::apply(ScaledPoint p) const {
  return {Pixels(m00 * p.x.value + m01 * p.y.value + tx), Pixels(m10 * p.x.value + m11 * p.y.value + ty)};
}

// An offset is added before scaling throughout. Masks are only scaled, so a caller that moves a
// path must supply a mask already in its final place.
Path Path::scale(float factor, ScaledPoint offset) const {
  Path out;
  if (shared_vertices) {
    // NOTE: placed by the offset then the scale, like an owned vertex, so
    // the first placement of shared vertices lands on the same floats; a
    // second one folds into it: ((v + o) × s + offset) × factor.
    out.shared_vertices = shared_vertices;
    const bool placed = shared_scale != 1 || shared_offset != ScaledPoint {};
    // Dividing the new offset by the old scale lets one addition and one multiplication stand for
    // both placements. With o = 3, s = 2, offset = 4 and factor = 2, the stored pair is 5 and 4,
    // and v = 1 gives (1 + 5) × 4 = 24, as does ((1 + 3) × 2 + 4) × 2.
    out.shared_offset = placed && shared_scale != 0 ? shared_offset + offset.scale(1 / shared_scale) : offset;
    out.shared_scale = placed ? shared_scale * factor : factor;
  } else {
    out.vertices.reserve(vertices.size());
    for (const PathVertex& v : vertices) {
      out.vertices.push_back({(v.xy_position + offset).scale(factor), v.st_position, v.content_mask.scale(factor)});
    }
  }
  out.id = id;
  out.bounds = ScaledBounds {bounds.origin + offset, bounds.size}.scale(factor);
  out.start = (start + offset).scale(factor);
  out.current = (current + offset).scale(factor);
  out.contour_count = contour_count;
  out.fill = fill;
  out.order = order;
  out.content_mask = content_mask.scale(factor);
  return out;
}

// Calling this on a path already shared keeps its buffer and placement. The buffer is const
// because other paths may be drawing from it.
Path Path::share() && {
  if (!shared_vertices) shared_vertices = std::make_shared<const std::vector<PathVertex>>(std::move(vertices));
  vertices = {};
  return std::move(*this);
}

}  // namespace loom::scene
