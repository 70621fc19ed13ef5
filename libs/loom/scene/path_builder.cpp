/*
 * Records shape commands in a RawPath and turns them into triangles only at build. The path is
 * then transformed, flattened to polylines, cut into dashes if a stroke has a pattern, tessellated
 * by the fill or stroke stage, and unpacked from shared indices into a plain vertex list.
 * Flattening, dashing and tessellating each return a Result, and TRY hands the first failure to
 * the caller. Style, dashes and transform are merely stored until then, so they may be set before
 * or after the shape commands.
 */
#include "loom/scene/path_builder.h"

#include "loom/scene/path_dash.h"
#include "loom/scene/path_fill.h"
#include "loom/scene/path_stroke.h"

namespace loom::scene {

namespace {
using geometry::Pixels;

Vec2 vec(PathBuilder::Point p) { return {p.x.value, p.y.value}; }

// Dashes measure curves on a finer flattening than strokes draw them.
constexpr double kDashTolerance = 0.01;
}  // namespace

PathBuilder& PathBuilder::move_to(Point p) {
  m_path.move_to(vec(p));
  return *this;
}
PathBuilder& PathBuilder::line_to(Point p) {
  m_path.line_to(vec(p));
  return *this;
}
PathBuilder& PathBuilder::curve_to(Point control, Point to) {
  m_path.quadratic_to(vec(control), vec(to));
  return *this;
}
PathBuilder& PathBuilder::cubic_curve_to(Point control_1, Point control_2, Point to) {
  m_path.cubic_to(vec(control_1), vec(control_2), vec(to));
  return *this;
}
PathBuilder& PathBuilder::arc_to(Point radii, float x_axis_rotation_degrees, bool large_arc, bool sweep, Point to) {
  m_path.arc_to(vec(radii), x_axis_rotation_degrees, large_arc, sweep, vec(to));
  return *this;
}
PathBuilder& PathBuilder::close() {
  m_path.close();
  return *this;
}
// Fill and stroke share one slot, so the later call wins.
PathBuilder& PathBuilder::fill(FillOptions options) {
  m_style = options;
  return *this;
}
PathBuilder& PathBuilder::stroke(StrokeOptions options) {
  m_style = options;
  return *this;
}
// Read by stroke builds only. An empty list still counts as a pattern, so the stroke then fails in
// dash_polylines instead of coming out solid.
PathBuilder& PathBuilder::dash_array(std::vector<float> dashes) {
  m_dash_array = std::move(dashes);
  return *this;
}
PathBuilder& PathBuilder::transform(const Transformation& t) {
  m_transform = t;
  return *this;
}

xstd::Result<Path> PathBuilder::build() && {
  RawPath path = std::move(m_path);
  // Transforming before flattening and widening keeps tolerance and line width in final units:
  // under a scale of 3, a 2-wide stroke is still 2 wide.
  if (m_transform) path.transform(*m_transform);
  if (const auto* fill = std::get_if<FillOptions>(&m_style)) return build_fill(path, *fill);
  return build_stroke(m_dash_array, path, std::get<StrokeOptions>(m_style));
}

xstd::Result<Path> PathBuilder::build_fill(const RawPath& path, const FillOptions& options) {
  const auto lines = TRY(path.flatten(options.tolerance));
  const auto tessellation = TRY(fill_polylines(lines, options));
  return path_from_tessellation(tessellation);
}

xstd::Result<Path> PathBuilder::build_stroke(const std::optional<std::vector<float>>& dashes, const RawPath& path,
                                             const StrokeOptions& options) {
  std::vector<Polyline> lines;
  // Dashed lines keep the finer flattening, so options.tolerance then shapes only round caps and
  // joins.
  if (dashes) {
    const auto measured = TRY(path.flatten(kDashTolerance));
    lines = TRY(dash_polylines(measured, *dashes));
  } else {
    lines = TRY(path.flatten(options.tolerance));
  }
  const auto tessellation = TRY(stroke_polylines(lines, options));
  return path_from_tessellation(tessellation);
}

Path path_from_tessellation(const Tessellation& t) {
  Path path;
  if (t.positions.empty()) return path;
  auto point = [&](std::uint16_t i) { return ScaledPoint {Pixels(t.positions[i][0]), Pixels(t.positions[i][1])}; };
  const ScaledPoint first = point(0);
  path.start = first;
  path.current = first;
  ScaledPoint low = first;
  ScaledPoint high = first;
  // Whole triangles only: of 7 indices, 6 are reserved and the loop leaves out the seventh.
  path.vertices.reserve(t.indices.size() / 3 * 3);
  for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      const ScaledPoint p = point(t.indices[i + k]);
      low = {Pixels(xstd::total_min(low.x.value, p.x.value)), Pixels(xstd::total_min(low.y.value, p.y.value))};
      high = {Pixels(xstd::total_max(high.x.value, p.x.value)), Pixels(xstd::total_max(high.y.value, p.y.value))};
      path.vertices.push_back({p, {Pixels(0), Pixels(1)}, {}});
    }
  }
  path.bounds = ScaledBounds::from_corners(low, high);
  return path;
}

}  // namespace loom::scene
