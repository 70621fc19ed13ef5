/*
 * Exercises the main thread's task queue from the bare queue up to the test platform's message
 * pump. Executors push runnables with a priority, and a receiver picks among the waiting
 * priorities with a seeded generator, so the outcome of a run can be repeated and checked. Further
 * tests drop the receiver to imitate the end of the loop and look at what becomes of tasks pushed
 * or woken afterwards. The last group goes through TestAppContext, where a wake message leads to a
 * drain of the queue, bounded by a time budget, and each run leaves a timing record on its thread.
 */
#include "loom/platform/main_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "loom/app/app.h"
#include "loom/platform/queue_dispatcher.h"
#include "loom/platform/task_timings.h"
#include "loom-testing/test_app_context.h"
#include "xlog/xlog.h"

namespace loom::tests {

using namespace std::chrono_literals;
using platform::MainQueueReceiver;
using platform::MainQueueSender;
using scheduler::Priority;

// Pushes its tasks into a main queue with a fixed priority.
class QueueExecutor final : public scheduler::Executor {
 public:
  // The sender is kept by reference and must outlive the executor and the tasks that may still
  // reschedule through it.
  QueueExecutor(MainQueueSender& sender, Priority priority) : m_sender(sender), m_priority(priority) {}
  void schedule(scheduler::Runnable runnable) override { m_sender.push(std::move(runnable), m_priority); }

 private:
  MainQueueSender& m_sender;
  Priority m_priority;
};

// The log is passed as a pointer because the body runs later, when the runnable is taken; the
// vector has to be alive by then.
scheduler::Task<void> record(std::vector<char>* log, char label) {
  log->push_back(label);
  co_return;
}

// The queue is declared before the executors because they bind to queue.first during
// initialisation. For the same reason a Queues has to stay where it was built: a copy's executors
// would still push into the original's sender.
struct Queues {
  std::pair<MainQueueSender, MainQueueReceiver> queue = platform::main_queue();
  QueueExecutor high {queue.first, Priority::High};
  QueueExecutor medium {queue.first, Priority::Medium};
  QueueExecutor low {queue.first, Priority::Low};
  std::vector<char> log;

