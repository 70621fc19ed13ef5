#include "xruntime/xruntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "scheduler/block_on.h"
#include "scheduler/manual_executor.h"
#include "xlog/xlog.h"

namespace xruntime {
namespace {

using namespace std::chrono_literals;

// Records which runtime destroyed it.
struct DropProbe {
  explicit DropProbe(std::promise<Runtime*>* out) : dropped(out) {}
  DropProbe(DropProbe&& other) noexcept : dropped(std::exchange(other.dropped, nullptr)) {}
  ~DropProbe() {
    if (dropped) dropped->set_value(Runtime::current());
  }
  std::promise<Runtime*>* dropped;
};

TEST(RuntimeTasks, SpawnRunsOnAWorkerAndBlockingCallsOnThePool) {
  auto rt = Runtime::create({.workers = 2, .blocking_threads = 1}).value();
  auto on_worker = rt->spawn([&]() -> scheduler::Task<Runtime*> { co_return Runtime::current(); });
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
  auto rt = Runtime::create({.workers = 1, .blocking_threads = 1}).value();
  auto started = std::chrono::steady_clock::now();
  auto task = rt->spawn([&]() -> scheduler::Task<Runtime*> {
    co_await scheduler::timer(rt->executor(), 30ms);
    co_return Runtime::current();
  });
  EXPECT_EQ(scheduler::block_on(std::move(task)), rt.get());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 30ms);
}

TEST(RuntimeTasks, TasksWokenAfterShutdownAreDropped) {
  std::promise<Runtime*> dropped;
  auto channel = scheduler::oneshot<int>();
  scheduler::Task<void> task;
  {
    auto rt = Runtime::create({.workers = 1, .blocking_threads = 1}).value();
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
  AsyncRuntime runtime(Runtime::create({.workers = 2, .blocking_threads = 1}).value());
  auto bridged = spawn_runtime(runtime, [&]() -> scheduler::Task<Runtime*> { co_return Runtime::current(); });
  EXPECT_EQ(scheduler::block_on(std::move(bridged)), &runtime.runtime());
}

TEST(SpawnRuntime, WorkFinishedBeforeTheFirstPollIsReadyAtOnce) {
  AsyncRuntime runtime(Runtime::create({.workers = 1, .blocking_threads = 1}).value());
  std::promise<void> ran;
  auto bridged = spawn_runtime(runtime, [&]() -> scheduler::Task<int> {
    ran.set_value();
    co_return 7;
  });
  ran.get_future().wait();
  std::this_thread::sleep_for(10ms);
  auto executor = std::make_shared<scheduler::ManualExecutor>();
  auto task = scheduler::spawn_task(*executor, std::move(bridged));
  EXPECT_EQ(executor->run_one(), true);  // one poll is enough
  ASSERT_TRUE(task.is_finished());
  EXPECT_EQ(task.take_output(), 7);
}

TEST(SpawnRuntime, DroppingTheTaskCancelsTheRuntimeWorkOnTheRuntime) {
  AsyncRuntime runtime(Runtime::create({.workers = 2, .blocking_threads = 1}).value());
  std::promise<Runtime*> dropped;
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
  AsyncRuntime runtime(Runtime::create({.workers = 1, .blocking_threads = 1}).value());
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
  AsyncRuntime runtime(Runtime::create({.workers = 1, .blocking_threads = 1}).value());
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

TEST(AsyncRuntimeInit, FiveWorkersAndADebugLine) {
  xlog::ScopedCapture capture;
  AsyncRuntime runtime = init();
  EXPECT_EQ(runtime.runtime().worker_count(), 5u);
  EXPECT_TRUE(capture.contains("xruntime", "async runtime is initialized"));
}

}  // namespace
}  // namespace xruntime
