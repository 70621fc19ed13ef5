/*
 * Checks that deep recursion goes on when a thread's stack runs low, by moving to new segments, on
 * the main thread and on a worker thread.
 */
#include "xstd/stack_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

// Each level keeps a frame of about 1 KiB alive, so 20,000 levels need far
// more than a thread's default stack.
[[gnu::noinline]] std::uint64_t descend(std::uint64_t depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  // The deepest level stored 0 in its frame, so it returns 0 and each level above adds one.
  if (depth == 0) return static_cast<std::uint64_t>(frame[0]);
  std::uint64_t below = 0;
  xstd::with_enough_stack([&] { below = descend(depth - 1); });
  // Reading the volatile frame after the call keeps it in use during the recursion; the mask makes
  // it add nothing.
  return below + 1 + static_cast<std::uint64_t>(frame[0] & 0);
}

TEST(StackGuard, DeepRecursionContinuesOnNewSegments) { EXPECT_EQ(descend(20000), 20000u); }

TEST(StackGuard, WorksOnASmallThreadStackToo) {
  std::uint64_t result = 0;
  std::thread worker([&] { result = descend(5000); });
  worker.join();
  EXPECT_EQ(result, 5000u);
}

TEST(StackGuard, TheCurrentStackIsNotLowAtTheStartOfATest) { EXPECT_FALSE(xstd::stack_is_low()); }

TEST(StackGuard, OnANewSegmentTheWholeSegmentIsAvailable) {
  // Starts as true, so the test also fails if the probe never runs.
  bool low_inside = true;
  auto probe = [&] { low_inside = xstd::stack_is_low(xstd::kStackSegment - 64 * 1024); };
  xstd::run_on_new_stack(probe);
  EXPECT_FALSE(low_inside);
}

}  // namespace
