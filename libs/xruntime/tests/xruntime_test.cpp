#include "xruntime/xruntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "loom-testing/test_app_context.h"
#include "scheduler/block_on.h"
#include "scheduler/manual_executor.h"
#include "xlog/xlog.h"

namespace xruntime {
namespace {

using namespace std::chrono_literals;

// Records which runtime destroyed it.
struct DropProbe {
  explicit DropProbe(std::promise<io_runtime::Runtime*>* out) : dropped(out) {}
  DropProbe(DropProbe&& other) noexcept : dropped(std::exchange(other.dropped, nullptr)) {}
  ~DropProbe() {
    if (dropped) dropped->set_value(io_runtime::Runtime::current());
  }
  std::promise<io_runtime::Runtime*>* dropped;
};

TEST(RuntimeTasks, SpawnRunsOnAWorkerAndBlockingCallsOnThePool) {
  auto rt = io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value();
  auto on_worker = rt->spawn([&]() -> scheduler::Task<io_runtime::Runtime*> { co_return io_runtime::Runtime::current(); });
  EXPECT_EQ(scheduler::block_on(std::move(on_worker)), rt.get());

  auto combined = rt->spawn([&]() -> scheduler::Task<std::pair<std::thread::id, std::thread::id>> {
    auto worker = std::this_thread::get_id();
    auto blocking = co_await rt->spawn_blocking([] { return std::this_thread::get_id(); });
    co_return std::make_pair(worker, blocking);
  });
  auto [worker, blocking] = scheduler::block_on(std::move(combined));
  EXPECT_NE(worker, blocking);
}

TEST(RuntimeTasks, TimersUseTheRuntime) {
  auto rt = io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value();
  auto started = std::chrono::steady_clock::now();
  auto task = rt->spawn([&]() -> scheduler::Task<io_runtime::Runtime*> {
    co_await scheduler::timer(rt->executor(), 30ms);
    co_return io_runtime::Runtime::current();
  });
  EXPECT_EQ(scheduler::block_on(std::move(task)), rt.get());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 30ms);
}

TEST(RuntimeTasks, TasksWokenAfterShutdownAreDropped) {
  std::promise<io_runtime::Runtime*> dropped;
  auto channel = scheduler::oneshot<int>();
  scheduler::Task<void> task;
  {
    auto rt = io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value();
    task = rt->spawn([probe = DropProbe(&dropped), rx = std::move(channel.second)]() mutable -> scheduler::Task<void> {
      auto receiver = std::move(rx);
      co_await receiver;
    });
    std::this_thread::sleep_for(20ms);  // let it suspend
  }
  channel.first.send(1);  // wakes a task whose runtime is gone: dropped, not run
  auto future = dropped.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(future.get(), nullptr);
  task = {};
}

TEST(SpawnRuntime, YieldsTheOutputOnTheCallersSide) {
  AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value());
  auto bridged = spawn_runtime(runtime, [&]() -> scheduler::Task<io_runtime::Runtime*> { co_return io_runtime::Runtime::current(); });
  EXPECT_EQ(scheduler::block_on(std::move(bridged)), &runtime.runtime());
}

TEST(SpawnRuntime, WorkFinishedBeforeTheFirstPollIsReadyAtOnce) {
  AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value());
  std::promise<void> ran;
  auto bridged = spawn_runtime(runtime, [&]() -> scheduler::Task<int> {
    ran.set_value();
    co_return 7;
  });
  ran.get_future().wait();
  // The work counts as in flight until it has sent its output.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (runtime.runtime().work_in_flight() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(runtime.runtime().work_in_flight(), 0u);
  auto executor = std::make_shared<scheduler::ManualExecutor>();
  auto task = scheduler::spawn_task(*executor, std::move(bridged));
  EXPECT_EQ(executor->run_one(), true);  // one poll is enough
  ASSERT_TRUE(task.is_finished());
  EXPECT_EQ(task.take_output(), 7);
}

TEST(SpawnRuntime, DroppingTheTaskCancelsTheRuntimeWorkOnTheRuntime) {
  AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value());
  std::promise<io_runtime::Runtime*> dropped;
  std::promise<void> started;
  auto never = scheduler::oneshot<int>();
  auto background = std::make_shared<scheduler::ManualExecutor>();
  {
    auto bridged = spawn_runtime(runtime, *background,
                                 [&, probe = DropProbe(&dropped), rx = std::move(never.second)]() mutable -> scheduler::Task<int> {
                                   started.set_value();
                                   auto receiver = std::move(rx);
                                   auto value = co_await receiver;
                                   co_return value.value_or(0);
                                 });
    started.get_future().wait();
    background->run_until_idle();
  }  // the UI side drops its task
  background->run_until_idle();
  auto future = dropped.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(future.get(), &runtime.runtime());
  EXPECT_TRUE(never.first.is_closed());
}

