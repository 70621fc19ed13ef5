/*
 * Checks how an animation's progress becomes the index of the frame to show, first on its own and
 * then behind the clock of a repeating animation.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "headless/components/async_pattern/async_pattern.h"
#include "loom/components/animable_element.h"

namespace headless::components::async_pattern {
namespace {

TEST(AsyncPattern, FrameIndexFollowsProgress) {
  struct Case {
    float progress;
    std::size_t n;
    std::size_t index;
  };
  // Progress 1, a negative value and NaN all give frame 0, so the index stays below n.
  const Case cases[] = {
      {0.0f, 10, 0}, {0.05f, 10, 0}, {0.1f, 10, 1}, {0.95f, 10, 9}, {1.0f, 10, 0},  // a whole period: the first frame
      {0.7f, 1, 0},  {-0.5f, 10, 0}, {std::numeric_limits<float>::quiet_NaN(), 10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_index(c.progress, c.n), c.index) << c.progress;
}

TEST(AsyncPattern, TenFramesShowEach150MsAndTheCycleTakesOneAndAHalfSeconds) {
  // The repeating animation of ten frames, as the pattern builds it.
  const auto animation = loom::components::Animation::lasting(10 * 0.15f).repeating();
  struct Case {
    float elapsed;
    std::size_t index;
  };
  // Times around a frame change lie just beside the 0.15 s border, clear of rounding. 1.66 s is
  // 0.16 s into the second cycle, hence frame 1.
  const Case cases[] = {{0.0f, 0}, {0.149f, 0}, {0.151f, 1}, {1.49f, 9}, {1.5f, 0}, {1.66f, 1}, {3.05f, 0}};
  for (const auto& c : cases) {
    const auto p = loom::components::animation_progress(animation, c.elapsed);
    EXPECT_FALSE(p.done);
    EXPECT_EQ(frame_index(p.t, 10), c.index) << c.elapsed;
  }
}

}  // namespace
}  // namespace headless::components::async_pattern
