/*
 * Checks how scene lists, one per primitive kind, are cut into draw batches, and how paths become
 * sprites and vertices. The batch tests fill a SceneLists, drain a BatchIterator through
 * all_batches and compare the whole sequence, so a batch too many or out of place fails as well.
 * An expected batch reads as kind, first index in that kind's list, count, and texture for
 * sprites. Entries are listed in ascending order.
 */
#include "loom-linux/renderer/batches.h"

#include <vector>

#include <gtest/gtest.h>

namespace loom_linux::renderer {
namespace {

using loom::scene::PrimitiveKind;
using loom::scene::TextureId;

// Collects batches until next() yields nothing, which ends the loop.
std::vector<Batch> all_batches(SceneLists lists) {
  std::vector<Batch> out;
  BatchIterator it(lists);
  while (auto b = it.next()) out.push_back(*b);
  return out;
}

// Sets only the order and the texture, the two things the batch tests vary.
loom::scene::MonochromeSprite mono(std::uint32_t order, std::uint32_t texture) {
  loom::scene::MonochromeSprite s;
  s.order = order;
  s.tile.texture_id = {texture, 0};
  return s;
}

TEST(BatchIterator, EmptySceneHasNoBatches) { EXPECT_TRUE(all_batches({}).empty()); }

// The quad at order 3 lies between the shadows at 1 and 5, so the shadow list is drawn in two
// batches, the second starting at index 1.
TEST(BatchIterator, InterleavesKindsByOrder) {
  std::vector<loom::scene::Shadow> shadows(2);
  shadows[0].order = 1;
  shadows[1].order = 5;
  std::vector<loom::scene::Quad> quads(1);
  quads[0].order = 3;
  SceneLists lists;
  lists.shadows = shadows;
  lists.quads = quads;
  EXPECT_EQ(all_batches(lists), (std::vector<Batch> {{PrimitiveKind::Shadow, 0, 1, {}},
                                                       {PrimitiveKind::Quad, 0, 1, {}},
                                                       {PrimitiveKind::Shadow, 1, 1, {}}}));
}

TEST(BatchIterator, EqualOrdersDrawTheSmallerKindFirst) {
  std::vector<loom::scene::Shadow> shadows(1);
  std::vector<loom::scene::Quad> quads(2);
  shadows[0].order = 2;
  quads[0].order = 2;
  quads[1].order = 2;
  SceneLists lists;
  lists.shadows = shadows;
  lists.quads = quads;
  EXPECT_EQ(all_batches(lists),
            (std::vector<Batch> {{PrimitiveKind::Shadow, 0, 1, {}}, {PrimitiveKind::Quad, 0, 2, {}}}));
}

// The cut falls at index 2 although the order is still 1 there; the last two share a texture and
// stay together across orders 1 and 2.
TEST(BatchIterator, SpritesSplitWhereTheTextureChanges) {
  std::vector<loom::scene::MonochromeSprite> sprites {mono(1, 0), mono(1, 0), mono(1, 1), mono(2, 1)};
  SceneLists lists;
  lists.monochrome_sprites = sprites;
  EXPECT_EQ(all_batches(lists),
            (std::vector<Batch> {{PrimitiveKind::MonochromeSprite, 0, 2, TextureId {0, 0}},
                                 {PrimitiveKind::MonochromeSprite, 2, 2, TextureId {1, 0}}}));
}

// Quads at 1 and 2 go together; the underline at 3 must be drawn before the quad at 4.
TEST(BatchIterator, ARunStopsBeforeTheNextKindsOrder) {
  std::vector<loom::scene::Quad> quads(3);
  quads[0].order = 1;
  quads[1].order = 2;
  quads[2].order = 4;
  std::vector<loom::scene::Underline> underlines(1);
  underlines[0].order = 3;
  SceneLists lists;
  lists.quads = quads;
  lists.underlines = underlines;
  EXPECT_EQ(all_batches(lists), (std::vector<Batch> {{PrimitiveKind::Quad, 0, 2, {}},
                                                       {PrimitiveKind::Underline, 0, 1, {}},
                                                       {PrimitiveKind::Quad, 2, 1, {}}}));
}

// A 10 x 10 box at (x, 0) under a mask from 0 to clip_width, with three vertices to count.
loom::scene::Path path_at(std::uint32_t order, float x, float clip_width) {
  loom::scene::Path p;
  p.order = order;
  p.bounds = {{loom::geometry::Pixels {x}, loom::geometry::Pixels {0}},
              {loom::geometry::Pixels {10}, loom::geometry::Pixels {10}}};
  p.content_mask = loom::scene::ContentMask::from_bounds(
      {{loom::geometry::Pixels {0}, loom::geometry::Pixels {0}},
       {loom::geometry::Pixels {clip_width}, loom::geometry::Pixels {100}}});
  p.vertices.resize(3);
  return p;
}

TEST(PathSprites, OneOrderGivesASpriteEachElseOneOverAll) {
  // The third box spans 40 to 50 and its mask ends at 45, which leaves a width of 5.
  const std::vector<loom::scene::Path> same {path_at(4, 0, 100), path_at(4, 20, 100), path_at(4, 40, 45)};
  const auto each = path_sprites(same);
  ASSERT_EQ(each.size(), 3u);
  // Clipped by the content mask.
  EXPECT_EQ(each[2].size.width.value, 5);
  // Boxes 0 to 10 and 20 to 30 of different orders give one sprite 30 wide, the gap included.
  const std::vector<loom::scene::Path> mixed {path_at(4, 0, 100), path_at(5, 20, 100)};
  const auto one = path_sprites(mixed);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].origin.x.value, 0);
  EXPECT_EQ(one[0].size.width.value, 30);
  EXPECT_EQ(path_vertices(same).size(), 9u);
  // Index 8 is the last vertex of the third path, and it carries the clipped bounds.
  EXPECT_EQ(path_vertices(same)[8].bounds.size.width.value, 5);
}

// Zero still gives a capacity of 1, and an exact power such as 512 is not doubled.
TEST(GrownCapacity, SmallestPowerOfTwoAtLeastN) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {512, 512}, {513, 1024}};
  for (auto [n, capacity] : cases) EXPECT_EQ(grown_capacity(n), capacity) << n;
}

}  // namespace
}  // namespace loom_linux::renderer
