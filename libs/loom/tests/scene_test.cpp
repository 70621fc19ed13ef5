/*
 * Checks the scene, which records the primitives a window paints, together with its clip masks and
 * transformations. Inserting a primitive clips it against its mask and either drops it or gives it
 * a draw order; a layer makes the primitives inside it share one order. Each accepted step is also
 * logged in paint order, and replay repeats a range of that log into another scene. finish sorts
 * the primitives for drawing, so the tests call it before reading text(), and look at unsorted
 * paint order before it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "loom/scene/scene.h"

namespace loom::tests {

using geometry::px;
using scene::ContentMask;
using scene::Scene;
using scene::ScaledBounds;
using scene::Transformation;

namespace {
ScaledBounds r(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }
const ContentMask kWindow = ContentMask::from_bounds(r(0, 0, 800, 600));

scene::Quad quad(ScaledBounds b, ContentMask mask = kWindow) {
  scene::Quad q;
  q.bounds = b;
  q.content_mask = mask;
  return q;
}
scene::MonochromeSprite sprite(ScaledBounds b, std::uint32_t tile) {
  scene::MonochromeSprite s;
  s.bounds = b;
  s.content_mask = kWindow;
  // Sprites of equal order are sorted by this id, so tests choose ids that disagree with insertion
  // order.
  s.tile.tile_id = tile;
  return s;
}
}  // namespace

TEST(Scene, OrdersCountUpAndTheTextListsPrimitivesInDrawOrder) {
  Scene s;
  s.insert_primitive(quad(r(0, 0, 100, 100)));
  s.insert_primitive(quad(r(500, 500, 10, 10)));
  scene::Shadow shadow;
  // The shadow reaches past the left and top edges and the last quad past the right and bottom
  // ones (790 + 20 = 810 > 800). Those two lines carry a clip in the text; primitives wholly
  // inside their mask do not.
  shadow.bounds = r(-5, -5, 110, 110);
  shadow.content_mask = kWindow;
  s.insert_primitive(shadow);
  s.insert_primitive(quad(r(790, 590, 20, 20)));
  s.finish();
  EXPECT_EQ(s.text(),
            "1 quad 0,0 100x100\n"
            "2 quad 500,500 10x10\n"
            "3 shadow -5,-5 110x110 clip 0,0 800x600\n"
            "4 quad 790,590 20x20 clip 0,0 800x600\n");
  EXPECT_EQ(s.paint_operations().size(), 4u);
}

TEST(Scene, APrimitiveClippedToNothingIsNotRecorded) {
  // NaN in the bounds or in the mask has to count as clipped to nothing. Comparisons with NaN are
  // false, so a check that asks "is it empty?" would let these quads through, while one that asks
  // "is something left?" drops them.
  const float nan = std::nanf("");
  Scene s;
  s.insert_primitive(quad(r(900, 0, 10, 10)));                                      // right of the window
  s.insert_primitive(quad(r(0, 0, 10, 10), ContentMask::from_bounds(r(10, 0, 5, 5))));  // touching only
  s.insert_primitive(quad(r(nan, 0, 10, 10)));
  s.insert_primitive(quad(r(0, 0, nan, 10)));
  s.insert_primitive(quad(r(0, 0, 10, 10), ContentMask::from_bounds(r(0, 0, nan, nan))));
  EXPECT_EQ(s.primitive_count(), 0u);
  EXPECT_TRUE(s.paint_operations().empty());
  s.insert_primitive(quad(r(0, 0, 10, 10)));
  EXPECT_EQ(s.quads().at(0).order, 1u) << "dropped primitives take no order";
}

TEST(Scene, PrimitivesInALayerShareItsOrder) {
  Scene s;
  s.insert_primitive(quad(r(0, 0, 10, 10)));
  // The layer takes order 2 for both quads inside it, and the next quad outside continues with 3.
  s.push_layer(r(0, 0, 100, 100));
  s.insert_primitive(quad(r(50, 50, 10, 10)));
  s.insert_primitive(quad(r(0, 0, 10, 10)));
  s.pop_layer();
  s.insert_primitive(quad(r(0, 0, 10, 10)));
  s.finish();
  EXPECT_EQ(s.text(),
            "1 quad 0,0 10x10\n"
            "2 quad 50,50 10x10\n"
            "2 quad 0,0 10x10\n"
            "3 quad 0,0 10x10\n");
  // Four quads plus the start and end of the layer; the markers sit at 1 and 4, around the layer's
  // two quads.
  ASSERT_EQ(s.paint_operations().size(), 6u);
  EXPECT_TRUE(std::holds_alternative<scene::StartLayer>(s.paint_operations()[1]));
  EXPECT_TRUE(std::holds_alternative<scene::EndLayer>(s.paint_operations()[4]));
}

TEST(Scene, EqualOrdersKeepInsertionOrderExceptSpritesWhichFollowTheirTile) {
  Scene s;
  s.push_layer(r(0, 0, 100, 100));
  s.insert_primitive(sprite(r(0, 0, 5, 5), 9));
  s.insert_primitive(sprite(r(5, 0, 5, 5), 3));
  s.insert_primitive(quad(r(1, 0, 5, 5)));
  s.insert_primitive(quad(r(2, 0, 5, 5)));
  s.pop_layer();
  s.finish();
  ASSERT_EQ(s.monochrome_sprites().size(), 2u);
  // Both sprites have the layer's order, so tile 3 moves ahead of tile 9, while the quads stay as
  // inserted.
  EXPECT_EQ(s.monochrome_sprites()[0].tile.tile_id, 3u);
  EXPECT_EQ(s.monochrome_sprites()[1].tile.tile_id, 9u);
  EXPECT_EQ(s.quads()[0].bounds.origin.x, px(1));
  EXPECT_EQ(s.quads()[1].bounds.origin.x, px(2));
}

TEST(Scene, AReplayAfterSortingSpritesByTileRepeatsThePaintOrder) {
  Scene first;
  first.insert_primitive(sprite(r(0, 0, 5, 5), 4));
  first.push_layer(r(0, 0, 100, 100));
  first.insert_primitive(sprite(r(10, 0, 5, 5), 9));
  first.insert_primitive(sprite(r(20, 0, 5, 5), 3));
  first.insert_primitive(sprite(r(30, 0, 5, 5), 6));
  first.pop_layer();
  // The smallest tile id, yet this sprite stays last: order is compared before tile.
  first.insert_primitive(sprite(r(40, 0, 5, 5), 1));
  first.finish();
  ASSERT_EQ(first.monochrome_sprites().size(), 5u);
  EXPECT_EQ(first.monochrome_sprites()[1].tile.tile_id, 3u) << "sorted by tile within the layer";
  // Replayed in two pieces, as two cached ranges would be.
  Scene second;
  // The first piece ends after the layer's first sprite, so the layer must stay open between the
  // two calls for the later sprites to share its order.
  second.replay(0, 3, first);
  second.replay(3, first.paint_operations().size(), first);
  ASSERT_EQ(second.monochrome_sprites().size(), 5u);
  std::vector<float> painted;
  for (const auto& s : second.monochrome_sprites()) painted.push_back(s.bounds.origin.x.value);
  // The source was already sorted to x = 0, 20, 30, 10, 40. Replay must follow the log and not
  // positions in the sorted list, and this is read before finish sorts the copy as well.
  EXPECT_EQ(painted, (std::vector<float> {0, 10, 20, 30, 40})) << "paint order before the sort";
  second.finish();
  EXPECT_EQ(second.text(), first.text());
}

TEST(Scene, PoppingWithoutALayerOnlyRecordsTheEnd) {
  Scene s;
  s.pop_layer();
  ASSERT_EQ(s.paint_operations().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<scene::EndLayer>(s.paint_operations()[0]));
  // The unmatched pop has not disturbed the order count: the first primitive still gets 1.
  s.insert_primitive(quad(r(0, 0, 1, 1)));
  EXPECT_EQ(s.quads()[0].order, 1u);
}

TEST(Scene, ClearStartsOverAndReplayReproducesARange) {
  Scene first;
  first.insert_primitive(quad(r(0, 0, 10, 10)));
  first.push_layer(r(0, 0, 50, 50));
  first.insert_primitive(quad(r(1, 1, 10, 10)));
  first.pop_layer();
  first.insert_primitive(sprite(r(2, 2, 4, 4), 1));
  Scene second;
  second.replay(0, first.paint_operations().size(), first);
  first.finish();
  second.finish();
  EXPECT_EQ(second.text(), first.text());
  // Clearing also resets the order count, otherwise the next quad would not start at 1 again.
  first.clear();
  EXPECT_EQ(first.primitive_count(), 0u);
  first.insert_primitive(quad(r(0, 0, 1, 1)));
  EXPECT_EQ(first.quads()[0].order, 1u);
}

TEST(ContentMasks, IntersectionKeepsTheRoundedShapeOfTheRoundedMask) {
  // The first rectangle is what gets clipped to; the second is the one the corner radii belong to.
  // An intersection can shrink the first and leave the second as it was.
  ContentMask rounded {r(10, 10, 100, 100), r(10, 10, 100, 100), {px(8), px(8), px(8), px(8)}, 0};
  ContentMask got = rounded.intersect(kWindow);
  EXPECT_EQ(got.bounds, r(10, 10, 100, 100));
  EXPECT_EQ(got.sdf_bounds, rounded.sdf_bounds);
  EXPECT_EQ(got.corner_radii.top_left, px(8));
  // Neither rounded: the clip shape is the intersection itself.
  ContentMask plain = ContentMask::from_bounds(r(700, 500, 200, 200)).intersect(kWindow);
  // 700 + 200 is cut at 800 and 500 + 200 at 600, which leaves 100 × 100.
  EXPECT_EQ(plain.bounds, r(700, 500, 100, 100));
  EXPECT_EQ(plain.sdf_bounds, plain.bounds);
  // The current mask's larger rounding wins.
  ContentMask small {r(0, 0, 50, 50), r(0, 0, 50, 50), {px(2), px(2), px(2), px(2)}, 0};
  ContentMask big {r(0, 0, 80, 80), r(0, 0, 80, 80), {px(9), px(9), px(9), px(9)}, 0};
  // Radius 9 beats 2, so the shape is the full 80 × 80 rectangle although the overlap is just 50 ×
  // 50.
  EXPECT_EQ(small.intersect(big).sdf_bounds, big.sdf_bounds);
  // Disjoint: an empty rectangle, never a negative size.
  ContentMask none = ContentMask::from_bounds(r(0, 0, 10, 10)).intersect(ContentMask::from_bounds(r(20, 20, 5, 5)));
  // The plain difference would be min(10, 25) - max(0, 20) = -10, so it has to be clamped to 0.
  EXPECT_EQ(none.bounds.size.width, px(0));
  EXPECT_EQ(none.bounds.size.height, px(0));
}

TEST(Transformations, ComposeAppliesTheRightHandSideFirst) {
  // The point (1, 1) is scaled to (2, 2) and then moved to (12, 2). Moving first would give (22,
  // 2).
  Transformation t = Transformation::identity().translate(10, 0).scale(2, 2);
  auto p = t.apply({px(1), px(1)});
  EXPECT_EQ(p.x, px(12));
  EXPECT_EQ(p.y, px(2));
  EXPECT_EQ(t.compose(Transformation::identity()), t);
  // A quarter turn takes the x axis to the y axis. The float angle is not exactly π/2, so the
  // result is compared with a tolerance.
  auto q = Transformation::identity().rotate(static_cast<float>(M_PI / 2)).apply({px(1), px(0)});
  EXPECT_NEAR(q.x.value, 0, 1e-6);
  EXPECT_NEAR(q.y.value, 1, 1e-6);
}

}  // namespace loom::tests
