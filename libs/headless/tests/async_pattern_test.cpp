#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "headless/components/async_pattern/async_pattern.h"

namespace headless::components::async_pattern {
namespace {

TEST(AsyncPattern, FrameIndexFollowsProgress) {
  struct Case {
    float progress;
    std::size_t n;
    std::size_t index;
  };
  const Case cases[] = {
      {0.0f, 10, 0}, {0.05f, 10, 0}, {0.1f, 10, 1}, {0.95f, 10, 9}, {1.0f, 10, 0},  // a whole period: the first frame
      {0.7f, 1, 0},  {-0.5f, 10, 0}, {std::numeric_limits<float>::quiet_NaN(), 10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_index(c.progress, c.n), c.index) << c.progress;
}

}  // namespace
}  // namespace headless::components::async_pattern
