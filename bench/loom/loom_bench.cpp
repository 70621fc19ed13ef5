// Benchmarks of the framework core: entity updates through the effect
// cycle, foreground task throughput and timer wake-up latency.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <thread>

#include "common/brief_run.h"
#include "loom/app/app.h"
#include "loom-testing/test_app_context.h"
#include "loom/platform/thread_pool.h"
#include "scheduler/block_on.h"

namespace {

using loom::app::App;
using loom::app::AsyncApp;
using loom::app::Context;
using loom::executor::Task;

struct Counter {
  int value = 0;
};

// One update of an entity that has one observer, then the effect flush
// that delivers the notification.
void BM_EntityUpdateWithObserverAndFlush(benchmark::State& state) {
  loom_testing::TestAppContext cx;
  int observed = 0;
  auto counter = cx.update([](App& app) { return app.new_entity<Counter>([](Context<Counter>&) { return Counter {}; }); });
  // The subscription stays in a local for the whole loop, and its callback counts into observed by
  // reference.
  auto subscription = cx.update([&](App& app) {
    return app.observe(counter, [&](loom::entity::Entity<Counter>, App&) { ++observed; });
  });
  // The loop borrows the app from its cell instead of going through cx.update, so the flush is an
  // explicit step of the timed body.
  auto cell = cx.cell();
  for (auto _ : state) {
    // The borrow covers both the update and the flush, and ends with the iteration so that the
    // next one can borrow again.
    auto borrow = cell->borrow_mut();
    App& app = borrow.app();
    // The inner cx is the context of the counter entity and hides the test context of the same
    // name.
    counter.update(app, [](Counter& c, Context<Counter>& cx) {
      ++c.value;
      cx.notify();
    });
    app.flush_effects();
  }
  benchmark::DoNotOptimize(observed);
  // Each iteration notifies once and flushes once, so any other total means that notifications
  // were lost, merged or repeated.
  if (observed != static_cast<int>(state.iterations())) state.SkipWithError("observer missed updates");
}
BENCHMARK(BM_EntityUpdateWithObserverAndFlush);

// 100,000 foreground tasks spawned, then run by the main-thread drain.
void BM_SpawnAndRun100kForegroundTasks(benchmark::State& state) {
  constexpr int kTasks = 100'000;
  loom_testing::TestAppContext cx;
  auto foreground = cx.update([](App& app) { return app.foreground_executor(); });
  for (auto _ : state) {
    int ran = 0;
    for (int i = 0; i < kTasks; ++i) {
      // The pointer is passed as an argument, not captured. The closure is a temporary that dies
      // at the end of this statement, while a coroutine keeps its parameters in its own frame
      // until it runs.
      foreground.spawn([](int* ran) -> Task<void> {
        ++*ran;
        co_return;
      }(&ran)).detach();
    }
    // The tasks write to ran, a local of this iteration, so they all have to run here before it
    // goes out of scope. Spawning and running are both timed.
    cx.run_until_parked();
    if (ran != kTasks) state.SkipWithError("tasks missing");
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_SpawnAndRun100kForegroundTasks)->Unit(benchmark::kMillisecond);

// From arming a 1 ms background timer to the awaiting thread running
// again, minus the 1 ms: the wake-up latency through the timer thread, the
// pool and the waker.
void BM_TimerWakeUpLatency(benchmark::State& state) {
  auto [sender, receiver] = loom::platform::main_queue();
  auto ports = std::make_shared<loom::platform::ThreadedPorts>(2, [](std::uint64_t) { return true; });
  auto dispatcher = std::make_shared<loom::platform::QueueDispatcher>(std::move(sender), std::this_thread::get_id(),
                                                                      1, ports);
  auto executors = loom::executor::make_executors(dispatcher);
  constexpr auto kDelay = std::chrono::milliseconds(1);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scheduler::block_on(executors.background.timer(kDelay));
    // Only the excess over the requested delay is kept: a wait of 1,080 µs counts as 80 µs.
    const auto late = std::chrono::steady_clock::now() - start - kDelay;
    state.SetIterationTime(std::chrono::duration<double>(late).count());
  }
}
// Manual time reports the lateness passed to SetIterationTime instead of the full wait. The
// iteration count is fixed because the library would otherwise choose it from those small reported
// times, although each iteration really takes at least 1 ms.
BENCHMARK(BM_TimerWakeUpLatency)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(brief_run::iterations(500));

}  // namespace

