#include "loom/scene/path_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace loom::scene {
namespace {

using geometry::px;

float covered_area(const Path& path) {
  float area = 0;
  for (std::size_t i = 0; i + 2 < path.vertices.size(); i += 3) {
    const auto& a = path.vertices[i].xy_position;
    const auto& b = path.vertices[i + 1].xy_position;
    const auto& c = path.vertices[i + 2].xy_position;
    area += std::abs((b.x.value - a.x.value) * (c.y.value - a.y.value) -
                     (c.x.value - a.x.value) * (b.y.value - a.y.value)) / 2;
  }
  return area;
}

void rect(PathBuilder& b, float x, float y, float w, float h) {
  b.move_to({px(x), px(y)});
  b.line_to({px(x + w), px(y)});
  b.line_to({px(x + w), px(y + h)});
  b.line_to({px(x), px(y + h)});
  b.close();
}

TEST(PathBuilderTest, FillsARectangleInDevicePixels) {
  PathBuilder b;
  rect(b, 1, 2, 10, 5);
  auto path = b.fill(2);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->vertices.size() % 3, 0u);
  EXPECT_FLOAT_EQ(covered_area(*path), 20 * 10);
  EXPECT_EQ(path->bounds, (ScaledBounds {{px(2), px(4)}, {px(20), px(10)}}));
  // Solid coverage: every vertex inside the rasteriser's parabola.
  for (const auto& v : path->vertices) EXPECT_EQ(v.st_position, (ScaledPoint {px(0), px(1)}));
}

TEST(PathBuilderTest, OverlappingContoursFillTheirUnionOnce) {
  PathBuilder b;
  rect(b, 0, 0, 10, 10);
  rect(b, 5, 0, 10, 10);
  auto path = b.fill(1);
  ASSERT_TRUE(path);
  EXPECT_NEAR(covered_area(*path), 150, 1e-3);
}

TEST(PathBuilderTest, FlattensQuadraticCorners) {
  // A 20 × 20 square whose corners are rounded with radius 3.
  PathBuilder b;
  const float r = 3, s = 20;
  b.move_to({px(r), px(0)});
  b.line_to({px(s - r), px(0)});
  b.quad_to({px(s), px(0)}, {px(s), px(r)});
  b.line_to({px(s), px(s - r)});
  b.quad_to({px(s), px(s)}, {px(s - r), px(s)});
  b.line_to({px(r), px(s)});
  b.quad_to({px(0), px(s)}, {px(0), px(s - r)});
  b.line_to({px(0), px(r)});
  b.quad_to({px(0), px(0)}, {px(r), px(0)});
  b.close();
  ASSERT_EQ(b.contours().size(), 1u);
  EXPECT_GT(b.contours()[0].size(), 12u);
  auto path = b.fill(1);
  ASSERT_TRUE(path);
  // Each corner cuts r²/2 − r²/3 off the square (a parabola's segment is
  // 2/3 of its triangle); the flattened chords lie a little inside.
  EXPECT_NEAR(covered_area(*path), s * s - 4 * r * r / 6, 1);
  EXPECT_EQ(path->bounds, (ScaledBounds {{px(0), px(0)}, {px(s), px(s)}}));
}

TEST(PathBuilderTest, NothingToFill) {
  PathBuilder empty;
  EXPECT_FALSE(empty.fill(1));
  PathBuilder line;
  line.move_to({px(0), px(0)});
  line.line_to({px(5), px(5)});
  EXPECT_FALSE(line.fill(1));
  PathBuilder flat;
  rect(flat, 0, 0, 10, 0);
  EXPECT_FALSE(flat.fill(1));
  PathBuilder square;
  rect(square, 0, 0, 10, 10);
  EXPECT_FALSE(square.fill(NAN));
}

}  // namespace
}  // namespace loom::scene
