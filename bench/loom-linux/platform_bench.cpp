// 100,000 runnables sent from a background thread to the main thread:
// through the SDL loop (a user event wakes it, the 10 ms drain runs them)
// and, beside it, through the headless test platform. Reports the
// throughput and the dispatch-to-run latency (mean and 99th percentile).
// Run under a display (xvfb-run) or with SDL_VIDEODRIVER=dummy.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

#include "common/brief_run.h"
#include "loom-testing/test_platform.h"
#include "loom-linux/platform/sdl_platform.h"
#include "scheduler/task.h"

namespace {

constexpr std::size_t kRunnables = 100'000;
using Clock = std::chrono::steady_clock;

// Schedules every run on the main thread through the platform dispatcher.
class MainThreadSender final : public scheduler::Executor {
 public:
  explicit MainThreadSender(std::shared_ptr<loom::platform::PlatformDispatcher> dispatcher)
      : m_dispatcher(std::move(dispatcher)) {}
  void schedule(scheduler::Runnable runnable) override {
    m_dispatcher->dispatch_on_main_thread(std::move(runnable), loom::platform::Priority::Medium);
  }

 private:
  std::shared_ptr<loom::platform::PlatformDispatcher> m_dispatcher;
};

struct Latencies {
  std::vector<Clock::time_point> sent = std::vector<Clock::time_point>(kRunnables);
  std::vector<double> us = std::vector<double>(kRunnables);
  std::size_t ran = 0;  // main thread only
};

scheduler::Task<void> record(Latencies* latencies, std::size_t index) {
  latencies->us[index] = std::chrono::duration<double, std::micro>(Clock::now() - latencies->sent[index]).count();
  ++latencies->ran;
  co_return;
}

// Sends the runnables from a thread of its own.
std::thread send_all(std::shared_ptr<MainThreadSender> sender, Latencies& latencies) {
  return std::thread([sender, &latencies] {
    for (std::size_t i = 0; i < kRunnables; ++i) {
      latencies.sent[i] = Clock::now();
      scheduler::spawn(*sender, record(&latencies, i)).detach();
    }
  });
}

void report(benchmark::State& state, std::vector<double>& all) {
  std::sort(all.begin(), all.end());
  state.counters["mean_us"] = std::accumulate(all.begin(), all.end(), 0.0) / double(all.size());
  state.counters["p99_us"] = all[all.size() * 99 / 100];
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRunnables));
}

void BM_SdlLoop100kRunnablesFromABackgroundThread(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::vector<double> all;
  for (auto _ : state) {
    loom_linux::platform::SdlPlatformOptions options;
    options.frame_interval = std::chrono::milliseconds(0);
    options.use_portal = false;
    options.keyboard_layout = "us";
    auto created = loom_linux::platform::SdlPlatform::create(options);
    if (!created.ok()) {
      state.SkipWithError(created.error().display_chain().c_str());
      return;
    }
    auto platform = *created;
    auto sender = std::make_shared<MainThreadSender>(platform->dispatcher());
    Latencies latencies;
    std::thread thread;
    platform->run([&] {
      thread = send_all(sender, latencies);
      // Quits once every runnable ran; checked from the main thread itself.
      struct Watch {
        static scheduler::Task<void> run(loom_linux::platform::SdlPlatform* platform, Latencies* latencies,
                                         loom::executor::BackgroundExecutor background,
                                         loom::executor::ForegroundExecutor) {
          while (latencies->ran < kRunnables) co_await background.timer(std::chrono::milliseconds(1));
          platform->quit();
        }
      };
      platform->foreground_executor()
          .spawn(Watch::run(platform.get(), &latencies, platform->background_executor(), platform->foreground_executor()))
          .detach();
    });
    thread.join();
    all.insert(all.end(), latencies.us.begin(), latencies.us.end());
  }
  report(state, all);
}
BENCHMARK(BM_SdlLoop100kRunnablesFromABackgroundThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

void BM_TestPlatform100kRunnablesFromABackgroundThread(benchmark::State& state) {
  std::vector<double> all;
  for (auto _ : state) {
    auto platform = std::make_shared<loom_testing::TestPlatform>();
    auto sender = std::make_shared<MainThreadSender>(platform->dispatcher());
    Latencies latencies;
    std::thread thread = send_all(sender, latencies);
    while (latencies.ran < kRunnables) platform->run_until_parked();
    thread.join();
    all.insert(all.end(), latencies.us.begin(), latencies.us.end());
  }
  report(state, all);
}
BENCHMARK(BM_TestPlatform100kRunnablesFromABackgroundThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

}  // namespace