namespace {

// BenchTarget is the action that is dispatched and counted. BenchOther only fills the keymap, and
// no node of the tree listens for it.
LOOM_ACTION(BenchTarget, "bench::Target");
LOOM_ACTION(BenchOther, "bench::Other");

// A key press resolved and dispatched through a 50-deep dispatch tree (one
// key context per level, the focused element innermost) against 500 bindings.
void BM_KeyDispatchDeepTree(benchmark::State& state) {
  constexpr int kDepth = 50;
  constexpr int kBindings = 500;
  loom_testing::TestAppContext cx;
  std::optional<loom::focus::FocusHandle> focus;
  int handled = 0;
  cx.update([&](App& app) {
    focus = app.focus_handle();
    std::vector<loom::keymap::KeyBinding> bindings;
    const char* keys[] = {"ctrl-", "alt-", "ctrl-shift-", "alt-shift-", "fn-"};
    // Adds 499 filler bindings; the one that matches the key press is appended after the loop and
    // makes 500.
    for (int i = 0; i < kBindings - 1; ++i) {
      // The remainder picks the modifier and the quotient the letter, giving 130 different
      // keystrokes before they repeat. For i = 6 this is "alt-b" in the context "Level6 &&
      // !Modal". None of them is ctrl-enter.
      std::string keystroke = std::string(keys[i % 5]) + char('a' + (i / 5) % 26);
      std::string context = "Level" + std::to_string(i % kDepth);
      if (i % 3 == 0) context += " && !Modal";
      bindings.push_back(
          loom::keymap::KeyBinding::create(keystroke, std::make_unique<BenchOther>(), context).value());
    }
    // Names the outermost and the innermost level, so the match depends on both ends of the
    // context path. Level49 is kDepth - 1 and has to follow it if the depth changes.
    bindings.push_back(loom::keymap::KeyBinding::create("ctrl-enter", std::make_unique<BenchTarget>(),
                                                        "Level0 > Level49").value());
    app.bind_keys(std::move(bindings));
  });
  loom::window::WindowBuilder builder;
  builder.build_root_view = [&](loom::window::Window&, App&) -> loom::window::Window::Renderer {
    return [&](loom::window::Window& w, App&) {
      // A std::function, so that the lambda can call itself by name. Each level opens its child
      // inside its own with_node callback, which is what nests the 50 nodes.
      std::function<void(int)> level = [&](int depth) {
        w.with_node([&] {
          w.set_key_context(loom::keymap::KeyContext::parse("Level" + std::to_string(depth)).value());
          if (depth + 1 < kDepth) {
            level(depth + 1);
          } else {
            // Reached only at depth 49, so the focus and the listener both belong to the innermost
            // node.
            w.register_focus(*focus);
            // The handler ignores the phase and counts every call; the check after the loop
            // expects two calls per press.
            w.on_action<BenchTarget>([&](const BenchTarget&, loom::window::DispatchPhase, loom::window::Window&, App&) {
              ++handled;
            });
          }
        });
      };
      level(0);
    };
  };
  auto handle = cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
  cx.update([&](App& app) {
    (void)app.update_window(handle, [&](loom::window::Window& w, App& app) { w.focus(*focus, app); });
  });
  cx.run_until_parked();
  auto* window = cx.platform().window(handle);
  const loom::window::PlatformInput press =
      loom::window::KeyDownEvent {loom::keyboard::Keystroke::parse("ctrl-enter").value(), false, false};
  window->simulate_input(press);  // draws the frame once
  // Discards the calls made by the warm-up press, so the final count covers the timed presses
  // only.
  handled = 0;
  for (auto _ : state) {
    auto result = window->simulate_input(press);
    benchmark::DoNotOptimize(result);
  }
  if (handled != static_cast<int>(state.iterations() * 2)) state.SkipWithError("action not dispatched");
  focus.reset();
}
BENCHMARK(BM_KeyDispatchDeepTree)->Unit(benchmark::kMicrosecond);

}  // namespace
