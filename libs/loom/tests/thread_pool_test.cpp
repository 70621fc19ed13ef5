/*
 * Runs background tasks and timers on real threads through the executors and waits for them from
 * the test's thread. Each test joins a main queue, the threaded ports and a queue dispatcher,
 * makes executors from the dispatcher, and blocks on the tasks these return. The timed waits have
 * a limit of 10 s, so a lost timer fails the test instead of hanging it.
 */
#include "loom/platform/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "loom/executor/executor.h"
#include "scheduler/block_on.h"

namespace {

using namespace std::chrono_literals;
using loom::executor::Task;

TEST(ThreadPool, BackgroundTasksAndTimersRunOnRealThreads) {
  auto [sender, receiver] = loom::platform::main_queue();
  std::atomic<int> wakes {0};
  auto ports = std::make_shared<loom::platform::ThreadedPorts>(2, [&](std::uint64_t) { return ++wakes, true; });
  auto dispatcher = std::make_shared<loom::platform::QueueDispatcher>(std::move(sender), std::this_thread::get_id(),
                                                                      7, ports);
  auto executors = loom::executor::make_executors(dispatcher);
  const auto caller = std::this_thread::get_id();
  // The task compares its own thread with the one that spawned it, so it yields false if it is run
  // inline or by the blocked caller.
  auto on_pool = executors.background.spawn(
      [caller]() -> Task<bool> { co_return std::this_thread::get_id() != caller; });
  EXPECT_TRUE(scheduler::block_on(std::move(on_pool)));

  // The start is read before the timer is made, so the elapsed time covers the whole delay. The
  // lower bound of 20 ms is strict, while a loaded machine may take far longer.
  const auto start = std::chrono::steady_clock::now();
  auto timer = executors.background.timer(20ms);
  ASSERT_TRUE(scheduler::block_on_for(timer, 10s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

// Timers added while the timer thread waits for its earliest deadline grow
// (and move) its entries; the wait must not keep reading the old one.
TEST(ThreadPool, TimersAddedDuringAWaitLeaveItValid) {
  auto [sender, receiver] = loom::platform::main_queue();
  auto ports = std::make_shared<loom::platform::ThreadedPorts>(1, [](std::uint64_t) { return true; });
  auto dispatcher = std::make_shared<loom::platform::QueueDispatcher>(std::move(sender), std::this_thread::get_id(),
                                                                      7, ports);
  auto executors = loom::executor::make_executors(dispatcher);
  std::vector<decltype(executors.background.timer(1h))> far;
  // None of these one-hour timers comes due during the test. The 5 ms timer added last has the
  // earliest deadline, so the wait must turn to it although 2000 entries were added before it.
  for (int i = 0; i < 2000; ++i) far.push_back(executors.background.timer(1h));
  auto soon = executors.background.timer(5ms);
  EXPECT_TRUE(scheduler::block_on_for(soon, 10s));
}

}  // namespace