// ---- drain at quit ----

// A runtime task that waits until `rx` gives a value, counting its frame.
auto waiting_work(std::promise<io_runtime::Runtime*>* dropped, std::promise<void>* started, scheduler::Receiver<int> rx) {
  return [probe = DropProbe(dropped), started, rx = std::move(rx)]() mutable -> scheduler::Task<int> {
    started->set_value();
    auto receiver = std::move(rx);
    auto value = co_await receiver;
    co_return value.value_or(-1);
  };
}

TEST(Drain, WorkThatEndsMeanwhileFinishesAndHandsItsResultOver) {
  AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value());
  auto background = std::make_shared<scheduler::ManualExecutor>();
  std::promise<io_runtime::Runtime*> dropped;
  std::promise<void> started;
  auto channel = scheduler::oneshot<int>();
  auto bridged = spawn_runtime(runtime, *background, waiting_work(&dropped, &started, std::move(channel.second)));
  started.get_future().wait();
  background->run_until_idle();
  EXPECT_EQ(runtime.runtime().work_in_flight(), 1u);
  auto drained = std::async(std::launch::async, [&] { return runtime.runtime().drain(std::chrono::seconds(30)); });
  channel.first.send(5);
  EXPECT_EQ(drained.get(), 0u);
  EXPECT_EQ(runtime.runtime().work_in_flight(), 0u);
  background->run_until_idle();
  ASSERT_TRUE(bridged.is_finished());
  EXPECT_EQ(bridged.take_output(), 5);
}

TEST(Drain, WorkCutOffEndsItsBridgeCancelledAndItsAwaiterIsNeverResumed) {
  AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value());
  io_runtime::Runtime* rt = &runtime.runtime();
  auto background = std::make_shared<scheduler::ManualExecutor>();
  auto main = std::make_shared<scheduler::ManualExecutor>();
  std::promise<io_runtime::Runtime*> dropped;
  std::promise<void> started;
  bool resumed = false;
  bool awaiter_dropped = false;
  // A detached UI task awaiting work that sleeps on the runtime's timer, as
  // the start-up's readers await theirs.
  auto sleeping = [rt, probe = DropProbe(&dropped), &started]() -> scheduler::Task<int> {
    started.set_value();
    co_await scheduler::timer(rt->executor(), std::chrono::hours(1));
    co_return 1;
  };
  scheduler::spawn(*main, [](scheduler::Task<int> bridged, bool* resumed, bool* dropped) -> scheduler::Task<void> {
    struct Flag {
      bool* flag;
      ~Flag() { *flag = true; }
    } local { dropped };
    (void)co_await bridged;
    *resumed = true;
  }(spawn_runtime(runtime, *background, std::move(sleeping)), &resumed, &awaiter_dropped)).detach();
  // And work waiting for something outside the runtime.
  std::promise<io_runtime::Runtime*> waiting_dropped;
  std::promise<void> waiting_started;
  auto outside = scheduler::oneshot<int>();
  auto waiting = spawn_runtime(runtime, *background,
                               waiting_work(&waiting_dropped, &waiting_started, std::move(outside.second)));
  main->run_until_idle();
  started.get_future().wait();
  waiting_started.get_future().wait();
  background->run_until_idle();

  EXPECT_EQ(runtime.runtime().drain(std::chrono::milliseconds(0)), 2u);
  // The sleeping work's frame went with the runtime's queue; its bridge
  // ends without stopping the program.
  auto frame = dropped.get_future();
  ASSERT_EQ(frame.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(background->run_until_idle(), 1u);
  EXPECT_FALSE(resumed);
  // The other goes once its wake-up comes and finds the runtime shut down.
  EXPECT_FALSE(waiting.is_finished());
  { auto sender = std::move(outside.first); }
  background->run_until_idle();
  EXPECT_TRUE(waiting.is_finished());
  EXPECT_EQ(waiting_dropped.get_future().get(), nullptr);
  // Work handed over after the drain is cut off the same way.
  auto late = spawn_runtime(runtime, *background, []() -> scheduler::Task<int> { co_return 1; });
  background->run_until_idle();
  EXPECT_TRUE(late.is_finished());
  // The main queue is dropped unrun, as at the end of the program.
  EXPECT_EQ(main->ready_count(), 1u);
  main->shutdown();
  EXPECT_TRUE(awaiter_dropped);
  EXPECT_FALSE(resumed);
}

