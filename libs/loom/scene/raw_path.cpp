/*
 * Records path commands as a list of verbs beside a flat list of points, and turns them into
 * polylines on request. A move or line owns one point, a quadratic two, a cubic three and a close
 * none, and `flatten` walks both lists in step by those counts. The drawing commands go through
 * `ensure_open`, so every sub-path in the lists begins with a move. Arcs leave no verb of their
 * own: they are stored as cubics or a line.
 */
#include "loom/scene/raw_path.h"

#include <algorithm>
#include <numbers>

namespace loom::scene {

namespace {
// Curves are cut into at most this many pieces; past it the vertex limit
// fails the build anyway.
constexpr double kMaxPieces = 65536;

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// With a bound of 2.5 and a tolerance of 0.1 the ratio is 25, so n is 5 and each piece strays at
// most 2.5 / 25 = 0.1.
std::size_t pieces(double deviation_bound, double tolerance) {
  // A uniform cut into n pieces stays within bound / n² of the curve.
  double n = std::ceil(std::sqrt(deviation_bound / tolerance));
  // The negated test catches NaN as well as the zero of a straight curve. The cap below comes
  // before the cast, since casting a double too large for the integer type is undefined.
  if (!(n >= 1)) return 1;
  return static_cast<std::size_t>(std::min(n, kMaxPieces));
}

Vec2 rotate(Vec2 v, double cos_a, double sin_a) { return {v.x * cos_a - v.y * sin_a, v.x * sin_a + v.y * cos_a}; }

// Signed angle from `u` to `v`, between -pi and pi.
double angle_between(Vec2 u, Vec2 v) { return std::atan2(cross(u, v), dot(u, v)); }
}  // namespace

// Returns false when the command has been used up by the move it caused: `line_to({5, 5})` on an
// empty path stores only a move to (5, 5). After a close it reopens at the old first point and
// returns true, so the caller still appends its own verb.
bool RawPath::ensure_open(Vec2 end) {
  if (m_open) return true;
  if (!m_any_move) {
    move_to(end);
    return false;
  }
  move_to(m_first);
  return true;
}

void RawPath::move_to(Vec2 p) {
  m_verbs.push_back(Verb::Move);
  m_points.push_back(p);
  m_open = true;
  m_any_move = true;
  m_first = p;
  m_current = p;
}

void RawPath::line_to(Vec2 p) {
  if (!ensure_open(p)) return;
  m_verbs.push_back(Verb::Line);
  m_points.push_back(p);
  m_current = p;
}

void RawPath::quadratic_to(Vec2 control, Vec2 to) {
  if (!ensure_open(to)) return;
  m_verbs.push_back(Verb::Quadratic);
  m_points.insert(m_points.end(), {control, to});
  m_current = to;
}

void RawPath::cubic_to(Vec2 control_1, Vec2 control_2, Vec2 to) {
  if (!ensure_open(to)) return;
  m_verbs.push_back(Verb::Cubic);
  m_points.insert(m_points.end(), {control_1, control_2, to});
  m_current = to;
}

// The current point goes back to the start, as the closing edge ends there. `m_any_move` stays
// set, which is how `ensure_open` tells a closed path from an empty one.
void RawPath::close() {
  if (!m_open) return;
  m_verbs.push_back(Verb::Close);
  m_open = false;
  m_current = m_first;
}

void RawPath::arc_to(Vec2 radii, double x_axis_rotation_degrees, bool large_arc, bool sweep, Vec2 to) {
  if (!ensure_open(to)) return;
  const Vec2 from = m_current;
  if (from == to) return;
  double rx = std::abs(radii.x);
  double ry = std::abs(radii.y);
  if (rx <= 1e-4 || ry <= 1e-4) {
    line_to(to);
    return;
  }
  // Endpoint to centre parameterisation, as the SVG implementation notes
  // give it, with radii scaled up when they cannot reach.
  const double phi = x_axis_rotation_degrees * std::numbers::pi / 180.0;
  const double cos_phi = std::cos(phi);
  const double sin_phi = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes, where the remaining steps are simple.
  const Vec2 p1 = rotate((from - to) * 0.5, cos_phi, -sin_phi);
  const double lambda = (p1.x * p1.x) / (rx * rx) + (p1.y * p1.y) / (ry * ry);
  // Above 1 the chord is longer than the ellipse can span. For a chord of 20 and radii of 5,
  // lambda is 100 / 25 = 4, so the radii double to 10 and the chord becomes a diameter.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * p1.y * p1.y - ry * ry * p1.x * p1.x;
  const double den = rx * rx * p1.y * p1.y + ry * ry * p1.x * p1.x;
  // Rounding can push `num` slightly below zero when the radii only just reach, and the clamp
  // keeps the square root real.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // Two ellipses of these radii pass through both ends; the sign selects the centre that fits the
  // two flags.
  if (large_arc == sweep) coef = -coef;
  const Vec2 c1 {coef * rx * p1.y / ry, -coef * ry * p1.x / rx};
  const Vec2 center = rotate(c1, cos_phi, sin_phi) + (from + to) * 0.5;
  const Vec2 u {(p1.x - c1.x) / rx, (p1.y - c1.y) / ry};
  const Vec2 v {(-p1.x - c1.x) / rx, (-p1.y - c1.y) / ry};
  const double theta_1 = angle_between({1, 0}, u);
  double delta = angle_between(u, v);
  // `angle_between` gives the short way round, so a full turn is added or removed when that runs
  // against `sweep`: with `sweep` set, -pi/2 becomes 3pi/2.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  // NaN radii pass the size test above and surface here. Going on would cast a NaN to int for the
  // piece count, which is undefined.
  if (!std::isfinite(delta) || !std::isfinite(theta_1)) {
    line_to(to);
    return;
  }

  auto point = [&](double t) {
    return center + rotate({rx * std::cos(t), ry * std::sin(t)}, cos_phi, sin_phi);
  };
  auto tangent = [&](double t) { return rotate({-rx * std::sin(t), ry * std::cos(t)}, cos_phi, sin_phi); };
  // NOTE: 45-degree pieces keep the cubic within 5e-6 of the radius of
  // the true ellipse, below any tolerance a caller asks for.
  const int n = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 4) - 1e-9)));
  const double step = delta / n;
  // Handle length for a cubic that follows an arc of `step` radians. It is negative for a negative
  // step, which turns the handles to the direction of travel.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double t0 = theta_1;
  Vec2 start = from;
  for (int i = 0; i < n; ++i) {
    const double t1 = theta_1 + step * (i + 1);
    // The last piece ends on `to` itself rather than a computed point, so the next command starts
    // exactly where the caller asked.
    const Vec2 end = i + 1 == n ? to : point(t1);
    cubic_to(start + tangent(t0) * k, end - tangent(t1) * k, end);
    start = end;
    t0 = t1;
  }
}

