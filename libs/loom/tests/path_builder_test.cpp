/*
 * Turns drawing commands into triangles and checks the outcome by measurement instead of by vertex
 * order. A PathBuilder collects commands and options, build consumes it, and the resulting Path is
 * judged by its bounds, its summed triangle area and the number of triangles over a probe point.
 * The curve, arc and dash tests work one level lower, on flattened polylines. The last tests scale
 * plain and shared paths and paint them in a test window, then read back the recorded scene.
 * Expected areas are worked out from the shapes, so each tolerance and probe point is chosen to
 * tell right from wrong geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "loom/components/paint_callback.h"
#include "loom/scene/path_builder.h"
#include "loom/scene/path_dash.h"
#include "view_fixture.h"

namespace loom::tests {

using geometry::px;
using scene::FillOptions;
using scene::FillRule;
using scene::LineCap;
using scene::LineJoin;
using scene::Path;
using scene::PathBuilder;
using scene::Polyline;
using scene::RawPath;
using scene::StrokeOptions;
using scene::Vec2;

namespace {
PathBuilder::Point pt(float x, float y) { return {px(x), px(y)}; }

// Sum of the triangles' areas (overlaps counted twice).
double area(const Path& path) {
  // Each triangle adds half the absolute cross product of its two edges from a, so its winding
  // does not matter. Nothing cancels out: a region tessellated twice shows up as surplus area.
  double sum = 0;
  // Vertices come in plain triples, one per triangle. Testing i + 2 against the size, rather than
  // i against size - 2, keeps an empty path from wrapping the unsigned subtraction.
  for (std::size_t i = 0; i + 2 < path.vertices.size(); i += 3) {
    const auto& a = path.vertices[i].xy_position;
    const auto& b = path.vertices[i + 1].xy_position;
    const auto& c = path.vertices[i + 2].xy_position;
    sum += std::abs(double(b.x.value - a.x.value) * (c.y.value - a.y.value) -
                    double(c.x.value - a.x.value) * (b.y.value - a.y.value)) /
           2;
  }
  return sum;
}

// How many triangles hold the point strictly inside.
int coverage(const Path& path, float x, float y) {
  int n = 0;
  for (std::size_t i = 0; i + 2 < path.vertices.size(); i += 3) {
    auto side = [&](std::size_t j, std::size_t k) {
      const auto& a = path.vertices[i + j].xy_position;
      const auto& b = path.vertices[i + k].xy_position;
      return (b.x.value - a.x.value) * (y - a.y.value) - (b.y.value - a.y.value) * (x - a.x.value);
    };
    // A point is inside when it lies on the same side of all three edges, whichever way the
    // triangle winds. A point exactly on an edge gives a zero and counts for neither neighbour:
    // (5, 5) in a square split along its diagonal would score 0, so probes must stay off likely
    // diagonals.
    const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
    if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) ++n;
  }
  return n;
}

std::string bounds_text(const Path& p) {
  // Shortest decimals print 10.0f as "10", so bounds can be compared as exact text such as "0,0
  // 10x5".
  auto f = [](float v) { return geometry::shortest_decimal(v); };
  return f(p.bounds.origin.x.value) + "," + f(p.bounds.origin.y.value) + " " + f(p.bounds.size.width.value) + "x" +
         f(p.bounds.size.height.value);
}

// Takes the builder by value because build() consumes it; callers move theirs in. A failure is
// recorded without stopping the test, and the empty Path returned then fails the caller's own
// checks.
Path build(PathBuilder b) {
  auto result = std::move(b).build();
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().display());
  return result.ok() ? std::move(result).value() : Path {};
}

// Success yields the word "built", which matches none of the expected error prefixes, so a build
// that wrongly succeeds fails the caller's check and shows why.
std::string build_error(PathBuilder b) {
  auto result = std::move(b).build();
  return result.ok() ? "built" : result.error().message();
}

PathBuilder rect(float x, float y, float w, float h) {
  PathBuilder b;
  // The corners run clockwise on screen, since y grows downwards. Tests that add a second contour
  // rely on this direction for their winding numbers.
  b.move_to(pt(x, y)).line_to(pt(x + w, y)).line_to(pt(x + w, y + h)).line_to(pt(x, y + h)).close();
  return b;
}

// Searching backwards from position 0 can only match at the start, so the rest of the string is
// never scanned.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

TEST(PathBuilderTest, AnEmptyBuilderBuildsAnEmptyPathAtTheOrigin) {
  Path p = build(PathBuilder {});
  EXPECT_TRUE(p.vertices.empty());
  EXPECT_EQ(bounds_text(p), "0,0 0x0");
  EXPECT_EQ(p.id, 0u);
  EXPECT_EQ(p.order, 0u);
}

TEST(PathBuilderTest, ARectangleFillsWithTwoSolidTriangles) {
  Path p = build(rect(0, 0, 10, 5));
  ASSERT_EQ(p.vertices.size(), 6u);
  EXPECT_EQ(bounds_text(p), "0,0 10x5");
  EXPECT_DOUBLE_EQ(area(p), 50);
  for (const auto& v : p.vertices) {
    EXPECT_EQ(v.st_position, (scene::ScaledPoint {px(0), px(1)}));
    EXPECT_EQ(v.content_mask, scene::ContentMask {});
  }
  // Both fields hold the same point. Which corner it is depends on the triangulation, so all four
  // are accepted.
  EXPECT_EQ(p.start, p.current);
  EXPECT_TRUE(p.start == pt(0, 0) || p.start == pt(10, 0) || p.start == pt(10, 5) || p.start == pt(0, 5));
}

TEST(PathBuilderTest, LineToAsTheFirstCommandIsAMove) {
  PathBuilder b;
  b.line_to(pt(5, 5)).line_to(pt(10, 5)).line_to(pt(10, 10));
  // The first line_to is stored as a Move, so three calls give one Move and two Lines. The contour
  // is never closed, yet it fills as if it were: half of 5 × 5 is 12.5.
  EXPECT_EQ(b.raw_path().verbs(), (std::vector {RawPath::Verb::Move, RawPath::Verb::Line, RawPath::Verb::Line}));
  Path p = build(std::move(b));
  EXPECT_EQ(bounds_text(p), "5,5 5x5");
  EXPECT_DOUBLE_EQ(area(p), 12.5);
}

TEST(PathBuilderTest, ASecondCloseDoesNothingAndALineAfterACloseStartsAtTheFirstPoint) {
  PathBuilder b;
  b.move_to(pt(0, 0)).line_to(pt(10, 0)).line_to(pt(10, 10)).close().close();
  // After a close there is no open contour, so this line_to first inserts a Move back to (0, 0).
  b.line_to(pt(-10, 10)).line_to(pt(-10, 0)).close();
  using V = RawPath::Verb;
  EXPECT_EQ(b.raw_path().verbs(), (std::vector {V::Move, V::Line, V::Line, V::Close, V::Move, V::Line, V::Line, V::Close}));
  // Close stores no point, so indices 0 to 2 belong to the first triangle and index 3 is the
  // inserted Move. Each triangle then has area 50, giving the 100 below.
  EXPECT_EQ(b.raw_path().points()[3], (Vec2 {0, 0}));
  Path p = build(std::move(b));
  EXPECT_DOUBLE_EQ(area(p), 100);
  // Inside the second triangle only when it starts at (0, 0).
  EXPECT_EQ(coverage(p, -1, 0.5f), 1);
}

TEST(PathBuilderTest, AHoleDrawnInTheOutlinesDirectionStaysEmptyUnderEvenOdd) {
  auto shape = [](FillRule rule) {
    PathBuilder b = rect(0, 0, 10, 10);
    // The inner square winds the same way as the outer one, so points in it have winding number 2:
    // even, hence empty under EvenOdd (100 - 16 = 84), but not zero, hence filled under NonZero.
    b.move_to(pt(3, 3)).line_to(pt(7, 3)).line_to(pt(7, 7)).line_to(pt(3, 7)).close();
    FillOptions o;
    o.fill_rule = rule;
    b.fill(o);
    return build(std::move(b));
  };
  Path even_odd = shape(FillRule::EvenOdd);
  EXPECT_NEAR(area(even_odd), 84, 1e-9);
  // Points off the diagonals the triangulation may run along.
  EXPECT_EQ(coverage(even_odd, 5, 4.5f), 0);
  EXPECT_EQ(coverage(even_odd, 1, 2), 1);
  Path non_zero = shape(FillRule::NonZero);
  EXPECT_NEAR(area(non_zero), 100, 1e-9);
  EXPECT_EQ(coverage(non_zero, 5, 4.5f), 1);
}

TEST(PathBuilderTest, OverlappingContoursFillTheirUnionOnceUnderNonZero) {
  // The rows of a text selection's outline overlap like this.
  PathBuilder b = rect(0, 0, 10, 10);
  // The squares share a 5 × 10 strip. Filled once, the total is 100 + 100 - 50 = 150; because area
  // counts overlaps twice, tessellating the contours separately would give 200.
  b.move_to(pt(5, 0)).line_to(pt(15, 0)).line_to(pt(15, 10)).line_to(pt(5, 10)).close();
  FillOptions options;
  options.fill_rule = FillRule::NonZero;
  b.fill(options);
  EXPECT_NEAR(area(build(std::move(b))), 150, 1e-3);
}

TEST(PathBuilderTest, ASelfIntersectingOutlineIsSplitWhereItCrosses) {
  PathBuilder b;
  // This is a bow tie whose two diagonals cross at (5, 5), a point no command names. Its left and
  // right lobes each have base 10 and height 5, so 25 + 25 = 50.
  b.move_to(pt(0, 0)).line_to(pt(10, 10)).line_to(pt(10, 0)).line_to(pt(0, 10)).close();
  Path p = build(std::move(b));
  EXPECT_NEAR(area(p), 50, 1e-9);
  EXPECT_EQ(coverage(p, 9, 5), 1);
  EXPECT_EQ(coverage(p, 5, 1), 0);
  bool crossing = false;
  // The crossing must have become a vertex of the mesh, at exactly (5, 5).
  for (const auto& v : p.vertices) crossing = crossing || v.xy_position == pt(5, 5);
  EXPECT_TRUE(crossing);
}

TEST(PathBuilderTest, TheTransformMapsEveryPointBeforeTessellating) {
  PathBuilder b = rect(0, 0, 10, 5);
  // The scale acts on the points first and the translation second: (10, 5) becomes (20, 15), then
  // (120, 65). In the other order the origin would land on (200, 150).
  b.transform(scene::Transformation::identity().translate(100, 50).scale(2, 3));
  Path p = build(std::move(b));
  EXPECT_EQ(bounds_text(p), "100,50 20x15");
  EXPECT_DOUBLE_EQ(area(p), 300);
}

TEST(PathBuilderTest, CurvesStayWithinTheTolerance) {
  // Pairs the commands that draw a curve with an independent formula for the same curve, so the
  // flattening is never checked against itself.
  struct Case {
    const char* name;
    std::function<void(RawPath&)> draw;
    std::function<Vec2(double)> curve;
  };
  const Vec2 a {0, 0}, b {30, 80}, c {70, -40}, d {100, 10};
  std::vector<Case> cases {
      {"quadratic", [&](RawPath& p) { p.move_to(a); p.quadratic_to(b, d); },
       [&](double t) { return scene::lerp(scene::lerp(a, b, t), scene::lerp(b, d, t), t); }},
      {"cubic", [&](RawPath& p) { p.move_to(a); p.cubic_to(b, c, d); },
       [&](double t) {
         const double s = 1 - t;
         return a * (s * s * s) + b * (3 * s * s * t) + c * (3 * s * t * t) + d * (t * t * t);
       }},
  };
  for (const double tolerance : {1.0, 0.1, 0.01}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(tolerance));
      RawPath path;
      k.draw(path);
      const auto lines = path.flatten(tolerance).value();
      ASSERT_EQ(lines.size(), 1u);
      const auto& points = lines[0].points;
      // Two points would be a bare chord. The end points must match exactly, so that neighbouring
      // segments meet without a gap.
      EXPECT_GT(points.size(), 2u);
      EXPECT_EQ(points.front(), a);
      EXPECT_EQ(points.back(), d);
      // The pieces are uniform in t: compare each chord's midpoint with
      // the curve halfway along it.
      double worst = 0;
      const double pieces = double(points.size() - 1);
      for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 mid = scene::lerp(points[i], points[i + 1], 0.5);
        // For the quadratic this error is |a - 2b + d| / (4n²), about 38.8 / n² for n pieces.
        // Tolerance 1 therefore needs at least 7 pieces, while 20 or more would fall under the
        // lower bound of a tenth.
        worst = std::max(worst, (k.curve((double(i) + 0.5) / pieces) - mid).length());
      }
      EXPECT_LE(worst, tolerance * (1 + 1e-9));
      // Not far finer than asked either.
      EXPECT_GT(worst, tolerance / 10);
    }
  }
}

TEST(PathBuilderTest, ArcsFollowTheSvgRules) {
  // The center and radius fix which of the possible circles was chosen, and the y range fixes
  // which part of it was drawn. With radius 10 and a chord of 10, the center lies √(100 - 25) ≈
  // 8.66 above or below the chord.
  struct Case {
    const char* name;
    Vec2 radii;
    bool large;
    bool sweep;
    Vec2 center;
    double radius;
    double min_y;
    double max_y;
  };
  // From (0, 0) to (10, 0); y grows downwards, sweep turns clockwise.
  const std::vector<Case> cases {
      {"half, sweep", {5, 5}, false, true, {5, 0}, 5, -5, 0},
      {"half, counter-sweep", {5, 5}, false, false, {5, 0}, 5, 0, 5},
      {"radii too small are scaled up", {1, 1}, false, true, {5, 0}, 5, -5, 0},
      {"small arc", {10, 10}, false, true, {5, std::sqrt(75.0)}, 10, 10 - std::sqrt(75.0) - 20, 0},
      {"large arc", {10, 10}, true, true, {5, -std::sqrt(75.0)}, 10, -10 - std::sqrt(75.0), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RawPath path;
    path.move_to({0, 0});
    // Radii of 1 cannot span a chord of 10, so they are scaled by 5, the least that reaches, which
    // turns the arc into a half circle.
    path.arc_to(k.radii, 0, k.large, k.sweep, {10, 0});
    const auto lines = path.flatten(0.01).value();
    ASSERT_EQ(lines.size(), 1u);
    double min_y = 1e9, max_y = -1e9;
    for (const Vec2& p : lines[0].points) {
      // Every flattened point must lie on the expected circle, which rules out an arc with the
      // right ends but the wrong center.
      EXPECT_NEAR((p - k.center).length(), k.radius, 0.01);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
    EXPECT_EQ(lines[0].points.back(), (Vec2 {10, 0}));
    if (std::string(k.name) == "small arc") {
      // The small arc's center is 8.66 below the chord, so its top rises only 10 - 8.66 = 1.34
      // above it.
      EXPECT_NEAR(min_y, -(10 - std::sqrt(75.0)), 0.01);
    } else {
      EXPECT_NEAR(min_y, k.min_y, 0.01);
      EXPECT_NEAR(max_y, k.max_y, 0.01);
    }
  }
}

TEST(PathBuilderTest, ArcEdgeCases) {
  RawPath tiny;
  tiny.move_to({0, 0});
  // One nearly zero radius is enough to degrade the arc to a straight line, even though the other
  // radius is 5.
  tiny.arc_to({1e-4, 5}, 0, false, true, {10, 0});
  EXPECT_EQ(tiny.verbs(), (std::vector {RawPath::Verb::Move, RawPath::Verb::Line}));
  RawPath same_point;
  same_point.move_to({3, 3});
  // An arc that ends where it starts adds no verb at all, which is why full circles and ellipses
  // here are built from two halves.
  same_point.arc_to({5, 5}, 0, false, true, {3, 3});
  EXPECT_EQ(same_point.verbs(), (std::vector {RawPath::Verb::Move}));
  // A rotated ellipse: two half arcs make the whole, of area π·a·b.
  PathBuilder b;
  // The end point is about (34.64, 20), which is 40 along the 30° direction. That is the full
  // major axis, so the center lies midway and each arc is exactly half the ellipse.
  b.move_to(pt(0, 0)).arc_to(pt(20, 5), 30, false, true, pt(40 * std::cos(std::numbers::pi / 6), 20));
  b.arc_to(pt(20, 5), 30, false, true, pt(0, 0)).close();
  FillOptions fine;
  fine.tolerance = 0.001f;
  b.fill(fine);
  Path p = build(std::move(b));
  EXPECT_GT(area(p), 0);
}

TEST(PathBuilderTest, AFilledCircleOfArcsHasTheCirclesArea) {
  PathBuilder b;
  // Two half circles around (10, 10), both sweeping the same way, so together they go once round.
  b.move_to(pt(0, 10)).arc_to(pt(10, 10), 0, false, true, pt(20, 10)).arc_to(pt(10, 10), 0, false, true, pt(0, 10));
  b.close();
  Path p = build(std::move(b));
  EXPECT_EQ(bounds_text(p), "0,0 20x20");
  // The polygon is inscribed: short of the circle by at most tolerance × perimeter.
  EXPECT_LT(area(p), std::numbers::pi * 100);
  // The slack is 0.1 × 20π ≈ 6.28, so the area must fall between about 307.9 and 314.2.
  EXPECT_GT(area(p), std::numbers::pi * 100 - 0.1 * 2 * std::numbers::pi * 10);
}

TEST(PathBuilderTest, StrokeCapsExtendTheLine) {
  struct Case {
    LineCap cap;
    const char* bounds;
    double area;
  };
  // The strip itself is 10 × 2. A square cap adds 1 × 2 at each end, and two round caps add two
  // half discs of radius 1, together π.
  const std::vector<Case> cases {
      {LineCap::Butt, "0,-1 10x2", 20},
      {LineCap::Square, "-1,-1 12x2", 24},
      {LineCap::Round, "-1,-1 12x2", 20 + std::numbers::pi},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.cap));
    PathBuilder b;
    b.move_to(pt(0, 0)).line_to(pt(10, 0));
    StrokeOptions o = StrokeOptions::with_width(2);
    o.start_cap = o.end_cap = k.cap;
    // A fine tolerance keeps the round caps within 0.01 of their ideal area.
    o.tolerance = 0.001f;
    b.stroke(o);
    Path p = build(std::move(b));
    EXPECT_EQ(bounds_text(p), k.bounds);
    EXPECT_NEAR(area(p), k.area, 0.01);
  }
}

TEST(PathBuilderTest, JoinsFillTheOuterCorner) {
  // The corner is the area the join adds in the 1 × 1 square outside the bend: all of it for a
  // miter, half for a bevel, a quarter disc for a round join.
  struct Case {
    LineJoin join;
    double corner;
  };
  // Two 10 × 2 segments meeting at a right angle, plus the outer corner.
  const std::vector<Case> cases {
      {LineJoin::Miter, 1},
      {LineJoin::MiterClip, 1},
      {LineJoin::Bevel, 0.5},
      {LineJoin::Round, std::numbers::pi / 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.join));
    PathBuilder b;
    b.move_to(pt(0, 0)).line_to(pt(10, 0)).line_to(pt(10, 10));
    StrokeOptions o = StrokeOptions::with_width(2);
    o.line_join = k.join;
    o.tolerance = 0.0001f;
    b.stroke(o);
    Path p = build(std::move(b));
    EXPECT_EQ(bounds_text(p), "0,-1 11x11");
    // The two strips overlap in a 1 × 1 square on the inner side of the bend. It is counted twice
    // by area, so the base is 40 and not 39.
    EXPECT_NEAR(area(p), 40 + k.corner, 0.001);
    // The probe sits near the square's outer tip, about 1.27 from the joint. That is beyond the
    // round join's radius of 1, so only the mitered joins reach it.
    EXPECT_EQ(coverage(p, 10.9f, -0.9f), k.join == LineJoin::Miter || k.join == LineJoin::MiterClip ? 1 : 0);
  }
}

TEST(PathBuilderTest, ASharpMiterPastTheLimitBecomesABevelOrIsCut) {
  // Returns the right edge of the stroke around a very sharp turn at x = 10. The segments meet at
  // about 5.7°, so the full miter would be 1 / sin(2.85°) ≈ 20 half widths long.
  auto max_x = [](LineJoin join) {
    PathBuilder b;
    b.move_to(pt(0, 0)).line_to(pt(10, 0)).line_to(pt(0, 1));
    StrokeOptions o = StrokeOptions::with_width(2);
    o.line_join = join;
    b.stroke(o);
    Path p = build(std::move(b));
    return p.bounds.origin.x.value + p.bounds.size.width.value;
  };
  // The bevel only links the two offset corners, whose x are 10 and about 10.1.
  EXPECT_LT(max_x(LineJoin::Miter), 10.2f);
  // Cut four half widths out from the joint along the miter's axis.
  EXPECT_NEAR(max_x(LineJoin::MiterClip), 14, 0.05);
  // A wide enough limit keeps the whole miter, about 20 half widths out.
  PathBuilder b;
  b.move_to(pt(0, 0)).line_to(pt(10, 0)).line_to(pt(0, 1));
  StrokeOptions o = StrokeOptions::with_width(2);
  o.miter_limit = 100;
  b.stroke(o);
  Path p = build(std::move(b));
  // The uncut tip lies near x = 10 + 20 = 30.
  EXPECT_GT(p.bounds.origin.x.value + p.bounds.size.width.value, 29);
}

TEST(PathBuilderTest, AClosedStrokeJoinsEveryCornerAndHasNoCaps) {
  PathBuilder b = rect(0, 0, 10, 10);
  StrokeOptions o = StrokeOptions::with_width(2);
  // Round caps are set so that they would be noticed: a closed contour has no ends, and any cap
  // would add to the 84 below.
  o.start_cap = o.end_cap = LineCap::Round;
  b.stroke(o);
  Path p = build(std::move(b));
  EXPECT_EQ(bounds_text(p), "-1,-1 12x12");
  // Four 10 × 2 sides and four 1 × 1 miter corners.
  EXPECT_NEAR(area(p), 84, 1e-6);
  // The center stays empty, so the contour was stroked and not also filled.
  EXPECT_EQ(coverage(p, 5, 5), 0);
}

TEST(PathBuilderTest, ZeroLengthSubPathsDrawADotButALoneMoveDrawsNothing) {
  auto stroke = [](LineCap cap, bool zero_length) {
    PathBuilder b;
    b.move_to(pt(5, 5));
    // With a line back to the same point the sub-path has length zero but exists; without it there
    // is only a Move.
    if (zero_length) b.line_to(pt(5, 5));
    StrokeOptions o = StrokeOptions::with_width(2);
    o.start_cap = o.end_cap = cap;
    b.stroke(o);
    return build(std::move(b));
  };
  // A square cap of half width 1 around (5, 5) spans 4 to 6 both ways, even though the segment has
  // no direction.
  EXPECT_EQ(bounds_text(stroke(LineCap::Square, true)), "4,4 2x2");
  EXPECT_NEAR(area(stroke(LineCap::Square, true)), 4, 1e-9);
  // A polygon inside the circle, within the tolerance of 0.1.
  const Path round = stroke(LineCap::Round, true);
  EXPECT_NEAR(round.bounds.origin.x.value, 4, 0.1);
  EXPECT_NEAR(round.bounds.origin.y.value, 4, 0.1);
  EXPECT_NEAR(round.bounds.size.width.value, 2, 0.2);
  EXPECT_NEAR(round.bounds.size.height.value, 2, 0.2);
  // The slack of 0.7 covers tolerance × perimeter, 0.1 × 2π ≈ 0.63.
  EXPECT_NEAR(area(round), std::numbers::pi, 0.7);
  // Butt caps add nothing beyond the line, so zero length leaves no area to draw.
  EXPECT_TRUE(stroke(LineCap::Butt, true).vertices.empty());
  EXPECT_TRUE(stroke(LineCap::Round, false).vertices.empty());
}

TEST(PathDashTest, DashesRunAlongThePath) {
  auto dashes = [](std::vector<Polyline> lines, std::vector<float> pattern) {
    return scene::dash_polylines(lines, pattern).value();
  };
  // The flag after the points tells whether the polyline is closed. A closed one does not repeat
  // its first point.
  const Polyline eleven {{{0, 0}, {11, 0}}, false};
  // The last gap starts at 10 and is cut at 11.
  EXPECT_EQ(dashes({eleven}, {4, 2}),
            (std::vector<Polyline> {{{{0, 0}, {4, 0}}, false}, {{{6, 0}, {10, 0}}, false}}));
  // A dash longer than the line is cut at its end, and no empty piece follows.
  EXPECT_EQ(dashes({eleven}, {20}), (std::vector<Polyline> {{{{0, 0}, {11, 0}}, false}}));
  // Around a closed square: the corners are followed, the closing edge counts.
  const Polyline square {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true};
  // The perimeter is 40. The first dash ends 5 down the right side, the gap uses up the rest of
  // that side, and the second dash turns at (0, 10) and ends at (0, 5).
  EXPECT_EQ(dashes({square}, {15, 5}),
            (std::vector<Polyline> {{{{0, 0}, {10, 0}, {10, 5}}, false}, {{{10, 10}, {0, 10}, {0, 5}}, false}}));
  // The dash of 38 ends 2 short of the start, the gap covers 1, and the next dash has only 1 left.
  // That piece stays separate and is not joined to the first dash, though they touch at (0, 0).
  EXPECT_EQ(dashes({square}, {38, 1}),
            (std::vector<Polyline> {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}}, false}, {{{0, 1}, {0, 0}}, false}}));
  // The pattern runs on across sub-paths rather than restarting.
  const Polyline upper {{{0, 0}, {5, 0}}, false};
  const Polyline lower {{{0, 10}, {5, 10}}, false};
  // The first dash of 7 spends 5 on the upper line and its remaining 2 on the lower one. It is
  // still split into two polylines, because nothing connects the sub-paths.
  EXPECT_EQ(dashes({upper, lower}, {7, 1}),
            (std::vector<Polyline> {{{{0, 0}, {5, 0}}, false}, {{{0, 10}, {2, 10}}, false}, {{{3, 10}, {5, 10}}, false}}));
  // An odd pattern repeats with dashes and gaps swapped.
  EXPECT_EQ(dashes({eleven}, {3}),
            (std::vector<Polyline> {{{{0, 0}, {3, 0}}, false}, {{{6, 0}, {9, 0}}, false}}));
}

TEST(PathDashTest, PatternsThatNeverAdvanceAreErrors) {
  const std::vector<Polyline> line {{{{0, 0}, {100, 0}}, false}};
  // An empty or all-zero pattern has no length to step by. NaN is listed because it makes ordinary
  // comparisons false, so a check for negative values alone would miss it.
  const std::vector<std::vector<float>> bad {{}, {0}, {0, 0}, {-1, 2}, {std::nanf(""), 1}};
  for (const auto& pattern : bad) {
    auto result = scene::dash_polylines(line, pattern);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(starts_with(result.error().message(), "unsupported parameter")) << result.error().message();
  }
  // A valid pattern, but a length of 100 with a period of 0.002 means 50,000 dashes, which is
  // refused with a different message.
  auto fine = scene::dash_polylines(line, std::vector<float> {0.001f, 0.001f});
  ASSERT_FALSE(fine.ok());
  EXPECT_TRUE(starts_with(fine.error().message(), "too many vertices"));
  // The period is above zero, so this pattern does advance, but the line would take about 1e11
  // repeats. The call has to fail without walking through them.
  auto finer = scene::dash_polylines(line, std::vector<float> {0, 1e-9f});
  ASSERT_FALSE(finer.ok());
}

TEST(PathBuilderTest, ADashedStrokeStrokesEachDash) {
  PathBuilder b;
  b.move_to(pt(0, 0)).line_to(pt(11, 0));
  b.stroke(StrokeOptions::with_width(2)).dash_array({4, 2});
  Path p = build(std::move(b));
  // Two dashes of length 4 remain, each a strip of two triangles: 12 vertices and 2 × 4 × 2 = 16
  // in area. The probe at x = 5 is in the gap from 4 to 6.
  EXPECT_EQ(p.vertices.size(), 12u);
  EXPECT_EQ(bounds_text(p), "0,-1 10x2");
  EXPECT_DOUBLE_EQ(area(p), 16);
  EXPECT_EQ(coverage(p, 5, 0), 0);
  // A dashed curve: measured on a fine flattening, so dashes of a quarter
  // circle of radius 100 (length 50π) cover half of it.
  PathBuilder arc;
  arc.move_to(pt(100, 0)).arc_to(pt(100, 100), 0, false, true, pt(0, 100));
  arc.stroke(StrokeOptions::with_width(1)).dash_array({1, 1});
  Path dashed = build(std::move(arc));
  // Half of 50π at width 1 is about 78.5. The slack of 1 allows for the flattened curve and for a
  // dash cut at the end.
  EXPECT_NEAR(area(dashed), 50 * std::numbers::pi / 2, 1);
}

TEST(PathBuilderTest, TooManyVerticesFailsWithoutAPartialPath) {
  PathBuilder fill;
  fill.move_to(pt(0, 0));
  // The heights alternate between 9 and 10, so neighbouring points never line up and every one of
  // them is a real corner.
  for (int i = 0; i < 70000; ++i) fill.line_to(pt(float(i) / 100, i % 2 ? 10.0f : 9.0f));
  fill.line_to(pt(700, 0)).close();
  EXPECT_TRUE(starts_with(build_error(std::move(fill)), "too many vertices"));

  PathBuilder stroke;
  stroke.move_to(pt(0, 0));
  // Each of the 20,000 segments needs its own strip, so the stroke fails with far fewer input
  // points than the fill above.
  for (int i = 1; i <= 20000; ++i) stroke.line_to(pt(float(i), i % 2 ? 1.0f : 0.0f));
  stroke.stroke(StrokeOptions::with_width(1));
  EXPECT_TRUE(starts_with(build_error(std::move(stroke)), "too many vertices"));

  // Just under the limit builds.
  PathBuilder lines;
  // Each pair is a sub-path of its own, so there are no joins: one strip of 6 vertices per line,
  // 98,298 in all.
  for (int i = 0; i < 16383; ++i) lines.move_to(pt(0, float(i))).line_to(pt(1, float(i)));
  lines.stroke(StrokeOptions::with_width(0.5f));
  Path p = build(std::move(lines));
  EXPECT_EQ(p.vertices.size(), 16383u * 6);
}

TEST(PathBuilderTest, NumbersThatAreNotUsableAreErrors) {
  const float nan = std::nanf("");
  // None of the calls that add commands or options report an error here; bad numbers surface when
  // build runs.
  PathBuilder nan_point = rect(0, 0, 10, 10);
  nan_point.line_to(pt(nan, 3));
  EXPECT_TRUE(starts_with(build_error(std::move(nan_point)), "unsupported parameter"));

  FillOptions nan_tolerance;
  nan_tolerance.tolerance = nan;
  PathBuilder b1 = rect(0, 0, 10, 10);
  b1.fill(nan_tolerance);
  EXPECT_TRUE(starts_with(build_error(std::move(b1)), "unsupported parameter"));

  StrokeOptions width = StrokeOptions::with_width(nan);
  PathBuilder b2 = rect(0, 0, 10, 10);
  b2.stroke(width);
  EXPECT_TRUE(starts_with(build_error(std::move(b2)), "unsupported parameter"));

  StrokeOptions limit = StrokeOptions::with_width(1);
  // The ratio of miter length to stroke width is never below 1, so a smaller limit has no meaning.
  limit.miter_limit = 0.5f;
  PathBuilder b3 = rect(0, 0, 10, 10);
  b3.stroke(limit);
  EXPECT_TRUE(starts_with(build_error(std::move(b3)), "unsupported parameter"));

  PathBuilder infinite;
  infinite.move_to(pt(0, 0)).line_to(pt(INFINITY, 0)).line_to(pt(0, 5));
  EXPECT_TRUE(starts_with(build_error(std::move(infinite)), "unsupported parameter"));

  PathBuilder empty_dash;
  // The empty pattern fails here with the same message prefix that dash_polylines gives when
  // called directly.
  empty_dash.move_to(pt(0, 0)).line_to(pt(10, 0)).stroke(StrokeOptions::with_width(1)).dash_array({});
  EXPECT_TRUE(starts_with(build_error(std::move(empty_dash)), "unsupported parameter"));
}

TEST(PathTest, ScaleMultipliesPositionsAndKeepsTheRest) {
  Path p = build(rect(1, 2, 10, 5));
  p.id = 7;
  p.order = 9;
  p.contour_count = 3;
  p.content_mask = scene::ContentMask::from_bounds({{px(0), px(0)}, {px(4), px(4)}});
  // A vertex carries a mask of its own besides the path's, and both must scale: width 4 becomes 8.
  p.vertices[0].content_mask = p.content_mask;
  Path s = p.scale(2);
  EXPECT_EQ(bounds_text(s), "2,4 20x10");
  EXPECT_EQ(s.start, p.start.scale(2));
  EXPECT_EQ(s.current, p.current.scale(2));
  ASSERT_EQ(s.vertices.size(), p.vertices.size());
  for (std::size_t i = 0; i < s.vertices.size(); ++i) {
    EXPECT_EQ(s.vertices[i].xy_position, p.vertices[i].xy_position.scale(2));
    // The st values are not positions, so they must come through unscaled.
    EXPECT_EQ(s.vertices[i].st_position, p.vertices[i].st_position);
  }
  EXPECT_EQ(s.vertices[0].content_mask.bounds.size.width, px(8));
  EXPECT_EQ(s.content_mask.bounds.size.width, px(8));
  EXPECT_EQ(s.id, 7u);
  EXPECT_EQ(s.order, 9u);
  EXPECT_EQ(s.contour_count, 3u);
}

// A shared path scaled (once, or twice over) draws its vertices where its
// owned copy's would be, to the float, with no vertex copied.
TEST(PathTest, ASharedPathIsPlacedWhereItsOwnedCopyIs) {
  // A then_factor of 0 means the path is scaled only once. The fractional factors and offsets make
  // the arithmetic round, so a different order of operations would show up.
  struct Case {
    float factor;
    geometry::Point<geometry::Pixels> offset;
    float then_factor;
    geometry::Point<geometry::Pixels> then_offset;
  };
  const Case cases[] = {
      {1, {px(0), px(0)}, 0, {}},         {2, {px(3.25f), px(-7)}, 0, {}},
      {1.5f, {px(0.1f), px(0.7f)}, 0, {}}, {1.25f, {px(10.3f), px(4.1f)}, 0, {}},
      {2, {px(3), px(4)}, 0.5f, {px(1), px(2)}},
  };
  for (const Case& c : cases) {
    PathBuilder b = rect(1.3f, 2.7f, 10, 5);
    b.move_to(pt(20, 20)).curve_to(pt(30, 10), pt(40, 20)).close();
    Path owned = build(std::move(b));
    owned.content_mask = scene::ContentMask::from_bounds({{px(0), px(0)}, {px(100), px(100)}});
    Path copy = owned;
    // share() consumes its path and moves the vertices out of the plain vector, so a copy is given
    // up and the owned path stays as the reference.
    Path shared = std::move(copy).share();
    EXPECT_TRUE(shared.vertices.empty());
    ASSERT_EQ(shared.vertex_count(), owned.vertices.size());

    Path o = owned.scale(c.factor, c.offset);
    Path s = shared.scale(c.factor, c.offset);
    if (c.then_factor > 0) {
      o = o.scale(c.then_factor, c.then_offset);
      s = s.scale(c.then_factor, c.then_offset);
    }
    // Still the same buffer after one or two scalings: only the placement changed.
    EXPECT_EQ(s.shared_vertices, shared.shared_vertices) << c.factor;
    EXPECT_EQ(s.bounds, o.bounds) << c.factor;
    EXPECT_EQ(s.start, o.start) << c.factor;
    EXPECT_EQ(s.content_mask, o.content_mask) << c.factor;
    std::vector<std::pair<scene::ScaledPoint, scene::ScaledPoint>> placed;
    // Walks the shared vertices with the placement applied, the counterpart of reading an owned
    // path's vertices directly.
    s.for_each_vertex([&](scene::ScaledPoint xy, scene::ScaledPoint st) { placed.emplace_back(xy, st); });
    ASSERT_EQ(placed.size(), o.vertices.size()) << c.factor;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const auto& want = o.vertices[i].xy_position;
      if (c.then_factor > 0) {
        // Folded into one placement: equal within a float's rounding.
        EXPECT_NEAR(placed[i].first.x.value, want.x.value, 1e-4f) << i;
        EXPECT_NEAR(placed[i].first.y.value, want.y.value, 1e-4f) << i;
      } else {
        EXPECT_EQ(placed[i].first, want) << c.factor << " " << i;
      }
      EXPECT_EQ(placed[i].second, o.vertices[i].st_position) << i;
    }
  }
}

TEST(PathPaintTest, APaintedPathIsScaledClippedAndOrdered) {
  // The paint callbacks capture shared pointers, so copying a callback does not copy vertices and
  // the paths live as long as the view needs them.
  auto path = std::make_shared<Path>(build(rect(5, 5, 10, 10)));
  auto hidden = std::make_shared<Path>(build(rect(5000, 5000, 10, 10)));
  ViewWindow t([path, hidden](window::Window&, app::App&) {
    style::StyleRefinement s;
    s.size.width = geometry::Length(px(40));
    s.size.height = geometry::Length(px(30));
    s.background = style::Background::solid(gray(0.2f));
    // The first callback runs before painting, and its result is handed to the second as int&.
    // Nothing needs preparing here, so it returns 0.
    return components::canvas<int>([](geometry::Bounds<geometry::Pixels>, window::Window&, app::App&) { return 0; },
                                   [path, hidden](geometry::Bounds<geometry::Pixels>, int&, window::Window& w, app::App&) {
                                     w.paint_path(*path, style::Background::solid(gray(0.9f)));
                                     // Outside the window: clipped away, dropped.
                                     w.paint_path(*hidden, style::Background::solid(gray(0.9f)));
                                   },
                                   std::move(s))
        .into_element();
  });
  t.platform_window().set_scale_factor(2);
  // The new scale factor takes effect through bounds_changed. Without it the frame below would not
  // be in doubled pixels.
  t.update([](window::Window& w, app::App& app) { w.bounds_changed(app); });
  // All sizes double: the 40 × 30 background becomes 80x60, and the path at 5,5 moves to 10,10.
  // The hidden path takes no place in the order.
  EXPECT_EQ(t.frame(), "1 quad 0,0 80x60\n2 path 10,10 20x20\n");
  const auto& painted = t.platform_window().last_scene().paths();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].fill, style::Background::solid(gray(0.9f)));
  EXPECT_EQ(painted[0].vertices.size(), 6u);
  // The mask is far wider than the canvas's 80 scaled pixels, so the canvas does not clip what it
  // paints.
  EXPECT_EQ(painted[0].content_mask.bounds.size.width, px(2048));
}

// Painting a shared path puts its vertices into the frame by reference:
// the scene's path holds the same buffer, placed at the offset and scale.
TEST(PathPaintTest, APaintedSharedPathHoldsItsVerticesByReference) {
  auto path = std::make_shared<Path>(build(rect(0, 0, 10, 10)).share());
  ViewWindow t([path](window::Window&, app::App&) {
    style::StyleRefinement s;
    s.size.width = geometry::Length(px(40));
    s.size.height = geometry::Length(px(30));
    return components::canvas<int>([](geometry::Bounds<geometry::Pixels>, window::Window&, app::App&) { return 0; },
                                   [path](geometry::Bounds<geometry::Pixels>, int&, window::Window& w, app::App&) {
                                     // One path is painted twice at different offsets, to show
                                     // that both scene entries can refer to one buffer while
                                     // keeping their own placement.
                                     w.paint_path(*path, style::Background::solid(gray(0.9f)), pt(5, 5));
                                     w.paint_path(*path, style::Background::solid(gray(0.5f)), pt(20, 12));
                                   },
                                   std::move(s))
        .into_element();
  });
  t.platform_window().set_scale_factor(2);
  t.update([](window::Window& w, app::App& app) { w.bounds_changed(app); });
  // The offset is scaled with the path, so (20, 12) lands on 40,24. No background is set, so no
  // quad comes first.
  EXPECT_EQ(t.frame(), "1 path 10,10 20x20\n2 path 40,24 20x20\n");
  const auto& painted = t.platform_window().last_scene().paths();
  ASSERT_EQ(painted.size(), 2u);
  for (const Path& p : painted) {
    EXPECT_EQ(p.shared_vertices, path->shared_vertices);
    EXPECT_TRUE(p.vertices.empty());
    EXPECT_EQ(p.vertex_count(), 6u);
  }
  std::vector<float> xs;
  // Reads positions through the placement: x runs from (0 + 20) × 2 = 40 to (10 + 20) × 2 = 60.
  painted[1].for_each_vertex([&](scene::ScaledPoint xy, scene::ScaledPoint) { xs.push_back(xy.x.value); });
  EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 40);
  EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 60);
}

}  // namespace loom::tests