TEST(DrainDeathTest, WorkCancelledWithoutAShutdownStillStops) {
  EXPECT_DEATH(
      {
        AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value());
        auto bridged = spawn_runtime(runtime, []() -> scheduler::Task<int> {
          co_await scheduler::cancel_current();
          co_return 1;
        });
        (void)scheduler::block_on(std::move(bridged));
      },
      "the async runtime failed: a task it ran for the UI was cancelled before it finished");
}

struct FakeContext {
  int updates { 0 };
};

// The weak application handle: gone once `alive` is false.
struct FakeWeakApp {
  std::shared_ptr<FakeContext> context;
  std::shared_ptr<std::atomic<bool>> alive;
  template <class F>
  auto update(F&& f) -> xstd::Result<decltype(f(*context))> {
    if (!alive->load()) return xstd::error("app was released");
    ++context->updates;
    return f(*context);
  }
};

TEST(SpawnRuntimeTask, RunsTheContinuationOnTheMainExecutor) {
  AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value());
  auto main = std::make_shared<scheduler::ManualExecutor>();
  FakeWeakApp app{std::make_shared<FakeContext>(), std::make_shared<std::atomic<bool>>(true)};
  std::thread::id continuation_thread;
  auto task = spawn_runtime_task(
      runtime, *main, app, []() -> scheduler::Task<int> { co_return 20; },
      [&](int value, FakeContext& cx) {
        continuation_thread = std::this_thread::get_id();
        return value + cx.updates;
      });
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!task.is_finished() && std::chrono::steady_clock::now() < deadline) main->wait_and_run_one(10'000'000);
  ASSERT_TRUE(task.is_finished());
  EXPECT_EQ(task.take_output(), std::optional<int>(21));
  EXPECT_EQ(continuation_thread, std::this_thread::get_id());
}

TEST(SpawnRuntimeTask, ReleasedAppLogsAndSkipsTheContinuation) {
  AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value());
  auto main = std::make_shared<scheduler::ManualExecutor>();
  FakeWeakApp app{std::make_shared<FakeContext>(), std::make_shared<std::atomic<bool>>(true)};
  bool called = false;
  xlog::ScopedCapture capture;
  auto release = scheduler::oneshot<int>();
  auto task = spawn_runtime_task(
      runtime, *main, app,
      [rx = std::move(release.second)]() mutable -> scheduler::Task<void> {
        auto receiver = std::move(rx);
        co_await receiver;
      },
      [&](FakeContext&) { called = true; });
  app.alive->store(false);  // the application goes while the work runs
  release.first.send(1);
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!task.is_finished() && std::chrono::steady_clock::now() < deadline) main->wait_and_run_one(10'000'000);
  ASSERT_TRUE(task.is_finished());
  EXPECT_FALSE(task.take_output().has_value());
  EXPECT_FALSE(called);
  bool logged = false;
  for (const auto& record : capture.records())
    if (record.message == "app was released" && record.level == xlog::scale_level(xlog::Level::Error) &&
        std::string_view(record.file).ends_with("xruntime_test.cpp"))
      logged = true;
  EXPECT_TRUE(logged);
}

// ---- with the application ----

// Runs the test platform until `done` holds. The test platform is driven by
// this thread alone and its queues take no work from other threads, so the
// tests below let the runtime work finish before the first run: the bridge
// then finds the result ready and nothing is queued from a runtime worker.
bool run_until(loom_testing::TestAppContext& cx, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    cx.run_until_parked();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(AsyncRuntimeGlobal, InitStoresFiveWorkersAndLogs) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  io_runtime::Runtime* first = nullptr;
  cx.update([&](loom::app::App& app) {
    init(app);
    first = &global_runtime(app).runtime();
    EXPECT_EQ(first->worker_count(), 5u);
    init(app);  // replaces (and drops) the earlier runtime
    EXPECT_NE(&global_runtime(app).runtime(), first);
  });
  EXPECT_TRUE(capture.contains("xruntime", "async runtime is initialized"));
}

TEST(AsyncRuntimeGlobalDeathTest, MissingGlobalStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](loom::app::App& app) { (void)global_runtime(app); });
      },
      "no global of type xruntime::AsyncRuntime exists");
}

