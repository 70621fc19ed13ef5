/*
 * Tests how tasks run, end, get dropped and get woken. The usual pattern is to spawn a coroutine
 * on a ManualExecutor, let it suspend on a oneshot receiver, then send, drop or cancel and see
 * what follows. The counts returned by run_until_idle pin down how many queued runs a step caused,
 * and DropFlag shows when a frame is destroyed. Other tests wake tasks from real threads or expect
 * the process to die on misuse.
 */
#include "scheduler/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scheduler/block_on.h"
#include "scheduler/manual_executor.h"
#include "scheduler/oneshot.h"

namespace {

using scheduler::ManualExecutor;
using scheduler::Task;

// Sets a flag when destroyed, to see when a frame's locals go.
struct DropFlag {
  bool* flag;
  explicit DropFlag(bool* f) : flag(f) {}
  // Empties the source, because a flag passed as a parameter is moved into the coroutine frame and
  // the moved-from object is destroyed long before the frame. Without the exchange that would set
  // the flag early.
  DropFlag(DropFlag&& other) noexcept : flag(std::exchange(other.flag, nullptr)) {}
  ~DropFlag() {
    if (flag) *flag = true;
  }
};

Task<int> add(int a, int b) { co_return a + b; }

// The children are awaited without being spawned, so they run as part of this task: 1 + 2 = 3,
// then 3 + 3 = 6.
Task<int> sum_three() {
  int x = co_await add(1, 2);
  int y = co_await add(x, 3);
  co_return y;
}

TEST(Task, SpawnQueuesWithoutRunningInlineAndRunsInOrder) {
  auto executor = std::make_shared<ManualExecutor>();
  std::vector<int> order;
  // The coroutines reach order through this closure when they run later, so make has to outlive
  // those runs. n is a parameter and has its own copy in each frame.
  auto make = [&order](int n) -> Task<void> {
    order.push_back(n);
    co_return;
  };
  std::vector<Task<void>> tasks;
  for (int i = 0; i < 3; ++i) tasks.push_back(scheduler::spawn(*executor, make(i)));
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(executor->run_until_idle(), 3u);
  EXPECT_EQ(order, (std::vector<int> {0, 1, 2}));
  for (auto& task : tasks) EXPECT_TRUE(task.is_finished());
}

TEST(Task, InlineAwaitsYieldValues) {
  auto executor = std::make_shared<ManualExecutor>();
  auto task = scheduler::spawn(*executor, sum_three());
  EXPECT_EQ(executor->run_until_idle(), 1u);  // inline children run in the same run
  EXPECT_EQ(task.take_output(), 6);
}

TEST(Task, CapturingLambdaIsKeptAliveInsideTheTask) {
  auto executor = std::make_shared<ManualExecutor>();
  auto text = std::make_shared<std::string>("kept");
  // The lambda itself is passed, not the task it returns, so that spawn can keep the closure.
  // Calling it here would leave the coroutine reading text from a destroyed temporary.
  auto task = scheduler::spawn(*executor, [text]() -> Task<std::string> { co_return *text + "!"; });
  text.reset();
  executor->run_until_idle();
  EXPECT_EQ(task.take_output(), "kept!");
}

TEST(Task, AwaitingASpawnedTaskFromAnotherExecutor) {
  auto first = std::make_shared<ManualExecutor>();
  auto second = std::make_shared<ManualExecutor>();
  auto [tx, rx] = scheduler::oneshot<int>();
  auto inner = scheduler::spawn(*first, [](scheduler::Receiver<int> rx) -> Task<int> {
    auto value = co_await rx;
    co_return value.value_or(-1) * 2;
  }(std::move(rx)));
  auto outer = scheduler::spawn(*second, [](Task<int> inner) -> Task<int> { co_return co_await inner + 1; }(
                                             std::move(inner)));
  // second runs first, so outer is already suspended on inner before inner has started.
  second->run_until_idle();
  first->run_until_idle();
  EXPECT_FALSE(outer.is_finished());
  EXPECT_TRUE(tx.send(20));
  // The send queues inner on first. Its result, 20 * 2 = 40, then queues outer on second, which
  // adds 1, so each executor has exactly one run to do.
  EXPECT_EQ(first->run_until_idle(), 1u);
  EXPECT_EQ(second->run_until_idle(), 1u);
  EXPECT_EQ(outer.take_output(), 41);
}

TEST(Task, DroppingAnUnfinishedTaskDestroysItsFrameOnTheExecutorAndNeverResumes) {
  auto executor = std::make_shared<ManualExecutor>();
  bool local_dropped = false;
  bool resumed = false;
  auto [tx, rx] = scheduler::oneshot<int>();
  auto task = scheduler::spawn(*executor, [](bool* dropped, bool* resumed, scheduler::Receiver<int> rx) -> Task<void> {
    DropFlag local(dropped);
    co_await rx;
    *resumed = true;
  }(&local_dropped, &resumed, std::move(rx)));
  executor->run_until_idle();  // now suspended on the receiver
  { Task<void> dropped = std::move(task); }
  EXPECT_FALSE(local_dropped);  // the frame goes on the executor's next run
  EXPECT_EQ(executor->run_until_idle(), 1u);
  EXPECT_TRUE(local_dropped);
  EXPECT_FALSE(tx.send(1));  // the receiver went with the frame
  // With the receiver gone, the failed send had no one to wake and queued nothing.
  EXPECT_EQ(executor->run_until_idle(), 0u);
  EXPECT_FALSE(resumed);
}

TEST(Task, DroppingATaskBeforeItsFirstRunNeverPollsIt) {
  auto executor = std::make_shared<ManualExecutor>();
  bool polled = false;
  bool param_dropped = false;
  {
    // The unnamed DropFlag is a parameter and so lives in the frame from the call on. A local in
    // the body would never be constructed here and could not show that the frame is gone.
    auto task = scheduler::spawn(*executor, [](bool* polled, DropFlag) -> Task<void> {
      *polled = true;
      co_return;
    }(&polled, DropFlag(&param_dropped)));
  }
  EXPECT_FALSE(param_dropped);
  executor->run_until_idle();
  EXPECT_FALSE(polled);
  EXPECT_TRUE(param_dropped);
}

TEST(Task, CancellingAnAwaiterCancelsTheInlineChildToo) {
  auto executor = std::make_shared<ManualExecutor>();
  bool child_local = false;
  auto [tx, rx] = scheduler::oneshot<int>();
  auto child = [](bool* flag, scheduler::Receiver<int> rx) -> Task<int> {
    DropFlag local(flag);
    auto v = co_await rx;
    co_return *v;
  };
  auto task = scheduler::spawn(*executor, [](Task<int> c) -> Task<int> { co_return co_await c; }(
                                              child(&child_local, std::move(rx))));
  executor->run_until_idle();
  // Assigning an empty task drops the old one. The child is held as parameter c of the awaiting
  // frame, so destroying that frame takes the child, its local and its receiver along.
  task = Task<int>();
  executor->run_until_idle();
  EXPECT_TRUE(child_local);
  EXPECT_TRUE(tx.is_closed());
}

TEST(Task, CancelCurrentEndsTheTaskAsCancelledAndWakesItsAwaiter) {
  auto inner_executor = std::make_shared<ManualExecutor>();
  auto outer_executor = std::make_shared<ManualExecutor>();
  bool inner_local = false;
  bool child_local = false;
  bool resumed = false;
  auto [tx, rx] = scheduler::oneshot<int>();
  // The cancel comes from an inline child: the whole spawned task ends.
  auto child = [](bool* flag, bool* resumed, scheduler::Receiver<int> rx) -> Task<int> {
    DropFlag local(flag);
    auto value = co_await rx;
    // Nothing after this runs when the sender was dropped, which also keeps *value from being read
    // while it is empty.
    if (!value) co_await scheduler::cancel_current();
    *resumed = true;
    co_return *value;
  };
  auto inner = scheduler::spawn(*inner_executor, [](bool* flag, Task<int> c) -> Task<int> {
    DropFlag local(flag);
    co_return co_await c;
  }(&inner_local, child(&child_local, &resumed, std::move(rx))));
  bool outer_resumed = false;
  auto outer = scheduler::spawn(*outer_executor, [](bool* resumed, Task<int> inner) -> Task<void> {
    (void)co_await inner;
    *resumed = true;
  }(&outer_resumed, std::move(inner)));
  // outer must suspend on inner before the cancel, or there would be no awaiter to wake.
  outer_executor->run_until_idle();
  inner_executor->run_until_idle();
  { auto sender = std::move(tx); }  // dropped unsent
  // A single run sees the dropped sender, cancels and destroys both the child's frame and the
  // spawned one; no further run is needed for the cleanup.
  EXPECT_EQ(inner_executor->run_until_idle(), 1u);
  EXPECT_TRUE(child_local);
  EXPECT_TRUE(inner_local);
  EXPECT_FALSE(resumed);
  // The awaiter is woken; this one is dropped unrun, as a shut-down
  // executor's queue would be.
  EXPECT_FALSE(outer.is_finished());
  outer = Task<void>();
  // The pending wake and the drop come to one run, which destroys the frame without resuming it.
  EXPECT_EQ(outer_executor->run_until_idle(), 1u);
  EXPECT_FALSE(outer_resumed);
}

TEST(TaskDeathTest, AwaitingATaskThatCancelledItselfStops) {
  // EXPECT_DEATH runs the block in a child process and matches the text against its error output
  // as a regular expression. inner is queued first, so it has cancelled itself before outer awaits
  // it and finds no value there.
  EXPECT_DEATH(
      {
        auto executor = std::make_shared<ManualExecutor>();
        auto inner = scheduler::spawn(*executor, []() -> Task<int> {
          co_await scheduler::cancel_current();
          co_return 1;
        }());
        auto outer = scheduler::spawn(*executor, [](Task<int> inner) -> Task<int> { co_return co_await inner; }(
                                                     std::move(inner)));
        executor->run_until_idle();
      },
      "Task polled after completion");
}

TEST(Task, DetachedTaskRunsToItsEnd) {
  auto executor = std::make_shared<ManualExecutor>();
  auto [tx, rx] = scheduler::oneshot<int>();
  int seen = 0;
  // Without detach the returned task would be dropped at the end of this statement and so
  // cancelled before its first run. seen has to outlive the task, which writes through the
  // pointer.
  scheduler::spawn(*executor, [](int* seen, scheduler::Receiver<int> rx) -> Task<void> {
    *seen = (co_await rx).value_or(-1);
  }(&seen, std::move(rx))).detach();
  executor->run_until_idle();
  tx.send(7);
  executor->run_until_idle();
  EXPECT_EQ(seen, 7);
}

TEST(Task, DetachingAfterCompletionFreesTheOutputAtOnce) {
  auto executor = std::make_shared<ManualExecutor>();
  bool output_dropped = false;
  auto task = scheduler::spawn(*executor, [](bool* flag) -> Task<std::shared_ptr<DropFlag>> {
    co_return std::make_shared<DropFlag>(flag);
  }(&output_dropped));
  executor->run_until_idle();
  EXPECT_FALSE(output_dropped);
  // The task is finished and no one can take the output any more, so detach destroys it right here
  // instead of leaving it to a later run.
  task.detach();
  EXPECT_TRUE(output_dropped);
}

TEST(Task, WakeFromAnotherThreadResumesOnTheTasksExecutor) {
  auto [tx, rx] = scheduler::oneshot<std::string>();
  const auto caller = std::this_thread::get_id();
  std::thread producer([tx = std::move(tx)]() mutable {
    // Makes it likely, though not certain, that the task is suspended by the time the value
    // arrives, so that the wake really comes from this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tx.send("from thread");
  });
  auto task = [](scheduler::Receiver<std::string> rx, std::thread::id caller) -> Task<std::string> {
    auto value = co_await rx;
    // block_on_for runs the task on the calling thread. If send resumed the coroutine directly,
    // the producer's id would show up here.
    if (std::this_thread::get_id() != caller) co_return "wrong thread";
    co_return value.value_or("none");
  }(std::move(rx), caller);
  EXPECT_TRUE(scheduler::block_on_for(task, std::chrono::seconds(10)));
  producer.join();
  EXPECT_EQ(task.take_output(), "from thread");
}

TEST(Task, ManyWakesFromManyThreadsAllArrive) {
  constexpr int kTasks = 200;
  auto executor = std::make_shared<ManualExecutor>();
  std::vector<scheduler::Sender<int>> senders;
  std::vector<Task<int>> tasks;
  for (int i = 0; i < kTasks; ++i) {
    auto [tx, rx] = scheduler::oneshot<int>();
    senders.push_back(std::move(tx));
    tasks.push_back(scheduler::spawn(*executor, [](scheduler::Receiver<int> rx) -> Task<int> {
      co_return (co_await rx).value_or(-1);
    }(std::move(rx))));
  }
  executor->run_until_idle();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&senders, t] {
      // Thread t takes senders t, t + 4, t + 8 and so on; thread 3 ends with 199. No two threads
      // touch the same sender, so the vector needs no lock.
      for (int i = t; i < kTasks; i += 4) senders[static_cast<std::size_t>(i)].send(i);
    });
  }
  int finished = 0;
  // The spin limit keeps a lost wake from looping forever. finished is counted afresh each time
  // round, since the wakes may finish the tasks in any order.
  for (int spins = 0; finished < kTasks && spins < 100000; ++spins) {
    executor->wait_and_run_one(1'000'000);
    finished = 0;
    for (auto& task : tasks) finished += task.is_finished() ? 1 : 0;
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(tasks[static_cast<std::size_t>(i)].take_output(), i);
}

