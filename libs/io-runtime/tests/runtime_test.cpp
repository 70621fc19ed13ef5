#include "io-runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace io_runtime {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, WorkersRunPostedJobsAndKnowTheirRuntime) {
  auto runtime = Runtime::create({.workers = 5, .blocking_threads = 2}).value();
  EXPECT_EQ(runtime->worker_count(), 5u);
  EXPECT_EQ(Runtime::current(), nullptr);

  // Five jobs that each wait for all five to start prove five distinct workers.
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> started { 0 };
  std::promise<void> all_done;
  std::atomic<int> done { 0 };
  std::atomic<bool> current_ok { true };
  for (int i = 0; i < 5; ++i) {
    runtime->post([&, rt = runtime.get()] {
      if (Runtime::current() != rt) current_ok = false;
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      started.fetch_add(1);
      auto deadline = std::chrono::steady_clock::now() + 5s;
      while (started.load() < 5 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
      if (done.fetch_add(1) == 4) all_done.set_value();
    });
  }
  ASSERT_EQ(all_done.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(threads.size(), 5u);
  EXPECT_TRUE(current_ok);
}

TEST(Runtime, BlockingJobsRunOffTheWorkers) {
  auto runtime = Runtime::create({.workers = 1, .blocking_threads = 2}).value();
  std::promise<std::pair<std::thread::id, Runtime*>> worker, blocking;
  runtime->post([&] { worker.set_value({std::this_thread::get_id(), Runtime::current()}); });
  runtime->post_blocking([&] { blocking.set_value({std::this_thread::get_id(), Runtime::current()}); });
  auto w = worker.get_future().get();
  auto b = blocking.get_future().get();
  EXPECT_NE(w.first, b.first);
  EXPECT_EQ(w.second, runtime.get());
  EXPECT_EQ(b.second, runtime.get());
}

TEST(Runtime, DestroyingDropsQueuedWorkUnrun) {
  auto ran = std::make_shared<std::atomic<int>>(0);
  struct Probe {
    explicit Probe(std::shared_ptr<std::atomic<int>> counter) : dropped(std::move(counter)) {}
    Probe(Probe&& other) noexcept : dropped(std::move(other.dropped)) {}
    std::shared_ptr<std::atomic<int>> dropped;
    ~Probe() {
      if (dropped) dropped->fetch_add(1);
    }
  };
  auto dropped = std::make_shared<std::atomic<int>>(0);
  {
    auto runtime = Runtime::create({.workers = 1, .blocking_threads = 1}).value();
    std::promise<void> blocker_started;
    std::promise<void> release;
    auto release_future = release.get_future().share();
    runtime->post([&, release_future] {
      blocker_started.set_value();
      release_future.wait();
    });
    blocker_started.get_future().wait();
    for (int i = 0; i < 3; ++i) {
      runtime->post([ran, probe = Probe{dropped}] { ran->fetch_add(1); });
    }
    std::thread releaser([&] {
      std::this_thread::sleep_for(20ms);
      release.set_value();
    });
    // The worker is busy; stopping the runtime leaves the three jobs queued.
    auto* rt = runtime.release();
    std::thread stopper([rt] { delete rt; });
    releaser.join();
    stopper.join();
  }
  EXPECT_EQ(ran->load(), 0);
  EXPECT_EQ(dropped->load(), 3);
}

// Work still running on a worker when the shutdown comes may ask for a
// blocking call: the closed runtime drops it unrun, and the work is cut off
// with it (it never goes on) instead of stopping the program.
TEST(Runtime, ABlockingCallAskedForDuringTheShutdownCutsOffItsTask) {
  auto runtime = Runtime::create({.workers = 1, .blocking_threads = 1}).value();
  std::atomic<bool> started { false };
  std::atomic<bool> went_on { false };
  std::atomic<bool> blocking_ran { false };
  auto stopped = runtime->stopped_flag();
  Runtime* rt = runtime.get();
  auto task = runtime->spawn([&, stopped, rt]() -> scheduler::Task<void> {
    started = true;
    while (!stopped->load()) std::this_thread::yield();
    // The runtime closes right after it is marked stopped; the call below
    // is dropped either way, at once or with the queue.
    std::this_thread::sleep_for(20ms);
    auto blocking = rt->spawn_blocking([&] {
      blocking_ran = true;
      return 1;
    });
    (void)co_await blocking;
    went_on = true;
  });
  while (!started) std::this_thread::yield();
  runtime->shutdown();
  EXPECT_FALSE(blocking_ran.load());
  EXPECT_FALSE(went_on.load());
  task = {};
}

TEST(Runtime, RefusesZeroThreads) {
  EXPECT_FALSE(Runtime::create({.workers = 0}).ok());
  EXPECT_FALSE(Runtime::create({.workers = 1, .blocking_threads = 0}).ok());
}

}  // namespace
}  // namespace io_runtime