  void push(char label) {
    // Labels other than 'h' and 'm' go to the low queue.
    auto& ex = label == 'h' ? high : (label == 'm' ? medium : low);
    scheduler::spawn(ex, record(&log, label)).detach();
  }
  // Takes the receiver as a parameter so that a test decides whose generator makes the choice. The
  // runnable runs before this returns, so the label just taken is log.back(). False means there
  // was nothing to run.
  bool take_with(MainQueueReceiver& receiver) {
    auto result = receiver.try_pop();
    if (!std::holds_alternative<scheduler::Runnable>(result)) return false;
    std::get<scheduler::Runnable>(result).run();
    return true;
  }
};

TEST(MainQueue, SeededGeneratorStartsWhereTheDrawsAreKnown) {
  auto rng = platform::Xoshiro256PlusPlus::seed_from_u64(0);
  // This is 2^64, which scales the 64-bit outputs to fractions between 0 and 1.
  const double range = 18446744073709551616.0;
  EXPECT_NEAR(static_cast<double>(rng.next()) / range, 0.3246, 0.0005);
  EXPECT_NEAR(static_cast<double>(rng.next()) / range, 0.3822, 0.0005);
}

TEST(MainQueueDeathTest, RatioAboveOneStops) {
  auto rng = platform::Xoshiro256PlusPlus::seed_from_u64(0);
  EXPECT_DEATH(platform::gen_ratio(rng, 3, 2), "p=3/2 is outside range \\[0.0, 1.0\\]");
}

TEST(MainQueue, FreshReceiversServeThePrioritiesStrictlyInOrder) {
  Queues q;
  for (char c : std::string("lmhlmh")) q.push(c);
  while (true) {
    // The copy shares the queue but carries its own generator state. q.queue.second itself is not
    // drawn from here, so the passes all start with the same first draw, about 0.3246, which is
    // low enough to pick the highest priority waiting. Reusing one receiver would move on to later
    // draws and mix the order.
    MainQueueReceiver fresh(q.queue.second);
    if (!q.take_with(fresh)) break;
  }
  EXPECT_EQ(std::string(q.log.begin(), q.log.end()), "hhmmll");
}

TEST(MainQueue, OnlyTheLowQueueIsTakenWithoutDrawing) {
  Queues q;
  q.push('l');
  q.push('l');
  MainQueueReceiver receiver(q.queue.second);
  EXPECT_TRUE(q.take_with(receiver));
  EXPECT_TRUE(q.take_with(receiver));
  // The generator did not move: the next pick with high present still
  // sees the first draw (0.32 < 0.6), so high comes out.
  q.push('m');
  q.push('h');
  EXPECT_TRUE(q.take_with(receiver));
  EXPECT_EQ(q.log.back(), 'h');
}

TEST(MainQueue, TwoReceiversMakeTheSameChoices) {
  Queues a;
  Queues b;
  std::string pattern = "hmlhmlhmlmmlllhh";
  for (char c : pattern) {
    a.push(c);
    b.push(c);
  }
  // Both queues are filled completely before either is drained, so the two generators face the
  // same choices in the same order.
  while (a.take_with(a.queue.second)) {
  }
  while (b.take_with(b.queue.second)) {
  }
  EXPECT_EQ(a.log, b.log);
}

TEST(MainQueue, ASeededRunDrawsTheQueuesSixtyThirtyTen) {
  Queues q;
  for (char c : std::string("hml")) q.push(c);
  std::map<char, int> counts;
  constexpr int kTakes = 20000;
  for (int i = 0; i < kTakes; ++i) {
    // The takes go through the original receiver, not a copy, so its generator advances from one
    // pick to the next.
    ASSERT_TRUE(q.take_with(q.queue.second));
    char taken = q.log.back();
    ++counts[taken];
    q.push(taken);  // keep all three queues non-empty
  }
  // With 20000 takes the standard deviation of a share is at most about 0.0035, so 0.02 leaves
  // ample room for chance while still telling the weights apart.
  EXPECT_NEAR(counts['h'] / double(kTakes), 0.60, 0.02);
  EXPECT_NEAR(counts['m'] / double(kTakes), 0.30, 0.02);
  EXPECT_NEAR(counts['l'] / double(kTakes), 0.10, 0.02);
}

TEST(MainQueue, APushWithoutReceiverIsDroppedAtOnce) {
  auto [sender, receiver] = platform::main_queue();
  { auto gone = std::move(receiver); }
  QueueExecutor executor(sender, Priority::Medium);
  bool dropped = false;
  struct Flag {
    bool* f;
    explicit Flag(bool* p) : f(p) {}
    // A moved-from Flag loses its pointer, so the temporaries passed along on the way into the
    // task report nothing and the last holder alone sets the bool.
    Flag(Flag&& o) noexcept : f(std::exchange(o.f, nullptr)) {}
    ~Flag() {
      if (f) *f = true;
    }
  };
  // The Flag is a coroutine parameter and so lives in the task's frame; dropped turning true shows
  // that the frame itself was destroyed during the spawn.
  auto task = scheduler::spawn(executor, [](Flag) -> scheduler::Task<void> { co_return; }(Flag(&dropped)));
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(task.is_finished());  // cancelled
}

// Spawns on `executor` (which sends its runs to `receiver`'s queue) a task
// that waits for a value, runs it to that wait, drops the receiver as the
// loop's end does and sends the value from another thread. Whether the task
// went on.
bool resumed_after_the_loop_ended(scheduler::Executor& executor, MainQueueReceiver receiver) {
  auto [wake, wait] = scheduler::oneshot<int>();
  bool resumed = false;
  // The receiver and the pointer are parameters, not captures: the lambda object is a temporary
  // that dies with this statement, while parameters move into the coroutine frame and survive the
  // suspension.
  auto task = scheduler::spawn(executor, [](scheduler::Receiver<int> wait, bool* resumed) -> scheduler::Task<void> {
    co_await wait;
    *resumed = true;
  }(std::move(wait), &resumed));
  task.detach();
  auto first = receiver.try_pop();
  EXPECT_TRUE(std::holds_alternative<scheduler::Runnable>(first));
  // Returning true makes the caller's EXPECT_FALSE fail too, so a missing first run cannot pass
  // for the expected result.
  if (!std::holds_alternative<scheduler::Runnable>(first)) return true;
  std::get<scheduler::Runnable>(std::move(first)).run();  // suspends on the receiver
  { auto gone = std::move(receiver); }
  // The join makes the send, and the wake it causes, finish before resumed is read, so a plain
  // bool is enough.
  std::thread([&] { wake.send(1); }).join();
  return resumed;
}

// A main-thread task woken by another thread after the loop ended: nobody
// can run it, and its frame may only be destroyed on the main thread, so it
// is left alone instead of stopping the program.
TEST(MainQueue, AMainThreadTaskWokenFromAnotherThreadAfterTheLoopEndedIsLeftAlone) {
  struct LocalQueueExecutor final : scheduler::Executor {
    MainQueueSender* sender;
    explicit LocalQueueExecutor(MainQueueSender* s) : sender(s) {}
    void schedule(scheduler::Runnable runnable) override { sender->push(std::move(runnable), Priority::Medium); }
    bool is_local() const override { return true; }
  };
  auto [sender, receiver] = platform::main_queue();
  LocalQueueExecutor executor(&sender);
  // The receiver is moved in, so the test keeps none of its own and the helper's drop really
  // leaves the queue without one.
  EXPECT_FALSE(resumed_after_the_loop_ended(executor, std::move(receiver)));
}

// The same through the dispatcher, as the foreground executor sends its
// runs.
TEST(MainQueue, AMainThreadTaskWokenThroughTheDispatcherAfterTheLoopEndedIsLeftAlone) {
  struct NoPorts final : platform::DispatcherPorts {
    // Reports success without posting a message, so nothing drains the queue here and the helper's
    // try_pop takes the first run by hand.
    bool post_wake(std::uint64_t) override { return true; }
    void run_on_pool(scheduler::Runnable, Priority) override {}
    void run_after(platform::Duration, scheduler::Runnable) override {}
  };
  struct ForegroundLike final : scheduler::Executor {
    platform::QueueDispatcher* dispatcher;
    explicit ForegroundLike(platform::QueueDispatcher* d) : dispatcher(d) {}
    void schedule(scheduler::Runnable runnable) override {
      dispatcher->dispatch_on_main_thread(std::move(runnable), Priority::Medium);
    }
    bool is_local() const override { return true; }
  };
  auto [sender, receiver] = platform::main_queue();
  // This thread is named as the main thread, so the send in the helper's second thread arrives
  // from a foreign one.
  platform::QueueDispatcher dispatcher(std::move(sender), std::this_thread::get_id(), 7, std::make_shared<NoPorts>());
  ForegroundLike executor(&dispatcher);
  EXPECT_FALSE(resumed_after_the_loop_ended(executor, std::move(receiver)));
}

TEST(MainQueueDeathTest, RealtimeAudioIsNeverQueued) {
  EXPECT_DEATH(
      {
        Queues q;
        QueueExecutor realtime(q.queue.first, Priority::RealtimeAudio);
        scheduler::spawn(realtime, record(&q.log, 'x')).detach();
      },
      "internal error: entered unreachable code: Realtime audio priority runs on a dedicated thread and is never "
      "queued");
}

// ---- The drain and the dispatcher, through the test platform

TEST(MainThreadPump, AFloodOfDispatchesPostsOneWakeMessage) {
  loom_testing::TestAppContext cx;
  int ran = 0;
  cx.update([&](app::App& app) {
    for (int i = 0; i < 5; ++i) {
      app.spawn([&ran](app::AsyncApp) -> scheduler::Task<void> {
           ++ran;
           co_return;
         })
          .detach();
    }
  });
  // The first dispatch posts the wake, and the other four find it still pending and add just their
  // runnables. The single drain then runs all five.
  EXPECT_EQ(cx.platform().wake_messages_posted(), 1u);
  EXPECT_TRUE(cx.platform().wake_pending());
  cx.run_until_parked();
  EXPECT_EQ(ran, 5);
  EXPECT_FALSE(cx.platform().wake_pending());
}

TEST(MainThreadPump, TheDrainStopsAtItsTenMillisecondBudgetAndPostsAgain) {
  loom_testing::TestAppContext cx;
  std::vector<int> order;
  auto* platform = &cx.platform();
  cx.update([&](app::App& app) {
    for (int i = 0; i < 4; ++i) {
      app.spawn([&order, platform, i](app::AsyncApp) -> scheduler::Task<void> {
           order.push_back(i);
           // A long task: the virtual clock moves 6 ms.
           platform->advance_clock_without_running(6ms);
           co_return;
         })
          .detach();
    }
  });
  // The budget is looked at between tasks, not during one: after the first, 6 ms have passed and
  // the drain goes on, and the second brings it to 12. A long task can therefore overrun the
  // budget.
  EXPECT_TRUE(cx.platform().pump_one_message());
  EXPECT_EQ(order, (std::vector<int> {0, 1}));  // 12 ms >= 10 ms after the second
  EXPECT_EQ(cx.platform().budget_hits(), 1u);
  // Without a new wake, tasks 2 and 3 would stay in the queue with nothing to start another drain.
  EXPECT_TRUE(cx.platform().wake_pending());
  cx.run_until_parked();
  EXPECT_EQ(order, (std::vector<int> {0, 1, 2, 3}));
}

TEST(MainThreadPump, AWrongValidationNumberIsLoggedAndIgnored) {
  loom_testing::TestAppContext cx;
  // The capture has to exist before the messages are pumped, or the log line would be missed.
  xlog::ScopedCapture capture;
  bool ran = false;
  cx.update([&](app::App& app) {
    app.spawn([&ran](app::AsyncApp) -> scheduler::Task<void> {
         ran = true;
         co_return;
       })
        .detach();
  });
  // This forged wake carries zeros in place of a valid validation number. The task queued above
  // must still run, through the wake its own spawn posted.
  cx.platform().post_message({loom_testing::TestPlatform::kRunQueued, 0, 0});
  EXPECT_TRUE(cx.platform().pump_messages());  // the bad one first, then the real one
  EXPECT_TRUE(capture.contains("loom::platform", "Wrong validation number while processing message: 1027"));
  EXPECT_TRUE(ran);
}

TEST(TaskTimings, EveryRunLeavesOneRecordWithItsSpawnLocation) {
  loom_testing::TestAppContext cx;
  // Timings are kept for each thread separately, so a new thread that has run no tasks starts with
  // an empty list and a zero count.
  std::thread([] {
    auto timings = platform::current_thread_timings();
    EXPECT_TRUE(timings.timings.empty());
    EXPECT_EQ(timings.total_pushed, 0u);
  }).join();
  // Tests that ran earlier on this thread may have left records, so the check below compares
  // against this count and not against zero.
  const auto before = platform::current_thread_timings().total_pushed;
  cx.update([](app::App& app) { app.spawn([](app::AsyncApp) -> scheduler::Task<void> { co_return; }).detach(); });
  cx.run_until_parked();
  auto timings = platform::current_thread_timings();
  EXPECT_EQ(timings.total_pushed, before + 1);
  ASSERT_FALSE(timings.timings.empty());
  // The recorded location is that of the spawn call in this test, not a place inside the
  // scheduler.
  EXPECT_TRUE(std::string(timings.timings.back().location.file_name()).ends_with("main_queue_test.cpp"));
  EXPECT_TRUE(timings.timings.back().end.has_value());
}

}  // namespace loom::tests
