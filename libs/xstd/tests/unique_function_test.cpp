#include "xstd/unique_function.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Counts live copies, so a test can see that a held closure is destroyed
// exactly once, wherever it was moved.
struct Tracked {
  int* alive;
  explicit Tracked(int* a) : alive(a) { ++*alive; }
  Tracked(Tracked&& o) noexcept : alive(o.alive) { ++*alive; }
  Tracked(const Tracked&) = delete;
  ~Tracked() { --*alive; }
};

TEST(UniqueFunctionTest, HoldsMoveOnlyStateAndCalls) {
  xstd::UniqueFunction<int(int)> f = [p = std::make_unique<int>(40)](int n) { return *p + n; };
  ASSERT_TRUE(f);
  EXPECT_EQ(f(2), 42);
  xstd::UniqueFunction<int(int)> g = std::move(f);
  EXPECT_FALSE(f);  // NOLINT: a moved-from function is empty
  EXPECT_EQ(g(1), 41);
}

TEST(UniqueFunctionTest, DestroysInlineAndHeapClosuresOnce) {
  int alive = 0;
  {
    xstd::UniqueFunction<void()> small = [t = Tracked(&alive)] {};
    std::array<char, 256> padding {};
    xstd::UniqueFunction<void()> large = [t = Tracked(&alive), padding] { (void)padding; };
    EXPECT_EQ(alive, 2);
    xstd::UniqueFunction<void()> moved_small = std::move(small);
    xstd::UniqueFunction<void()> moved_large = std::move(large);
    EXPECT_EQ(alive, 2);
    moved_large = nullptr;
    EXPECT_EQ(alive, 1);
    moved_small.reset();
    EXPECT_EQ(alive, 0);
  }
  EXPECT_EQ(alive, 0);
}

TEST(UniqueFunctionTest, AssigningOverAHeldClosureDestroysIt) {
  int alive = 0;
  xstd::UniqueFunction<void()> f = [t = Tracked(&alive)] {};
  f = [] {};
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(f);
}

TEST(UniqueFunctionTest, MovesPlainClosuresAndHeapClosuresAlike) {
  int hits = 0;
  std::array<char, 256> padding {};
  padding[255] = 7;
  // A closure of plain values moves as bytes; a heap-held one as its pointer.
  xstd::UniqueFunction<int(int)> plain = [&hits, base = 40](int n) { return ++hits, base + n; };
  xstd::UniqueFunction<int(int)> large = [&hits, padding](int n) { return ++hits, padding[255] + n; };
  xstd::UniqueFunction<int(int)> moved_plain = std::move(plain);
  xstd::UniqueFunction<int(int)> moved_large;
  moved_large = std::move(large);
  EXPECT_FALSE(plain);  // NOLINT: a moved-from function is empty
  EXPECT_FALSE(large);  // NOLINT: a moved-from function is empty
  EXPECT_EQ(moved_plain(2), 42);
  EXPECT_EQ(moved_large(3), 10);
  EXPECT_EQ(hits, 2);
}

}  // namespace
