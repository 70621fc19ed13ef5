/*
 * Exercises the arena's chunk limits, its reuse of chunks after a clear, the moment destructors
 * run, and its check on stale handles. The last test covers the scope object that switches the
 * current element arena. Sizes are chosen so that each allocation's chunk can be worked out by
 * hand.
 */
#include "loom/arena/arena.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "xlog/xlog.h"

namespace {

using loom::arena::Arena;

// A value of exactly N bytes with alignment 1, so that no padding disturbs the sums.
template <std::size_t N>
struct Blob {
  std::array<unsigned char, N> bytes {};
};

// 64 bytes fill chunk 0 to its last byte without opening another; the next single byte needs chunk
// 1.
TEST(Arena, AValueEndingExactlyAtTheChunkEndFitsAndOneByteMoreMovesOn) {
  Arena arena(64);
  (void)arena.alloc(Blob<64> {});
  EXPECT_EQ(arena.chunk_count(), 1u);
  EXPECT_EQ(arena.current_chunk_index(), 0u);
  (void)arena.alloc(Blob<1> {});
  EXPECT_EQ(arena.current_chunk_index(), 1u);
}

TEST(ArenaDeathTest, AValueLargerThanAChunkStopsWithBothNumbers) {
  EXPECT_DEATH(
      {
        Arena arena(64);
        (void)arena.alloc(Blob<65> {});
      },
      "Arena chunk_size of 64 is too small to allocate 65 bytes");
}

TEST(Arena, ChunksAreReusedAfterAClearAndOnlyNewOnesAreLogged) {
  xlog::ScopedCapture capture;
  Arena arena(1 << 20);
  // Each value leaves 16 bytes free in its 1 MiB chunk, too few for the next, so three values take
  // three chunks.
  for (int i = 0; i < 3; ++i) (void)arena.alloc(Blob<(1 << 20) - 16> {});
  EXPECT_EQ(arena.chunk_count(), 3u);
  arena.clear();
  EXPECT_EQ(arena.current_chunk_index(), 0u);
  const auto logged_before = capture.records().size();
  for (int i = 0; i < 3; ++i) (void)arena.alloc(Blob<(1 << 20) - 16> {});
  EXPECT_EQ(capture.records().size(), logged_before);  // chunks 1 and 2 reused silently
  (void)arena.alloc(Blob<(1 << 20) - 16> {});
  // The fourth value needs a fourth chunk: 4 times 1024 kb is the 4096kb in the message.
  EXPECT_TRUE(capture.contains("loom::arena::arena", "increased element arena capacity to 4096kb"));
}

TEST(Arena, DestructorsRunInAllocationOrderOnClearAndNotOnHandleDrop) {
  std::vector<int> order;
  struct Tracked {
    std::vector<int>* order;
    int n;
    // The temporaries passed to alloc are destroyed too. Their pointer is still null, so they
    // record nothing; the real pointer is set afterwards through the handle.
    ~Tracked() {
      if (order) order->push_back(n);
    }
  };
  Arena arena;
  {
    auto a = arena.alloc(Tracked {nullptr, 0});
    a->order = &order;
    auto b = arena.alloc(Tracked {nullptr, 1});
    b->order = &order;
  }
  // Both handles have left their scope, yet nothing is destroyed until the clear.
  EXPECT_TRUE(order.empty());
  arena.clear();
  EXPECT_EQ(order, (std::vector<int> {0, 1}));
}

TEST(ArenaDeathTest, AHandleFromBeforeAClearFailsEvenWhenItsAddressIsReused) {
  EXPECT_DEATH(
      {
        Arena arena;
        auto old = arena.alloc(int {1});
        arena.clear();
        auto fresh = arena.alloc(int {2});
        (void)fresh;
        (void)*old;  // the same address now holds the newer value
      },
      "attempted to dereference an ArenaRef after its Arena was cleared");
}

// The current arena is the fallback outside the scope and the given arena inside it; both ends are
// compared by address.
TEST(Arena, ADrawMakesTheApplicationArenaCurrentAndRestoresTheFallback) {
  Arena app_arena;
  EXPECT_EQ(&loom::arena::current_element_arena(), &loom::arena::element_arena_local());
  {
    loom::arena::ElementArenaScope scope(app_arena);
    EXPECT_EQ(&loom::arena::current_element_arena(), &app_arena);
  }
  EXPECT_EQ(&loom::arena::current_element_arena(), &loom::arena::element_arena_local());
}

}  // namespace
