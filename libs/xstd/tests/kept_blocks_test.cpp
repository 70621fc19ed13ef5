/*
 * Exercises a store of freed blocks through a type whose own new and delete go to it. The tests
 * cover the order of reuse, bursts larger than the store, and blocks freed on another thread than
 * the one that made them. Under the address sanitizer the reuse test is skipped and a death test
 * takes its place.
 */
#include "xstd/kept_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>
#include <vector>

#include "xstd/sanitizers.h"

namespace {

constexpr std::size_t kKept = 8;

struct Kept {
  std::array<int, 64> values {};
  static void* operator new(std::size_t n) { return xstd::KeptBlocks<sizeof(Kept), kKept>::allocate(n); }
  static void operator delete(void* p, std::size_t n) noexcept { xstd::KeptBlocks<sizeof(Kept), kKept>::free(p, n); }
};

TEST(KeptBlocks, AFreedBlockIsHandedOutAgainLastFreedFirst) {
#if XSTD_ASAN
  GTEST_SKIP() << "nothing is kept under the address sanitizer";
#endif
  auto a = std::make_unique<Kept>();
  auto b = std::make_unique<Kept>();
  a->values.fill(7);
  const void* a_block = a.get();
  const void* b_block = b.get();
  // The block of b is freed last and so comes back first, to c.
  a.reset();
  b.reset();
  auto c = std::make_unique<Kept>();
  auto d = std::make_unique<Kept>();
  EXPECT_EQ(static_cast<const void*>(c.get()), b_block);
  EXPECT_EQ(static_cast<const void*>(d.get()), a_block);
  // This block held sevens before it was freed, so a zero shows that the values were initialised
  // anew.
  EXPECT_EQ(d->values[5], 0) << "the type's constructor still runs";
}

TEST(KeptBlocks, BurstsBeyondWhatIsKeptAndBlocksFreedOnAnotherThreadAreSound) {
  std::vector<std::unique_ptr<Kept>> made;
  for (int i = 0; i < 100; ++i) {
    made.push_back(std::make_unique<Kept>());
    made.back()->values[0] = i + 1;
  }
  // Freed on a thread that then ends: it keeps a few and hands the rest back,
  // and gives its kept ones back as it ends.
  std::thread([&] { made.clear(); }).join();
  for (int i = 0; i < 100; ++i) made.push_back(std::make_unique<Kept>());
  for (const auto& k : made) EXPECT_EQ(k->values[0], 0);
  made.clear();
}

#if XSTD_ASAN
TEST(KeptBlocksDeathTest, TouchingAFreedBlockIsCaught) {
  // If the freed block were kept, the second object could take it over and the write through k
  // would land in live memory unnoticed.
  EXPECT_DEATH(
      {
        auto* k = new Kept();
        delete k;
        auto* again = new Kept();
        k->values[3] = 1;
        delete again;
      },
      "heap-use-after-free");
}
#endif

}  // namespace
