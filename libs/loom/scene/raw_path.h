#pragma once
// A path under construction, with the building rules of SVG paths: a
// command with no open sub-path opens one (at its end point before the
// first move, at the last closed sub-path's first point after a close);
// a second close does nothing. Elliptical arcs are stored as cubic curves
// at most 45 degrees each, so a transform maps every stored point.
//
//   RawPath p;
//   p.move_to({0, 0});
//   p.line_to({10, 0});
//   p.quadratic_to({10, 10}, {0, 10});
//   p.close();
//   auto lines = p.flatten(0.1);

#include <cstdint>
#include <vector>

#include "loom/scene/path_geometry.h"
#include "loom/scene/primitives.h"

namespace loom::scene {

class RawPath {
 public:
  enum class Verb : std::uint8_t { Move, Line, Quadratic, Cubic, Close };

  void move_to(Vec2 p);
  void line_to(Vec2 p);
  void quadratic_to(Vec2 control, Vec2 to);
  void cubic_to(Vec2 control_1, Vec2 control_2, Vec2 to);
  // SVG arc parameters; radii of at most 1e-4 make it a straight line, and
  // an arc ending where it starts is left out, as SVG has it.
  void arc_to(Vec2 radii, double x_axis_rotation_degrees, bool large_arc, bool sweep, Vec2 to);
  void close();

  // Every stored point, control points included.
  void transform(const Transformation& t);

  bool empty() const { return m_verbs.empty(); }
  const std::vector<Verb>& verbs() const { return m_verbs; }
  const std::vector<Vec2>& points() const { return m_points; }

  // The sub-paths as straight segments, each curve no farther than
  // `tolerance` from its polyline. A sub-path made of a lone move has one
  // point and is not closed. Fails on a bad tolerance or a point that is
  // not a finite number.
  xstd::Result<std::vector<Polyline>> flatten(double tolerance) const;

 private:
  // Opens a sub-path when none is open; `end` is where a command before
  // the first move starts one.
  bool ensure_open(Vec2 end);

  std::vector<Verb> m_verbs;
  std::vector<Vec2> m_points;
  bool m_open { false };
  bool m_any_move { false };
  Vec2 m_first {};
  Vec2 m_current {};
};

}  // namespace loom::scene
