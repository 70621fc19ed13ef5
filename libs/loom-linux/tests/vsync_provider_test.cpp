#include "loom-linux/platform/vsync_provider.h"

#include <gtest/gtest.h>

#include "loom-linux/platform/device_recovery.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {
namespace {

using namespace std::chrono_literals;

// Records every step in order on a manual clock: sleeps move it on, never
// sleep; each request comes `gap` after the previous step.
struct FakePorts final : VSyncPorts {
  std::vector<std::string> steps;
  std::vector<std::uint32_t> windows {1, 2};
  bool platform_gone = false;
  bool lose_device = false;
  int failing_recreations = 0;
  int sleeps_until_stop = -1;
  int requests_until_stop = -1;
  std::chrono::nanoseconds gap {0};
  std::chrono::steady_clock::time_point clock {};
  std::optional<std::chrono::steady_clock::time_point> painted;

  bool wait_for_request() override {
    if (requests_until_stop == 0) return false;
    if (requests_until_stop > 0) --requests_until_stop;
    clock += gap;
    steps.push_back("asked");
    return true;
  }
  bool sleep(std::chrono::nanoseconds d) override {
    steps.push_back("sleep " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
    if (sleeps_until_stop == 0) return false;
    if (sleeps_until_stop > 0) --sleeps_until_stop;
    clock += d;
    return true;
  }
  std::chrono::steady_clock::time_point now() override { return clock; }
  std::optional<std::chrono::steady_clock::time_point> last_paint() override { return painted; }
  std::optional<std::string> device_lost() override {
    if (!std::exchange(lose_device, false)) return std::nullopt;
    return "reset";
  }
  xstd::Result<void> recreate_devices() override {
    steps.push_back("recreate");
    if (failing_recreations-- > 0) return xstd::error("no device");
    return xstd::ok();
  }
  std::optional<std::vector<std::uint32_t>> window_ids() override {
    if (platform_gone) return std::nullopt;
    return windows;
  }
  bool running() override { return !platform_gone; }
  void rebuild_renderer(std::uint32_t w) override { steps.push_back("rebuild " + std::to_string(w)); }
  void force_draw(std::uint32_t w) override { steps.push_back("force " + std::to_string(w)); }
  void request_paint() override {
    steps.push_back("paint");
    painted = clock;
  }
};

TEST(VSyncProvider, IntervalFromTheRefreshRate) {
  EXPECT_EQ(vsync_interval(60), std::chrono::nanoseconds(16'666'666));
  EXPECT_EQ(vsync_interval(144), std::chrono::nanoseconds(6'944'444));
  EXPECT_EQ(vsync_interval(0), std::chrono::nanoseconds(16'666'000));
  EXPECT_EQ(vsync_interval(-5), kDefaultVSyncInterval);
}

TEST(VSyncProvider, WithoutARequestTheThreadEndsWithoutPainting) {
  FakePorts ports;
  ports.requests_until_stop = 0;  // nothing asked until the loop stopped
  VSyncProvider provider(ports, std::make_shared<std::atomic<bool>>(false), 16ms);
  EXPECT_FALSE(provider.pass());
  EXPECT_TRUE(ports.steps.empty());
}

// The first request paints at once; later ones keep one paint per refresh,
// waiting out what is left of the interval since the last paint.
TEST(VSyncProvider, RequestsArePaintedAtMostOncePerRefresh) {
  struct Case {
    std::chrono::milliseconds gap;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {0ms, {"asked", "paint", "asked", "sleep 16", "paint", "asked", "sleep 16", "paint"}},
      {5ms, {"asked", "paint", "asked", "sleep 11", "paint", "asked", "sleep 11", "paint"}},
      {16ms, {"asked", "paint", "asked", "paint", "asked", "paint"}},
      {250ms, {"asked", "paint", "asked", "paint", "asked", "paint"}},
  };
  for (const Case& c : cases) {
    FakePorts ports;
    ports.gap = c.gap;
    VSyncProvider provider(ports, std::make_shared<std::atomic<bool>>(false), 16ms);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(provider.pass());
    EXPECT_EQ(ports.steps, c.steps) << c.gap.count() << " ms";
  }
}

// A paint the main thread queued itself (an ask with nothing to pace)
// counts as the last one: a request 4 ms after it waits out the rest.
TEST(VSyncProvider, APaintQueuedElsewherePacesTheNextOne) {
  FakePorts ports;
  ports.gap = 4ms;
  ports.painted = ports.clock;
  VSyncProvider provider(ports, std::make_shared<std::atomic<bool>>(false), 16ms);
  EXPECT_TRUE(provider.pass());
  EXPECT_EQ(ports.steps, (std::vector<std::string> {"asked", "sleep 12", "paint"}));
}

TEST(VSyncProvider, ThePlatformGoneEndsTheThreadBeforeItsPaint) {
  FakePorts ports;
  ports.platform_gone = true;
  VSyncProvider provider(ports, std::make_shared<std::atomic<bool>>(false), 16ms);
  EXPECT_FALSE(provider.pass());
  EXPECT_EQ(ports.steps, (std::vector<std::string> {"asked"}));
}

TEST(VSyncProvider, InvalidFlagRebuildsEveryWindowBeforeForcingDraws) {
  FakePorts ports;
  auto invalid = std::make_shared<std::atomic<bool>>(true);
  VSyncProvider provider(ports, invalid, 16ms);
  EXPECT_TRUE(provider.pass());
  EXPECT_FALSE(*invalid);
  EXPECT_EQ(ports.steps, (std::vector<std::string> {"asked", "sleep 350", "recreate", "rebuild 1", "rebuild 2", "sleep 200",
                                                     "force 1", "force 2", "paint"}));
}

TEST(VSyncProvider, ALostDeviceIsLoggedAndRecreationRetriesWithGrowingPauses) {
  FakePorts ports;
  ports.lose_device = true;
  ports.failing_recreations = 2;
  auto invalid = std::make_shared<std::atomic<bool>>(false);
  VSyncProvider provider(ports, invalid, 16ms);
  xlog::ScopedCapture capture;
  EXPECT_TRUE(provider.pass());
  EXPECT_TRUE(capture.contains("loom_linux::platform", "GL device lost detected: reset"));
  EXPECT_TRUE(capture.contains("loom_linux::platform", "GL devices successfully recreated."));
  EXPECT_EQ(ports.steps,
            (std::vector<std::string> {"asked", "sleep 350", "recreate", "sleep 110", "recreate", "sleep 120",
                                       "recreate", "rebuild 1", "rebuild 2", "sleep 200", "force 1", "force 2",
                                       "paint"}));
}

TEST(VSyncProvider, AStopDuringRecoveryEndsTheThread) {
  FakePorts ports;
  ports.sleeps_until_stop = 0;  // the 350 ms pause is cut
  auto invalid = std::make_shared<std::atomic<bool>>(true);
  VSyncProvider provider(ports, invalid, 16ms);
  EXPECT_FALSE(provider.pass());
  EXPECT_EQ(ports.steps, (std::vector<std::string> {"asked", "sleep 350"}));
}

TEST(VSyncProviderDeathTest, FiveFailedRecreationsStopTheProgram) {
  FakePorts ports;
  ports.failing_recreations = 5;
  auto invalid = std::make_shared<std::atomic<bool>>(true);
  VSyncProvider provider(ports, invalid, 16ms);
  EXPECT_DEATH((void)provider.pass(),
               "Device lost: GlRenderer failed to recover from lost device after multiple attempts: Failed to "
               "recreate new GL devices after device lost: no device");
}

TEST(DeviceRecovery, PausesBeforeEachRetry) {
  std::vector<long> pauses;
  int calls = 0;
  auto result = retry_recovery<void>(
      [&]() -> xstd::Result<void> { return ++calls < 3 ? xstd::error("busy") : xstd::ok(); },
      [&](std::chrono::milliseconds pause) { pauses.push_back(long(pause.count())); }, "rebuilding");
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(pauses, (std::vector<long> {110, 120}));
  pauses.clear();
  auto failed = retry_recovery<void>([&]() -> xstd::Result<void> { return xstd::error(std::to_string(++calls)); },
                                     [&](std::chrono::milliseconds pause) { pauses.push_back(long(pause.count())); },
                                     "rebuilding");
  ASSERT_TRUE(failed.is_error());
  // The last attempt's error is the one reported.
  EXPECT_EQ(failed.error().display_chain(), "rebuilding: 8");
  EXPECT_EQ(pauses, (std::vector<long> {110, 120, 130, 140}));
}

}  // namespace
}  // namespace loom_linux::platform
