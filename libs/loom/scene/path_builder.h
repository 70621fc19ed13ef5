#pragma once
// PathBuilder: vector shapes as scene paths. Describe the shape with move,
// line, curve, arc and close commands (SVG path rules), pick a fill or a
// stroke (optionally dashed, optionally transformed) and build: the shape
// is tessellated into a `Path` of solid triangles in logical pixels, which
// `Window::paint_path` scales and paints.
//
//   PathBuilder b;
//   b.move_to({px(0), px(0)});
//   b.line_to({px(10), px(0)});
//   b.curve_to({px(10), px(10)}, {px(0), px(10)});
//   b.close();
//   xstd::Result<Path> path = std::move(b).build();
//
// Building fails on too many vertices (65,535 per path), a position or an
// option that is not a usable number, or a tessellator failure; it never
// gives a partial path. An empty builder builds an empty path.

#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "loom/scene/path_options.h"
#include "loom/scene/primitives.h"
#include "loom/scene/raw_path.h"

namespace loom::scene {

class PathBuilder {
 public:
  using Point = geometry::Point<geometry::Pixels>;
  using Style = std::variant<FillOptions, StrokeOptions>;

  PathBuilder() = default;

  PathBuilder& move_to(Point p);
  PathBuilder& line_to(Point p);
  // A quadratic curve through `control`.
  PathBuilder& curve_to(Point control, Point to);
  PathBuilder& cubic_curve_to(Point control_1, Point control_2, Point to);
  PathBuilder& arc_to(Point radii, float x_axis_rotation_degrees, bool large_arc, bool sweep, Point to);
  PathBuilder& close();

  PathBuilder& fill(FillOptions options = {});
  PathBuilder& stroke(StrokeOptions options);
  PathBuilder& dash_array(std::vector<float> dashes);
  PathBuilder& transform(const Transformation& t);

  const Style& style() const { return m_style; }
  const RawPath& raw_path() const { return m_path; }

  xstd::Result<Path> build() &&;

  static xstd::Result<Path> build_fill(const RawPath& path, const FillOptions& options);
  // Dashes, when given, are measured on the path flattened at 0.01 and
  // restart at distance 0 for each build.
  static xstd::Result<Path> build_stroke(const std::optional<std::vector<float>>& dashes, const RawPath& path,
                                         const StrokeOptions& options);

 private:
  RawPath m_path;
  Style m_style { FillOptions {} };
  std::optional<std::vector<float>> m_dash_array;
  std::optional<Transformation> m_transform;
};

// The path primitive of a tessellation: three vertices per whole triangle,
// solid (st (0, 1)), bounds grown from the first vertex; no vertices give
// an empty path at (0, 0).
Path path_from_tessellation(const Tessellation& tessellation);

}  // namespace loom::scene
