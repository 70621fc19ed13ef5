/*
 * Checks how tasks run on the foreground loop and in the background, what dropping or cancelling a
 * task does, and how the app quits and restarts. Tasks are queued when spawned and run when
 * run_until_parked or advance_clock drives the test platform, so the tests decide when progress
 * happens and look at the state in between. One-shot channels hold a task at a chosen point or
 * wake it from another thread. The quit tests call the platform's quit handler directly and read
 * the captured log to see whether the wait for observers timed out.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "loom/app/app.h"
#include "loom/app/app_manager.h"
#include "loom-testing/test_app_context.h"
#include "scheduler/oneshot.h"
#include "xlog/xlog.h"

namespace loom::tests {

using namespace std::chrono_literals;
using app::App;
using app::AsyncApp;
using app::Context;
using entity::Entity;
using executor::Task;

struct Value {
  int value = 0;
};

// Sets a flag when destroyed, which shows when a coroutine's parameters or locals are freed.
struct DropFlag {
  bool* flag;
  explicit DropFlag(bool* f) : flag(f) {}
  // Moving passes on the duty and leaves the source with a null pointer, so the flag is set by the
  // last holder and not by the emptied temporaries.
  DropFlag(DropFlag&& o) noexcept : flag(std::exchange(o.flag, nullptr)) {}
  ~DropFlag() {
    if (flag) *flag = true;
  }
};

TEST(Executor, ForegroundTasksRunOnTheLoopAndReenterThroughTheirWeakApp) {
  loom_testing::TestAppContext cx;
  auto value = cx.update([](App& app) { return app.new_entity<Value>([](Context<Value>&) { return Value {}; }); });
  auto task = cx.update([&](App& app) {
    return app.spawn([value](AsyncApp async) -> Task<int> {
      // Returns a result and not a plain value, since the app may be gone by the time the task
      // runs; here it is alive, so value() is enough.
      auto result = async.update([&](App& app) {
        value.update(app, [](Value& v, Context<Value>&) { v.value = 7; });
        return 3;
      });
      co_return result.value();
    });
  });
  EXPECT_FALSE(task.is_finished());  // queued, never run inline
  cx.run_until_parked();
  ASSERT_TRUE(task.is_finished());
  EXPECT_EQ(task.take_output(), 3);
  cx.update([&](App& app) { EXPECT_EQ(value.read(app).value, 7); });
}

TEST(Executor, BackgroundResultReturnsToAForegroundAwaiter) {
  loom_testing::TestAppContext cx;
  auto task = cx.update([](App& app) {
    // The background task is moved into the foreground one, which then owns it and awaits it on
    // the loop: 20 + 1 = 21.
    auto background = app.background_executor().spawn([]() -> Task<int> { co_return 20; });
    return app.spawn([background = std::move(background)](AsyncApp) mutable -> Task<int> {
      co_return co_await background + 1;
    });
  });
  cx.run_until_parked();
  EXPECT_EQ(task.take_output(), 21);
}

TEST(Executor, ZeroTimerIsReadyAndADelayedOneFiresOnlyAfterTheClockMoves) {
  loom_testing::TestAppContext cx;
  auto executor = cx.update([](App& app) { return app.background_executor(); });
  auto zero = executor.timer(0ns);
  EXPECT_TRUE(zero.is_finished());
  // A zero wait is complete at once and never becomes a platform timer, so the clock need not
  // move.
  EXPECT_EQ(cx.platform().pending_timers(), 0u);
  bool fired = false;
  // The task is kept in waiter because dropping it would cancel the wait before the timer fires.
  auto waiter = cx.update([&](App& app) {
    return app.spawn([&fired, executor](AsyncApp) -> Task<void> {
      co_await executor.timer(50ms);
      fired = true;
    });
  });
  cx.run_until_parked();
  EXPECT_FALSE(fired);
  cx.advance_clock(49ms);
  // At 49 of 50 ms the task must still be waiting; the next millisecond reaches the deadline
  // exactly, and that counts as due.
  EXPECT_FALSE(fired);
  cx.advance_clock(1ms);
  EXPECT_TRUE(fired);
}

TEST(Executor, DroppingATimersTaskCancelsTheWaitAndTheDelayedRunOnlyFreesIt) {
  loom_testing::TestAppContext cx;
  auto executor = cx.update([](App& app) { return app.background_executor(); });
  { auto timer = executor.timer(10ms); }
  cx.run_until_parked();
  // Dropping the task does not withdraw the platform's timer; it stays pending until its time
  // comes.
  EXPECT_EQ(cx.platform().pending_timers(), 1u);
  cx.advance_clock(10ms);
  EXPECT_EQ(cx.platform().pending_timers(), 0u);
  // The timer's late run only let go of the cancelled task and queued no further background work.
  EXPECT_EQ(cx.platform().pending_background(), 0u);
}

TEST(Executor, ADroppedForegroundTaskIsDroppedOnTheMainThreadWithoutRunning) {
  loom_testing::TestAppContext cx;
  bool polled = false;
  bool dropped = false;
  cx.update([&](App& app) {
    // The lambda is called on the spot, and the DropFlag is a parameter, so it lives in the
    // coroutine's own frame. The flag therefore reports when that frame is freed.
    auto task = app.foreground_executor().spawn([](bool* polled, DropFlag) -> Task<void> {
      *polled = true;
      co_return;
    }(&polled, DropFlag(&dropped)));
  });
  // The task handle went away with the callback, but the queued run still keeps the frame; it is
  // freed when the loop reaches it.
  EXPECT_FALSE(dropped);
  cx.run_until_parked();
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(polled);
}

TEST(Executor, CancellingASuspendedTaskRunsItsLocalsDestructorsAndNeverResumes) {
  loom_testing::TestAppContext cx;
  bool local_dropped = false;
  bool resumed = false;
  auto [tx, rx] = scheduler::oneshot<int>();
  auto task = cx.update([&, rx = std::move(rx)](App& app) mutable {
    return app.spawn([&, rx = std::move(rx)](AsyncApp) mutable -> Task<void> {
      DropFlag local(&local_dropped);
      co_await rx;
      resumed = true;
    });
  });
  // Runs the task up to its await, so that the local exists and the coroutine is truly suspended
  // when it is cancelled.
  cx.run_until_parked();
  // Assigning an empty task drops the old one, which cancels it. The following run of the loop
  // gives it the chance to be freed.
  task = Task<void>();
  cx.run_until_parked();
  EXPECT_TRUE(local_dropped);
  // Sent after the cancellation, so there is no awaiting coroutine left to wake.
  tx.send(1);
  cx.run_until_parked();
  EXPECT_FALSE(resumed);
}

TEST(Executor, AWakeFromAnotherThreadResumesTheTaskOnTheMainThread) {
  loom_testing::TestAppContext cx;
  auto [tx, rx] = scheduler::oneshot<int>();
  const auto main = std::this_thread::get_id();
  auto task = cx.update([&, rx = std::move(rx)](App& app) mutable {
    return app.spawn([rx = std::move(rx), main](AsyncApp) mutable -> Task<bool> {
      auto v = co_await rx;
      // True only if the value arrived and the code after the await runs on the thread that
      // spawned the task, not on the sender's.
      co_return v == 5 && std::this_thread::get_id() == main;
    });
  });
  cx.run_until_parked();
  // Joining before the loop runs again makes sure the wake has been queued by then.
  std::thread([tx = std::move(tx)]() mutable { tx.send(5); }).join();
  cx.run_until_parked();
  ASSERT_TRUE(task.is_finished());
  EXPECT_TRUE(task.take_output());
}

TEST(Executor, UpdatesThroughAWeakAppFailOnceTheAppIsReleased) {
  // Held by pointer so that the app can be destroyed while the async handle is kept.
  auto cx = std::make_unique<loom_testing::TestAppContext>();
  auto weak = cx->to_async();
  cx.reset();
  auto result = weak.update([](App&) { return 1; });
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().display(), "app was released");
  // A callback without a result reports the failure in the same way, so callers can detect it
  // there too.
  EXPECT_TRUE(weak.update([](App&) {}).is_error());
  auto window = weak.update_window(window::AnyWindowHandle {}, [](window::Window&, App&) {});
  EXPECT_EQ(window.error().display(), "app was released");
}

TEST(Executor, UpdateWindowOfAMissingWindowFails) {
  loom_testing::TestAppContext cx;
  auto result = cx.update([](App& app) {
    return app.update_window(window::AnyWindowHandle {{0, 1}, {}}, [](window::Window&, App&) {});
  });
  ASSERT_TRUE(result.is_error());
  // The app is alive here, so the error is about the window; compare the message of the test
  // above.
  EXPECT_EQ(result.error().display(), "window is released");
}

// The refusal comes as the task is spawned, so neither a run of the loop nor the task's body is
// needed to reach it.
TEST(ExecutorDeathTest, RealtimeAudioIsRefusedByDispatch) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](App& app) {
          auto task = app.background_executor().spawn_with_priority(scheduler::Priority::RealtimeAudio,
                                                                    []() -> Task<void> { co_return; });
        });
      },
      "RealtimeAudio priority should use spawn_realtime, not dispatch");
}

// The task belongs to the thread that spawned it, and here another thread drives the loop. The
// pattern leaves the start of the path open, as it depends on where the sources are built.
TEST(ExecutorDeathTest, AForegroundTaskRunOnAnotherThreadStopsWithItsSpawnLocation) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        auto task = cx.update([](App& app) { return app.spawn([](AsyncApp) -> Task<void> { co_return; }); });
        std::thread([&] { cx.run_until_parked(); }).join();
      },
      "local task polled by a thread that didn't spawn it. Task spawned at .*executor_test.cpp");
}

TEST(ExecutorDeathTest, AwaitingATaskAgainAfterItsOutputStops) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        auto task = cx.update([](App& app) {
          auto inner = app.background_executor().spawn([]() -> Task<int> { co_return 1; });
          return app.spawn([inner = std::move(inner)](AsyncApp) mutable -> Task<int> {
            int a = co_await inner;
            // The first await took the output out of the task, so a second one has nothing to
            // return and stops while the loop is running.
            int b = co_await inner;
            co_return a + b;
          });
        });
        cx.run_until_parked();
      },
      "Task polled after completion");
}

// ---- Quit

TEST(Quit, WithNoObserversWindowsGoAndNothingIsLogged) {
  loom_testing::TestAppContext cx;
  // Set up before the quit so that it is already listening when the handler runs.
  xlog::ScopedCapture capture;
  cx.update([](App& app) { app::app_manager::handle_platform_quit(app); });
  EXPECT_FALSE(capture.contains("loom::app::app_manager::app_manager", "timed out waiting on app_will_quit"));
}

TEST(Quit, AnObserverFinishingFromBackgroundWorkEndsTheWaitWithoutALogLine) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  auto [tx, rx] = scheduler::oneshot<int>();
  // The send comes after about 5 ms, well inside the 100 ms the quit waits at least, so the
  // observer finishes in time.
  std::thread worker([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(5ms);
    tx.send(1);
  });
  auto sub = cx.update([&, rx = std::move(rx)](App& app) mutable {
    return app.on_app_quit([rx = std::move(rx)](App&) mutable -> Task<void> {
      // The receiver is passed as a parameter so that it lives in the coroutine's frame; a capture
      // would belong to the closure instead.
      return [](scheduler::Receiver<int> rx) -> Task<void> { co_await rx; }(std::move(rx));
    });
  });
  cx.update([](App& app) { app::app_manager::handle_platform_quit(app); });
  worker.join();
  EXPECT_FALSE(capture.contains("loom::app::app_manager::app_manager", "timed out waiting on app_will_quit"));
}

TEST(Quit, AnObserverThatNeverFinishesIsCutOffAndLogged) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  bool local_dropped = false;
  // The sender stays alive and unused to the end of the test, so the receiver gets neither a value
  // nor a closed channel and the observer really never finishes.
  auto [tx, rx] = scheduler::oneshot<int>();
  auto sub = cx.update([&, rx = std::move(rx)](App& app) mutable {
    return app.on_app_quit([&, rx = std::move(rx)](App&) mutable -> Task<void> {
      return [](bool* flag, scheduler::Receiver<int> rx) -> Task<void> {
        DropFlag local(flag);
        co_await rx;
      }(&local_dropped, std::move(rx));
    });
  });
  const auto start = std::chrono::steady_clock::now();
  cx.update([](App& app) { app::app_manager::handle_platform_quit(app); });
  // Measured on the real clock: the quit blocks for real time, and moving the test clock plays no
  // part.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_TRUE(capture.contains("loom::app::app_manager::app_manager", "timed out waiting on app_will_quit"));
  EXPECT_TRUE(local_dropped);  // the unfinished future was dropped
}

TEST(Quit, SpawningOnTheMainThreadDuringTheWaitIsLoggedAndDoesNotRun) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  bool ran = false;
  auto sub = cx.update([&](App& app) {
    return app.on_app_quit([&](App& app) -> Task<void> {
      // The future, polled during the wait, spawns.
      return [](App* app, bool* ran) -> Task<void> {
        app->spawn([ran](AsyncApp) -> Task<void> {
              *ran = true;
              co_return;
            })
            .detach();
        co_return;
      }(&app, &ran);
    });
  });
  cx.update([](App& app) { app::app_manager::handle_platform_quit(app); });
  // The spawn is refused with a log line and not with a stop, so the observer itself still runs to
  // its end.
  EXPECT_FALSE(ran);
  EXPECT_TRUE(capture.contains("loom::app::app::executor", "Can't spawn on main thread after on_app_quit"));
}

TEST(Quit, AQuitObserverRegisteredWhileQuittingIsNeverCalled) {
  loom_testing::TestAppContext cx;
  int late_calls = 0;
  // Kept outside the callback so that the late registration is still in place when the quit goes
  // on; otherwise the test could pass merely because it had been dropped.
  std::optional<subscription::Subscription> late;
  auto sub = cx.update([&](App& app) {
    return app.on_app_quit([&](App& app) -> Task<void> {
      late = app.on_app_quit([&](App&) -> Task<void> {
        ++late_calls;
        return Task<void>::ready();
      });
      return Task<void>::ready();
    });
  });
  cx.update([](App& app) { app::app_manager::handle_platform_quit(app); });
  EXPECT_EQ(late_calls, 0);
  late.reset();  // only its flag changes
}

TEST(Quit, ThePlatformRunLoopEndsAfterQuitAndRunsTheQuitHookOnce) {
  loom_testing::TestAppContext cx;
  int quit_calls = 0;
  auto sub = cx.update([&](App& app) {
    return app.on_app_quit([&](App&) -> Task<void> {
      ++quit_calls;
      return Task<void>::ready();
    });
  });
  // Quitting from inside the run callback has to make run return; if it did not, the test would
  // hang here.
  cx.platform().run([&] { cx.update([](App& app) { app.quit(); }); });
  EXPECT_TRUE(cx.platform().quit_requested());
  EXPECT_EQ(quit_calls, 1);
  cx.platform().finish_run();
  // The hook already ran as part of the quit, so finishing the run must not call it a second time.
  EXPECT_EQ(quit_calls, 1);
}

TEST(Platform, KeyboardLayoutChangeReachesObservers) {
  loom_testing::TestAppContext cx;
  std::string seen;
  auto sub = cx.update([&](App& app) {
    return app.on_keyboard_layout_change([&](App& app) {
      // The callback gets no layout as an argument; it reads the current one from the app, which
      // must be up to date by the time observers are called.
      seen = app.keyboard_layout().name;
      return true;
    });
  });
  cx.platform().set_keyboard_layout({"00000407", "German"});
  // The observer is checked only after the loop has run, so the change may be delivered by queued
  // work.
  cx.run_until_parked();
  EXPECT_EQ(seen, "German");
}

TEST(Platform, RestartWalksObserversThenRestartsFromTheProgramPath) {
  loom_testing::TestAppContext cx;
  int observed = 0;
  auto sub = cx.update([&](App& app) {
    return app.on_app_restart([&](App&) {
      ++observed;
      return true;
    });
  });
  cx.update([](App& app) { app.restart(); });
  EXPECT_EQ(observed, 1);
  // The test platform records the path it is asked to restart from, so the request can be checked
  // without starting another process.
  EXPECT_EQ(cx.platform().restart_path(), "/usr/bin/quorvel-test");
}

}  // namespace loom::tests
