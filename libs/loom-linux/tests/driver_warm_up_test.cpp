// The GL driver loaded on a thread of its own: the contexts made beside it
// and after it ended are whole, and an end right after the start waits for
// the thread.

#include "loom-linux/gpu/driver_warm_up.h"

#include <gtest/gtest.h>

#include <memory>

#include "loom-linux/gpu/gpu_devices.h"

namespace loom_linux::gpu {
namespace {

TEST(DriverWarmUp, ContextsMadeBesideItAndAfterItsEndAreWhole) {
  auto warm_up = std::make_unique<DriverWarmUp>();
  {
    // Made while the thread may still be loading the driver.
    auto beside = GpuDevices::create_headless();
    if (!beside.ok()) GTEST_SKIP() << "no surfaceless GL here: " << beside.error().message();
    EXPECT_TRUE(warm_up->loaded());
    EXPECT_FALSE((*beside)->renderer_text().empty());
    warm_up.reset();
    // The context made beside it is still whole once it ended.
    ASSERT_TRUE((*beside)->make_current().ok());
    EXPECT_FALSE((*beside)->reset_reported());
  }
  auto after = GpuDevices::create_headless();
  ASSERT_TRUE(after.ok()) << after.error().message();
  EXPECT_GE((*after)->limits().max_samples, 4);
}

TEST(DriverWarmUp, AnEndRightAfterTheStartWaitsForTheThread) {
  for (int i = 0; i < 3; ++i) {
    DriverWarmUp warm_up;
  }
  DriverWarmUp last;
  EXPECT_TRUE(last.loaded() || !GpuDevices::create_headless().ok());
}

}  // namespace
}  // namespace loom_linux::gpu
