/*
 * Checks how BatchIterator cuts the primitive lists into runs that can be drawn together, and how
 * grown_capacity rounds. Most tests give a few primitives an order, drain the iterator through
 * all_batches and compare the full sequence, so a missing, extra or misplaced batch fails.
 */
#include "loom-windows/renderer/batches.h"

#include <vector>

#include <gtest/gtest.h>

namespace loom_windows::renderer {
namespace {

using loom::scene::PrimitiveKind;
using loom::scene::TextureId;

std::vector<Batch> all_batches(SceneLists lists) {
  std::vector<Batch> out;
  BatchIterator it(lists);
  while (auto b = it.next()) out.push_back(*b);
  return out;
}

loom::scene::MonochromeSprite mono(std::uint32_t order, std::uint32_t texture) {
  loom::scene::MonochromeSprite s;
  s.order = order;
  s.tile.texture_id = {texture, 0};
  return s;
}

TEST(BatchIterator, EmptySceneHasNoBatches) { EXPECT_TRUE(all_batches({}).empty()); }

TEST(BatchIterator, InterleavesKindsByOrder) {
  std::vector<loom::scene::Shadow> shadows(2);
  shadows[0].order = 1;
  shadows[1].order = 5;
  std::vector<loom::scene::Quad> quads(1);
  quads[0].order = 3;
  SceneLists lists;
  lists.shadows = shadows;
  lists.quads = quads;
  // Start counts within a kind's own list: the second shadow is batch (1, 1) although a quad was
  // drawn in between.
  EXPECT_EQ(all_batches(lists), (std::vector<Batch> {{PrimitiveKind::Shadow, 0, 1, {}},
                                                       {PrimitiveKind::Quad, 0, 1, {}},
                                                       {PrimitiveKind::Shadow, 1, 1, {}}}));
}

// With shadow and quads all at order 2, the tie goes to the shadow, and the two quads still form
// one batch.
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

TEST(BatchIterator, SpritesSplitWhereTheTextureChanges) {
  // Sprites 0 and 1 use texture 0, sprites 2 and 3 use texture 1, giving (0, 2) and (2, 2). The
  // step from order 1 to 2 inside the second pair does not split it.
  std::vector<loom::scene::MonochromeSprite> sprites {mono(1, 0), mono(1, 0), mono(1, 1), mono(2, 1)};
  SceneLists lists;
  lists.monochrome_sprites = sprites;
  EXPECT_EQ(all_batches(lists),
            (std::vector<Batch> {{PrimitiveKind::MonochromeSprite, 0, 2, TextureId {0, 0}},
                                 {PrimitiveKind::MonochromeSprite, 2, 2, TextureId {1, 0}}}));
}

TEST(BatchIterator, ARunStopsBeforeTheNextKindsOrder) {
  std::vector<loom::scene::Quad> quads(3);
  quads[0].order = 1;
  quads[1].order = 2;
  quads[2].order = 4;
  std::vector<loom::scene::Underline> underlines(1);
  // Order 3 falls between the quads at 2 and 4, so the first run stops after two quads and the
  // last resumes at start 2.
  underlines[0].order = 3;
  SceneLists lists;
  lists.quads = quads;
  lists.underlines = underlines;
  EXPECT_EQ(all_batches(lists), (std::vector<Batch> {{PrimitiveKind::Quad, 0, 2, {}},
                                                       {PrimitiveKind::Underline, 0, 1, {}},
                                                       {PrimitiveKind::Quad, 2, 1, {}}}));
}

TEST(GrownCapacity, SmallestPowerOfTwoAtLeastN) {
  // Zero still gives a capacity of 1, exact powers stay as they are, and 513 goes up to 1024.
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {512, 512}, {513, 1024}};
  for (auto [n, capacity] : cases) EXPECT_EQ(grown_capacity(n), capacity) << n;
}

}  // namespace
}  // namespace loom_windows::renderer
