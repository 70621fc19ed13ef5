#pragma once
// PathBuilder: a 2D path of straight and quadratic segments in logical
// pixels, filled (non-zero winding) into a scene path of plain triangles.
// Curves are flattened to lines first, so the path needs no curve
// coordinates in its vertices.
//
//   PathBuilder b;
//   b.move_to({px(0), px(0)}); b.line_to({px(10), px(0)}); b.line_to({px(0), px(10)}); b.close();
//   if (auto path = b.fill(window.scale_factor())) ...

#include <optional>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/scene/primitives.h"

namespace loom::scene {

class PathBuilder {
 public:
  using Point = geometry::Point<geometry::Pixels>;

  void move_to(Point to);
  void line_to(Point to);
  // A quadratic Bézier segment from the current point.
  void quad_to(Point control, Point to);
  void close();

  // The filled triangles in device pixels (vertices, bounds); fill, order
  // and content mask are the caller's. None when nothing is covered.
  std::optional<Path> fill(float scale_factor) const;

  // The flattened contours, for tests.
  const std::vector<std::vector<Point>>& contours() const { return m_contours; }

 private:
  std::vector<std::vector<Point>> m_contours;
  bool m_open { false };
};

}  // namespace loom::scene