TEST(AppSpawnRuntime, AwaitedFromAMainThreadTask) {
  loom_testing::TestAppContext cx;
  auto outcome = std::make_shared<std::optional<std::pair<io_runtime::Runtime*, io_runtime::Runtime*>>>();
  std::promise<void> worked;
  cx.update([&](loom::app::App& app) {
    init(app);
    io_runtime::Runtime* expected = &global_runtime(app).runtime();
    app.foreground_executor()
        .spawn([bridged = spawn_runtime(app,
                                        [&]() -> scheduler::Task<io_runtime::Runtime*> {
                                          worked.set_value();
                                          co_return io_runtime::Runtime::current();
                                        }),
                outcome, expected]() mutable -> scheduler::Task<void> {
          io_runtime::Runtime* ran_on = co_await bridged;
          *outcome = std::make_pair(ran_on, expected);
        })
        .detach();
  });
  worked.get_future().wait();
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(run_until(cx, [&] { return outcome->has_value(); }));
  EXPECT_EQ((*outcome)->first, (*outcome)->second);
}

TEST(AppSpawnRuntimeTask, ContinuationRunsInAnAppUpdate) {
  loom_testing::TestAppContext cx;
  std::optional<scheduler::Task<std::optional<int>>> task;
  std::promise<void> worked;
  cx.update([&](loom::app::App& app) {
    init(app);
    task.emplace(spawn_runtime_task(
        app,
        [&]() -> scheduler::Task<int> {
          worked.set_value();
          co_return 41;
        },
        [](int value, loom::app::App& app) { return value + static_cast<int>(app.window_count()) + 1; }));
  });
  worked.get_future().wait();
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(run_until(cx, [&] { return task->is_finished(); }));
  EXPECT_EQ(task->take_output(), std::optional<int>(42));
}

TEST(AppDrain, CutsOffTheWorkInFlightAndKeepsTheShutDownGlobal) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  std::promise<void> started;
  bool continued = false;
  cx.update([&](loom::app::App& app) {
    drain(app);  // no runtime yet: nothing to do
    init(app);
    spawn_runtime_task(
        app,
        [&started, rt = &global_runtime(app).runtime()]() -> scheduler::Task<int> {
          started.set_value();
          co_await scheduler::timer(rt->executor(), std::chrono::hours(1));
          co_return 1;
        },
        [&](int, loom::app::App&) { continued = true; })
        .detach();
  });
  started.get_future().wait();
  cx.update([&](loom::app::App& app) {
    drain(app, std::chrono::milliseconds(0));
    EXPECT_TRUE(app.has_global<AsyncRuntime>());
    EXPECT_EQ(global_runtime(app).runtime().work_in_flight(), 0u);
  });
  EXPECT_TRUE(capture.contains("xruntime", "async runtime is drained, cut_off=1"));
  cx.release();
  EXPECT_FALSE(continued);
}

TEST(AppSpawnRuntimeTask, ClosedApplicationLogsAppWasReleased) {
  auto platform = std::make_shared<loom_testing::TestPlatform>();
  auto cell = loom::app::AppCell::create(platform);
  loom::app::WeakApp weak(cell, platform->background_executor(), platform->foreground_executor());
  auto release = scheduler::oneshot<int>();
  bool called = false;
  std::optional<scheduler::Task<std::optional<scheduler::Unit>>> task;
  xlog::ScopedCapture capture;
  (void)weak.update([&](loom::app::App& app) {
    init(app);
    task.emplace(spawn_runtime_task(
        app,
        [rx = std::move(release.second)]() mutable -> scheduler::Task<void> {
          auto receiver = std::move(rx);
          co_await receiver;
        },
        [&](loom::app::App&) { called = true; }));
  });
  // The application goes while the work runs. Its runtime is kept aside,
  // so that the work can finish and the bridge hand its result over.
  std::optional<AsyncRuntime> kept;
  (void)weak.update([&](loom::app::App& app) { kept = app.remove_global<AsyncRuntime>(); });
  cell.reset();
  release.first.send(1);
  std::this_thread::sleep_for(20ms);
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!task->is_finished() && std::chrono::steady_clock::now() < deadline) {
    platform->run_until_parked();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(task->is_finished());
  EXPECT_FALSE(task->take_output().has_value());
  EXPECT_FALSE(called);
  bool logged = false;
  for (const auto& record : capture.records())
    if (record.message == "app was released" && record.level == xlog::scale_level(xlog::Level::Error)) logged = true;
  EXPECT_TRUE(logged);
  platform->shutdown();
}

}  // namespace
}  // namespace xruntime

