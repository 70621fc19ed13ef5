/*
 * Widens polylines into triangles piece by piece: a quad for each segment, a join on the outer
 * side of each corner, and caps on the two ends of an open line. The pieces are laid over one
 * another and not merged, so triangles can overlap. stroke_polylines checks the options first,
 * runs the sub-paths through one Stroker so that they share its output and vertex limit, then
 * takes the result and checks it for overflow. A sub-path that shrinks to a single point is drawn
 * by dot_at instead.
 */
#include "loom/scene/path_stroke.h"

#include <algorithm>
#include <numbers>

namespace loom::scene {

namespace {
constexpr double kPi = std::numbers::pi;

// A quarter turn: (1, 0) becomes (0, 1).
Vec2 perp(Vec2 v) { return {-v.y, v.x}; }
Vec2 unit(Vec2 v) {
  const double l = v.length();
  return l > 0 ? v * (1 / l) : Vec2 {};
}
Vec2 rotate(Vec2 v, double a) {
  const double c = std::cos(a);
  const double s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

class Stroker {
 public:
  Stroker(const StrokeOptions& o)
      : m_half(double(o.line_width) / 2), m_options(o) {
    // Steps of a round fan stay within the tolerance of the circle.
    const double tolerance = o.tolerance;
    // A chord over angle s strays from a circle of radius r by r × (1 - cos(s / 2)), solved here
    // for s. Half width 1 and tolerance 0.1 give about 0.9 radians, so a half circle takes 4
    // steps.
    m_step = tolerance < m_half ? 2 * std::acos(1 - tolerance / m_half) : kPi / 2;
  }

  void stroke(const Polyline& line) {
    std::vector<Vec2> p;
    for (const Vec2& q : line.points) {
      // Repeated points would make zero-length segments, which have no direction for quads and
      // joins.
      if (p.empty() || !(p.back() == q)) p.push_back(q);
    }
    if (line.closed && p.size() > 1 && p.back() == p.front()) p.pop_back();
    if (p.size() == 1) {
      // A lone point of an open line draws nothing; a closed or repeated one still gets its dot.
      if (line.closed || line.points.size() > 1) dot_at(p[0]);
      return;
    }
    const std::size_t n = p.size();
    const std::size_t segments = line.closed ? n : n - 1;
    std::vector<Vec2> dir(segments);
    for (std::size_t i = 0; i < segments; ++i) {
      dir[i] = unit(p[(i + 1) % n] - p[i]);
      quad(p[i], p[(i + 1) % n], perp(dir[i]) * m_half);
    }
    if (line.closed) {
      // Corner i lies between segments i - 1 and i; the modulo pairs corner 0 with the closing
      // segment.
      for (std::size_t i = 0; i < n; ++i) join(p[i], dir[(i + segments - 1) % segments], dir[i]);
      return;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) join(p[i], dir[i - 1], dir[i]);
    // The first direction points into the line, so it is negated to face outwards.
    cap(p[0], dir[0] * -1.0, m_options.start_cap);
    cap(p[n - 1], dir[segments - 1], m_options.end_cap);
  }

  Tessellation take() { return std::move(m_out); }

 private:
  // The 0 for a refused vertex never reaches the output: by then `overflowed` is set and
  // add_triangle does nothing.
  std::uint16_t vertex(Vec2 p) { return m_out.add_vertex(p).value_or(0); }
  void triangle(Vec2 a, Vec2 b, Vec2 c) {
    const auto ia = vertex(a), ib = vertex(b), ic = vertex(c);
    m_out.add_triangle(ia, ib, ic);
  }

  // The segment a→b widened by ±n.
  void quad(Vec2 a, Vec2 b, Vec2 n) {
    const auto v0 = vertex(a + n), v1 = vertex(a - n), v2 = vertex(b + n), v3 = vertex(b - n);
    m_out.add_triangle(v0, v1, v2);
    m_out.add_triangle(v1, v3, v2);
  }

  // Triangles from `center` over the arc from center + from, turned by
  // `angle` (signed), ending exactly at center + to.
  void fan(Vec2 center, Vec2 from, Vec2 to, double angle) {
    // The upper clamp bounds the fan when a tiny tolerance brings m_step close to 0.
    const auto steps = static_cast<std::size_t>(std::clamp(std::ceil(std::abs(angle) / m_step), 1.0, 4096.0));
    const auto c = vertex(center);
    auto previous = vertex(center + from);
    for (std::size_t j = 1; j <= steps; ++j) {
      const Vec2 v = j == steps ? to : rotate(from, angle * double(j) / double(steps));
      const auto next = vertex(center + v);
      m_out.add_triangle(c, previous, next);
      previous = next;
    }
  }

  // `out` points away from the sub-path at its end `p`.
  void cap(Vec2 p, Vec2 out, LineCap kind) {
    const Vec2 n = perp(out) * m_half;
    const Vec2 ext = out * m_half;
    switch (kind) {
      case LineCap::Butt:
        return;
      case LineCap::Square: {
        const auto v0 = vertex(p + n), v1 = vertex(p - n), v2 = vertex(p + n + ext), v3 = vertex(p - n + ext);
        m_out.add_triangle(v0, v1, v2);
        m_out.add_triangle(v1, v3, v2);
        return;
      }
      case LineCap::Round:
        // From -n through `out` to +n.
        fan(p, n * -1.0, n, kPi);
        return;
    }
  }

  // A point has no direction, so the square is aligned to the axes, and the start cap alone
  // decides the shape.
  void dot_at(Vec2 p) {
    switch (m_options.start_cap) {
      case LineCap::Butt:
        return;
      case LineCap::Square: {
        const Vec2 h {m_half, m_half};
        const Vec2 k {m_half, -m_half};
        triangle(p - h, p + k, p + h);
        triangle(p - h, p + h, p - k);
        return;
      }
      case LineCap::Round:
        fan(p, {m_half, 0}, {m_half, 0}, 2 * kPi);
        return;
    }
  }

  // The outer side of the turn at p from direction d0 into d1.
  void join(Vec2 p, Vec2 d0, Vec2 d1) {
    const double c = cross(d0, d1);
    // Rounding can push the dot product of two unit vectors just past ±1, which acos and the
    // square root below could not take.
    const double d = std::clamp(dot(d0, d1), -1.0, 1.0);
    // Straight on needs no join. An exact reversal also has a cross product near 0, but its d is
    // negative, so it continues.
    if (std::abs(c) < 1e-12 && d > 0) return;
    // The outer side lies opposite the turn: going from (1, 0) to (0, 1), c is 1 and the offsets
    // become (0, -half) and (half, 0).
    const double side = c > 0 ? -1 : 1;
    const Vec2 n0 = perp(d0) * (m_half * side);
    const Vec2 n1 = perp(d1) * (m_half * side);
    const Vec2 o0 = p + n0;
    const Vec2 o1 = p + n1;
    // Cosine of half the turning angle; its inverse is the miter length over the line width, about
    // 1.41 at a right angle.
    const double cos_half = std::sqrt((1 + d) / 2);
    switch (m_options.line_join) {
      case LineJoin::Bevel:
        triangle(p, o0, o1);
        return;
      case LineJoin::Round:
        // On an exact reversal c is 0, so the fan turns by -π and sweeps through d0, rounding the
        // end ahead of p.
        fan(p, n0, n1, (c > 0 ? 1 : -1) * std::acos(d));
        return;
      case LineJoin::Miter:
      case LineJoin::MiterClip: {
        const double limit = m_options.miter_limit;
        // The first test also keeps a full reversal, where cos_half is 0, from dividing by zero. A
        // limit of 4 allows turns up to about 151 degrees.
        if (cos_half > 0 && 1 / cos_half <= limit) {
          // The offsets' sum points along the miter and 1 / (1 + d) stretches it to the tip: at a
          // right angle with half width 1, (1, -1) has length 1.41, as the ratio above requires.
          const Vec2 tip = p + (n0 + n1) * (1 / (1 + d));
          triangle(p, o0, tip);
          triangle(p, tip, o1);
          return;
        }
        if (m_options.line_join == LineJoin::Miter) {
          triangle(p, o0, o1);
          return;
        }
        // Cut the miter square to its axis at limit × half width from p.
        const Vec2 axis = cos_half > 1e-9 ? unit(n0 + n1) : d0;
        const double reach = limit * m_half;
        // How far each outer edge gains along the axis per unit of its length; d1 is negated
        // because its edge is followed backwards from o1.
        const double along_0 = dot(d0, axis);
        const double along_1 = -dot(d1, axis);
        // A bevel is used if an edge does not advance along the axis or the cut would not lie
        // beyond the bevel's edge.
        if (!(along_0 > 0) || !(along_1 > 0) || reach <= dot(n0, axis)) {
          triangle(p, o0, o1);
          return;
        }
        // Slides each outer corner along its edge to the cut. On a reversal with half width 1 and
        // limit 4, both move 4 units along d0 and form a flat end.
        const Vec2 c0 = o0 + d0 * ((reach - dot(n0, axis)) / along_0);
        const Vec2 c1 = o1 - d1 * ((reach - dot(n1, axis)) / along_1);
        triangle(p, o0, c0);
        triangle(p, c0, c1);
        triangle(p, c1, o1);
        return;
      }
    }
  }

  double m_half;
  double m_step { kPi / 2 };
  StrokeOptions m_options;
  Tessellation m_out;
};
}  // namespace

xstd::Result<Tessellation> stroke_polylines(const std::vector<Polyline>& lines, const StrokeOptions& options) {
  TRY(check_tolerance(options.tolerance));
  if (std::isnan(options.line_width) || std::isinf(options.line_width) || options.line_width < 0) {
    return tessellation_error(kUnsupportedParameter, "the line width must be a finite number of at least 0");
  }
  if (std::isnan(options.miter_limit) || options.miter_limit < 1) {
    return tessellation_error(kUnsupportedParameter, "the miter limit must be at least 1");
  }
  // Zero width is valid and gives an empty result, but only after the other options have passed
  // their checks.
  if (options.line_width == 0) return Tessellation {};
  Stroker stroker(options);
  for (const Polyline& line : lines) stroker.stroke(line);
  Tessellation out = stroker.take();
  TRY(out.status());
  return out;
}

}  // namespace loom::scene