TEST(Task, DropsWakesAndRunsRacingOnThreadsLoseNoFrame) {
  constexpr int kTasks = 1000;
  auto executor = std::make_shared<ManualExecutor>();
  std::atomic<int> frames_dropped {0};
  struct Counter {  // a parameter: it goes with the frame, run or not
    std::atomic<int>* count;
    explicit Counter(std::atomic<int>* c) : count(c) {}
    Counter(Counter&& other) noexcept : count(std::exchange(other.count, nullptr)) {}
    ~Counter() {
      if (count) count->fetch_add(1);
    }
  };
  std::vector<scheduler::Sender<int>> senders;
  std::vector<Task<int>> tasks;
  for (int i = 0; i < kTasks; ++i) {
    auto [tx, rx] = scheduler::oneshot<int>();
    senders.push_back(std::move(tx));
    tasks.push_back(scheduler::spawn(*executor, [](Counter, scheduler::Receiver<int> rx) -> Task<int> {
      co_return (co_await rx).value_or(0);
    }(Counter(&frames_dropped), std::move(rx))));
  }
  std::atomic<bool> stop {false};
  std::thread runner([&] {
    while (!stop.load()) executor->wait_and_run_one(1'000'000);
  });
  // Waits, for a limited time, until no more than 500 of the 1000 first runs are still queued, so
  // the drops below can meet suspended tasks as well as ones that never ran.
  for (int i = 0; i < 100 && executor->ready_count() > kTasks / 2; ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  std::thread waker([&] {
    for (auto& sender : senders) sender.send(1);
  });
  // Each drop may race with runner running the task and waker sending to it. Whoever wins, the
  // frame has to be destroyed once, and a lost one leaves the count short of 1000.
  for (auto& task : tasks) task = Task<int>();
  waker.join();
  for (int i = 0; i < 10000 && frames_dropped.load() < kTasks; ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
  // Set only after the wait above, because cancelled frames are destroyed by the executor's runs
  // and runner has to keep making them.
  stop.store(true);
  runner.join();
  EXPECT_EQ(frames_dropped.load(), kTasks);
}

// Awaits that find their result ready hand over without nesting frames, at
// any optimisation level and with the sanitizers: a million of them, one and
// two inline levels deep, run on the default stack.
Task<std::int64_t> twice(std::int64_t n) {
  // Splits n so that one await runs a coroutine and the other takes a ready task: 4321 gives 321
  // and 4000, which add up to n again.
  std::int64_t a = co_await add(static_cast<int>(n % 1000), 0);
  std::int64_t b = co_await Task<std::int64_t>::ready(n - n % 1000);
  co_return a + b;
}

TEST(Task, AMillionReadyAwaitsNeverGrowTheStack) {
  auto executor = std::make_shared<ManualExecutor>();
  auto task = scheduler::spawn(*executor, []() -> Task<std::int64_t> {
    std::int64_t sum = 0;
    for (int i = 0; i < 500'000; ++i) sum += co_await add(i, 1);
    for (int i = 0; i < 500'000; ++i) sum += co_await twice(i);
    co_return sum;
  });
  EXPECT_EQ(executor->run_until_idle(), 1u);  // all in one run
  constexpr std::int64_t n = 500'000;
  // The first loop adds i + 1 and the second adds i, for i from 0 to n - 1. Together that is n * n
  // = 250,000,000,000, which needs the 64-bit sum.
  EXPECT_EQ(task.take_output(), n * (n + 1) / 2 + n * (n - 1) / 2);
}

TEST(Task, ReadyTaskAndBlockOn) {
  EXPECT_EQ(scheduler::block_on(Task<int>::ready(5)), 5);
  EXPECT_EQ(scheduler::block_on(sum_three()), 6);
  auto void_task = Task<void>::ready();
  EXPECT_TRUE(void_task.is_finished());
  scheduler::block_on(std::move(void_task));
}

TEST(Task, BlockOnForGivesUpAndCancelsAtTheDeadline) {
  bool local_dropped = false;
  auto [tx, rx] = scheduler::oneshot<int>();
  auto task = [](bool* flag, scheduler::Receiver<int> rx) -> Task<void> {
    DropFlag local(flag);
    co_await rx;
  }(&local_dropped, std::move(rx));
  // tx stays alive and unsent to the end of the test, so only the deadline can end the wait. A
  // dropped sender would complete the receiver instead.
  EXPECT_FALSE(scheduler::block_on_for(task, std::chrono::milliseconds(20)));
  EXPECT_TRUE(local_dropped);
  // Giving up empties the caller's handle, whereas after a success the task still holds its
  // output.
  EXPECT_TRUE(task.empty());
}

TEST(Task, AwaitingTwiceStops) {
  EXPECT_DEATH(
      {
        auto executor = std::make_shared<ManualExecutor>();
        auto task = scheduler::spawn(*executor, add(1, 1));
        auto outer = scheduler::spawn(*executor, [](Task<int>* t) -> Task<int> {
          int a = co_await *t;
          // The first await took the output, so this one finds a finished task with nothing left
          // to give.
          int b = co_await *t;
          co_return a + b;
        }(&task));
        executor->run_until_idle();
      },
      "Task polled after completion");
}

TEST(Task, LocalTaskRunOnAnotherThreadStopsWithItsSpawnLocation) {
  // This executor is built with true, unlike those in the other tests, and its task may then run
  // only on the thread that spawned it. The pattern also requires the message to give the file,
  // line and column of the spawn call.
  EXPECT_DEATH(
      {
        auto executor = std::make_shared<ManualExecutor>(true);
        auto task = scheduler::spawn(*executor, add(1, 1));
        std::thread other([&] { executor->run_until_idle(); });
        other.join();
      },
      "local task polled by a thread that didn't spawn it. Task spawned at .*task_test.cpp:[0-9]+:[0-9]+");
}

}  // namespace