// Maps the remembered first and current points too; otherwise a command added afterwards would
// continue from the old position. Commands added later are not themselves transformed.
void RawPath::transform(const Transformation& t) {
  auto map = [&t](Vec2 p) -> Vec2 {
    return {double(t.m00) * p.x + double(t.m01) * p.y + double(t.tx),
            double(t.m10) * p.x + double(t.m11) * p.y + double(t.ty)};
  };
  for (Vec2& p : m_points) p = map(p);
  m_first = map(m_first);
  m_current = map(m_current);
}

xstd::Result<std::vector<Polyline>> RawPath::flatten(double tolerance) const {
  TRY(check_tolerance(tolerance));
  for (const Vec2& p : m_points) {
    if (!finite(p)) return tessellation_error(kUnsupportedParameter, "a position is not a finite number");
  }
  std::vector<Polyline> out;
  std::size_t i = 0;
  for (Verb verb : m_verbs) {
    switch (verb) {
      case Verb::Move:
        out.push_back({{m_points[i++]}, false});
        break;
      case Verb::Line:
        out.back().points.push_back(m_points[i++]);
        break;
      case Verb::Quadratic: {
        const Vec2 p0 = out.back().points.back();
        const Vec2 p1 = m_points[i];
        const Vec2 p2 = m_points[i + 1];
        i += 2;
        // A quarter of this length bounds how far the whole curve strays from its chord. From (10,
        // 0) by control (10, 10) to (0, 10) the length is about 14.14 and the bound 3.54, so a
        // tolerance of 0.1 gives 6 pieces.
        const std::size_t n = pieces((p0 - p1 * 2 + p2).length() / 4, tolerance);
        // The start point is already in the polyline and the end is pushed exactly after the loop,
        // so only interior points are computed.
        for (std::size_t k = 1; k < n; ++k) {
          const double t = double(k) / double(n);
          out.back().points.push_back(lerp(lerp(p0, p1, t), lerp(p1, p2, t), t));
        }
        out.back().points.push_back(p2);
        break;
      }
      case Verb::Cubic: {
        const Vec2 p0 = out.back().points.back();
        const Vec2 p1 = m_points[i];
        const Vec2 p2 = m_points[i + 1];
        const Vec2 p3 = m_points[i + 2];
        i += 3;
        const double bend = std::max((p0 - p1 * 2 + p2).length(), (p1 - p2 * 2 + p3).length());
        // The same chord bound for a cubic: its second derivative is at most 6 × `bend`, and an
        // eighth of that is 0.75 × `bend`.
        const std::size_t n = pieces(bend * 0.75, tolerance);
        for (std::size_t k = 1; k < n; ++k) {
          const double t = double(k) / double(n);
          const double s = 1 - t;
          out.back().points.push_back(p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t));
        }
        out.back().points.push_back(p3);
        break;
      }
      case Verb::Close: {
        Polyline& line = out.back();
        line.closed = true;
        // A closed polyline implies its last edge, so a repeated first point would add a segment
        // of zero length. Removing it cannot disturb a later curve's start, because a move always
        // follows a close.
        if (line.points.size() > 1 && line.points.back() == line.points.front()) line.points.pop_back();
        break;
      }
    }
  }
  return out;
}

}  // namespace loom::scene
