/*
 * Tests the channel, the oneshot and the timer through the tasks that await them. Where a test
 * steps a ManualExecutor, queued work waits for run_until_idle or wait_and_run_one, so the state
 * can be checked between steps; the other awaiting tests use block_on or block_on_for. Endings are
 * brought about by closing or destroying one half and looking at what the other half reports.
 */
#include "scheduler/channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "scheduler/block_on.h"
#include "scheduler/manual_executor.h"
#include "scheduler/oneshot.h"
#include "scheduler/timer.h"

namespace {

using scheduler::Task;

// Ends when next yields an empty optional, so a finished task also proves that the channel has
// closed.
Task<std::vector<int>> collect(scheduler::ChannelReceiver<int> rx) {
  std::vector<int> out;
  while (auto value = co_await rx.next()) out.push_back(*value);
  co_return out;
}

TEST(Channel, ClosesWhenEverySenderIsGone) {
  auto [tx, rx] = scheduler::channel<int>();
  auto executor = std::make_shared<scheduler::ManualExecutor>();
  auto task = scheduler::spawn(*executor, collect(std::move(rx)));
  executor->run_until_idle();
  // A copy counts as a sender of its own, so closing tx alone must not end the stream.
  auto second = tx;
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(second.send(2));
  executor->run_until_idle();
  tx.close();
  executor->run_until_idle();
  EXPECT_FALSE(task.is_finished());  // one sender is left
  EXPECT_TRUE(second.send(3));
  second.close();
  executor->run_until_idle();
  ASSERT_TRUE(task.is_finished());
  EXPECT_EQ(task.take_output(), (std::vector<int> {1, 2, 3}));
}

TEST(Channel, ManyProducerThreadsDeliverEverythingInPerSenderOrder) {
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  auto [tx, rx] = scheduler::channel<int>();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread owns a copy of tx that goes with its closure, so the last thread to end closes
    // the channel. Sender t sends t * 500 to t * 500 + 499, which lets v / kEach name the sender:
    // 1203 came from sender 2.
    threads.emplace_back([sender = tx, t]() mutable {
      for (int i = 0; i < kEach; ++i) sender.send(t * kEach + i);
    });
  }
  tx.close();
  auto task = collect(std::move(rx));
  ASSERT_TRUE(scheduler::block_on_for(task, std::chrono::seconds(20)));
  for (auto& thread : threads) thread.join();
  auto values = task.take_output();
  ASSERT_EQ(values.size(), static_cast<std::size_t>(kThreads * kEach));
  // -1 lies below everything sent, so sender 0's first value, 0, passes too.
  std::vector<int> last(kThreads, -1);
  for (int v : values) {
    EXPECT_GT(v, last[static_cast<std::size_t>(v / kEach)]);
    last[static_cast<std::size_t>(v / kEach)] = v;
  }
}

TEST(Channel, SendAfterTheReceiverIsGoneFails) {
  auto [tx, rx] = scheduler::channel<int>();
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  EXPECT_FALSE(tx.send(1));
}

TEST(Oneshot, DroppedSenderYieldsNullopt) {
  auto [tx, rx] = scheduler::oneshot<int>();
  // The sender dies with the closure, and join makes sure of that before the receiver is awaited.
  std::thread([tx = std::move(tx)]() mutable { (void)tx; }).join();
  auto task = [](scheduler::Receiver<int> rx) -> Task<bool> { co_return !(co_await rx).has_value(); }(std::move(rx));
  EXPECT_TRUE(scheduler::block_on(std::move(task)));
}

TEST(Oneshot, SendWithoutReceiverReportsFalse) {
  auto [tx, rx] = scheduler::oneshot<int>();
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  EXPECT_FALSE(tx.send(3));
}

TEST(Timer, ZeroDelayIsCompleteAtOnce) {
  auto executor = std::make_shared<scheduler::ManualExecutor>();
  auto timer = scheduler::timer(*executor, std::chrono::nanoseconds(0));
  EXPECT_TRUE(timer.is_complete());
  EXPECT_EQ(executor->timer_count(), 0u);
}

TEST(Timer, CompletesAfterTheDelayThroughTheExecutorsTimers) {
  auto executor = std::make_shared<scheduler::ManualExecutor>();
  bool fired = false;
  // The pointers are parameters because those are copied into the coroutine frame, while captures
  // would stay in the closure, a temporary that is gone before the task runs.
  auto task = scheduler::spawn(*executor, [](scheduler::Executor* ex, bool* fired) -> Task<void> {
    co_await scheduler::timer(*ex, std::chrono::milliseconds(5));
    *fired = true;
  }(executor.get(), &fired));
  const auto start = std::chrono::steady_clock::now();
  // The bound keeps a timer that never fires from hanging the test.
  for (int i = 0; i < 200 && !fired; ++i) executor->wait_and_run_one(50'000'000);
  EXPECT_TRUE(fired);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

TEST(Timer, CancellingTheWaiterLeavesOnlyTheDelayedRunWhichFreesTheTimer) {
  auto executor = std::make_shared<scheduler::ManualExecutor>();
  {
    auto task = scheduler::spawn(*executor, [](scheduler::Executor* ex) -> Task<void> {
      co_await scheduler::timer(*ex, std::chrono::milliseconds(100));
    }(executor.get()));
    // Runs the task up to its await, so the drop at the brace cancels a waiter that is already
    // suspended.
    executor->run_until_idle();
  }
  executor->run_until_idle();  // drops the cancelled waiter (or the timer fired already)
  // The delayed run that timer queued outlives the waiter and has to come due before the count can
  // reach zero.
  for (int i = 0; i < 100 && executor->timer_count() > 0; ++i) executor->wait_and_run_one(10'000'000);
  EXPECT_EQ(executor->timer_count(), 0u);
  EXPECT_EQ(executor->ready_count(), 0u);
}

}  // namespace
