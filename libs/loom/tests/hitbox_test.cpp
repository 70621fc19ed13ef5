/*
 * Compares window::hit_test with a slow, plain statement of the same rule, over each combination
 * of a few awkward bounds, masks, transforms and points. plainly_hit() supplies the expected
 * answer, so no result is written down by hand: 4 * 4 * 4 * 14 gives 896 checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "loom/window/hitbox.h"

namespace loom::tests {

using geometry::Bounds;
using geometry::Pixels;
using geometry::Point;
using geometry::px;

namespace {

// The hit of one hitbox as plainly stated: the point, taken into the
// hitbox's space, lies in its bounds clipped by its mask.
bool plainly_hit(const window::Hitbox& h, Point<Pixels> point) {
  const auto clipped = h.bounds.intersect(h.content_mask.bounds);
  const auto& t = h.transform;
  const float dx = point.x.value - t.tx;
  const float dy = point.y.value - t.ty;
  const float det = t.m00 * t.m11 - t.m01 * t.m10;
  Point<Pixels> local {Pixels(dx), Pixels(dy)};
  // A determinant this near zero cannot be divided by sensibly, so the point is then only moved by
  // the translation. The last transform in the test, with a determinant near 1e-10, takes this
  // path.
  if (std::fabs(det) >= 0.0001f) {
    // The inverse of the 2 x 2 part. With m01 = 1, m10 = -1, m00 = m11 = 0 and tx = ty = 4, the
    // point (2, 2) gives dx = dy = -2 and lands at (2, -2).
    local = {Pixels((t.m11 * dx - t.m01 * dy) / det), Pixels((t.m00 * dy - t.m10 * dx) / det)};
  }
  return clipped.contains_point(local);
}

}  // namespace

TEST(HitTests, AHitboxIsHitWhereItsClippedBoundsHoldThePointInItsOwnSpace) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Negative zeros, a box of no width, and edges such as 0.1 + 0.3 that a float cannot hold
  // exactly.
  const std::vector<Bounds<Pixels>> bounds = {
      {{px(0), px(0)}, {px(10), px(10)}},
      {{px(-0.0f), px(-0.0f)}, {px(0.5f), px(3)}},
      {{px(5), px(20)}, {px(0), px(10)}},
      {{px(0.1f), px(0.2f)}, {px(0.3f), px(0.7f)}},
  };
  const std::vector<Bounds<Pixels>> masks = {
      {{px(-100), px(-100)}, {px(200), px(200)}},
      {{px(2), px(2)}, {px(6), px(6)}},
      {{px(50), px(50)}, {px(5), px(5)}},
      {{px(0), px(0.3f)}, {px(0.25f), px(0.6f)}},
  };
  const std::vector<scene::Transformation> transforms = {
      scene::Transformation::identity(),
      scene::Transformation::identity().translate(3, -2).scale(2, 0.5f),
      {0, 1, -1, 0, 4, 4},
      {0.00001f, 0, 0, 0.00001f, 1, 1},
  };
  const std::vector<Point<Pixels>> points = {
      {px(0), px(0)},    {px(-0.0f), px(0)},  {px(0), px(-0.0f)},     {px(10), px(5)},  {px(5), px(10)},
      {px(2), px(2)},    {px(8), px(8)},      {px(0.35f), px(0.85f)}, {px(nan), px(1)}, {px(1), px(nan)},
      {px(5), px(25)},   {px(-3), px(6)},     {px(0.4f), px(0.3f)},   {px(9.999f), px(0.0001f)},
  };
  for (const auto& b : bounds) {
    for (const auto& m : masks) {
      for (const auto& t : transforms) {
        window::Hitbox box;
        box.id = {1};
        box.bounds = b;
        box.content_mask = scene::ContentMask::from_bounds(m);
        box.transform = t;
        for (const auto& p : points) {
          // One hitbox is passed at a time, so a non-empty id list means that this box was hit.
          const bool hit = !window::hit_test({&box, 1}, p).ids.empty();
          EXPECT_EQ(hit, plainly_hit(box, p)) << "point " << p.x.value << "," << p.y.value << " bounds "
                                              << b.origin.x.value << "," << b.origin.y.value << " mask "
                                              << m.origin.x.value << "," << m.origin.y.value << " transform "
                                              << t.m00 << "," << t.m01 << "," << t.m10 << "," << t.m11;
        }
      }
    }
  }
}

}  // namespace loom::tests
