#pragma once
// The application's asynchronous I/O runtime (libs/io-runtime, held as the
// AsyncRuntime global) and the bridge from UI tasks to it. All network,
// database and file work runs on the runtime; UI code hands it a coroutine
// and awaits the result as a task of its own.
//
//   xruntime::init(app);                           // once, at start-up: the AsyncRuntime global
//   auto rows = co_await xruntime::spawn_runtime(app, [db]() -> scheduler::Task<Rows> {
//     co_return co_await db.query(...);            // runs on a runtime worker
//   });
//   xruntime::spawn_runtime_task(app, load(), [](Rows rows, loom::app::App& app) { show(rows, app); }).detach();
//
// Dropping the task that spawn_runtime returned cancels the runtime work:
// its coroutine frame is destroyed on the runtime, so work started through
// the bridge never outlives the task awaiting it. Work handed to the runtime
// moves to another thread and must not touch entities.
//
// At quit, once the message loop has ended, `drain(app)` gives the work in
// flight a bounded time to finish and then shuts the runtime down. Work cut
// off there ends its bridge as cancelled: the tasks awaiting it are never
// resumed (nothing runs on the main thread any more) and go with their
// executors' queues. Runtime work that is cancelled otherwise while awaited
// is a fault and stops the program.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

#include "io-runtime/runtime.h"
#include "loom/app/app.h"
#include "scheduler/oneshot.h"
#include "scheduler/task.h"
#include "scheduler/timer.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"
#include "xstd/result.h"

namespace xruntime {

// The application global that owns the runtime: 5 workers, I/O, timers and
// a blocking pool. Dropping it shuts the runtime down.
class AsyncRuntime {
 public:
  explicit AsyncRuntime(std::unique_ptr<io_runtime::Runtime> runtime) : m_runtime(std::move(runtime)) {}
  AsyncRuntime(AsyncRuntime&&) noexcept = default;
  AsyncRuntime& operator=(AsyncRuntime&&) noexcept = default;

  io_runtime::Runtime& runtime() const { return *m_runtime; }
  scheduler::Executor& executor() const { return m_runtime->executor(); }

 private:
  std::unique_ptr<io_runtime::Runtime> m_runtime;
};

// How long `drain` waits for the work in flight, after the quit hooks.
inline constexpr std::chrono::milliseconds kDrainLimit { 100 };

// Builds the runtime: 5 workers; stops the program with "runtime should be
// initialized" when it cannot be built.
AsyncRuntime make_runtime();
// Stores a new runtime as the AsyncRuntime global (dropping an earlier one)
// and logs that it is initialized.
void init(loom::app::App& app);
// The AsyncRuntime global; stops the program when it is missing.
const AsyncRuntime& global_runtime(const loom::app::App& app);
// Drains the AsyncRuntime global, when there is one (see above), and logs
// how much work it cut off. The global stays, shut down.
void drain(loom::app::App& app, std::chrono::milliseconds limit = kDrainLimit);

namespace detail {

template <class T>
using TaskValue = typename std::invoke_result_t<T&>::value_type;

template <class R>
using Slot = std::conditional_t<std::is_void_v<R>, scheduler::Unit, R>;

[[noreturn]] void panic_runtime_failed();

// Counted as in flight until it has sent (or its frame goes unfinished);
// the finished frame itself stays until the bridge goes.
template <class F>
scheduler::Task<void> run_and_send(F f, scheduler::Sender<Slot<TaskValue<F>>> tx, io_runtime::Runtime::WorkGuard in_flight) {
  using R = TaskValue<F>;
  io_runtime::Runtime::WorkGuard counted = std::move(in_flight);
  if constexpr (std::is_void_v<R>) {
    co_await f();
    tx.send(scheduler::Unit{});
  } else {
    tx.send(co_await f());
  }
  { auto done = std::move(counted); }
}

// Awaits the runtime task's output. Holding `work` is what ties the runtime
// task to this one: destroying the bridge destroys the handle, which
// cancels the runtime task.
template <class R>
scheduler::Task<R> bridge(scheduler::Task<void> work, scheduler::Receiver<Slot<R>> rx,
                          std::shared_ptr<const std::atomic<bool>> stopped) {
  auto value = co_await rx;
  if (!value) {
    // Cut off by the shutdown at quit: nobody waits for the result any more.
    if (stopped->load(std::memory_order_acquire)) co_await scheduler::cancel_current();
    panic_runtime_failed();
  }
  (void)work;
  if constexpr (!std::is_void_v<R>) co_return std::move(*value);
}

void log_released(const std::source_location& location, const std::string& text);

}  // namespace detail

// Spawns `f` (a callable returning a Task) on the runtime at once and returns
// a lazy task that yields its output. `f` and its output move to another
// thread and must not touch UI state.
template <class F>
auto spawn_runtime(const AsyncRuntime& runtime, F f, std::source_location location = std::source_location::current())
    -> scheduler::Task<detail::TaskValue<F>> {
  using R = detail::TaskValue<F>;
  auto channel = scheduler::oneshot<detail::Slot<R>>();
  auto work = scheduler::spawn(
      runtime.executor(),
      detail::run_and_send(std::move(f), std::move(channel.first), runtime.runtime().track_work()), location);
  return detail::bridge<R>(std::move(work), std::move(channel.second), runtime.runtime().stopped_flag());
}

// As above, with the bridge itself spawned on `background` (the UI
// framework's background executor) at medium priority.
template <class F>
auto spawn_runtime(const AsyncRuntime& runtime, scheduler::Executor& background, F f,
                   std::source_location location = std::source_location::current())
    -> scheduler::Task<detail::TaskValue<F>> {
  return scheduler::spawn_task(background, spawn_runtime(runtime, std::move(f), location), scheduler::Priority::Medium,
                               location);
}

namespace detail {

template <class R>
scheduler::Task<Slot<R>> await_slot(scheduler::Task<R> task) {
  if constexpr (std::is_void_v<R>) {
    co_await task;
    co_return scheduler::Unit{};
  } else {
    co_return co_await task;
  }
}

// Runs the continuation inside an update of the application.
template <class R, class WeakApp, class Continuation>
auto continue_with(WeakApp& app, Continuation& continuation, Slot<R>& value) {
  return app.update([&](auto& cx) {
    auto call = [&]() -> decltype(auto) {
      if constexpr (std::is_void_v<R>) {
        return continuation(cx);
      } else {
        return continuation(std::move(value), cx);
      }
    };
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      return scheduler::Unit{};
    } else {
      return call();
    }
  });
}

template <class R, class WeakApp, class Continuation>
using ContinueResult = typename decltype(continue_with<R>(std::declval<WeakApp&>(), std::declval<Continuation&>(),
                                                          std::declval<Slot<R>&>()))::value_type;

template <class R, class WeakApp, class Continuation>
scheduler::Task<std::optional<ContinueResult<R, WeakApp, Continuation>>> run_continuation(
    scheduler::Task<R> bridged, WeakApp app, Continuation continuation, std::source_location location) {
  Slot<R> value = co_await await_slot<R>(std::move(bridged));
  auto updated = continue_with<R>(app, continuation, value);
  if (!updated) {
    log_released(location, updated.error().debug());
    co_return std::nullopt;
  }
  co_return std::move(updated).value();
}

}  // namespace detail

// Runs `work` through spawn_runtime, then applies the continuation on `main`
// (the main-thread executor) inside an update of the application, reached
// through `app`, a weak application handle: `app.update(fn)` runs fn with the
// application context and yields xstd::Result of its result, or fails with
// "app was released" when the application is gone. Then the error is logged
// at error level, attributed to the caller, the continuation does not run
// and the task yields nothing. The continuation is called as
// `continuation(result, cx)`, or `continuation(cx)` for void work; a void
// continuation yields scheduler::Unit.
template <class WeakApp, class Work, class Continuation>
auto spawn_runtime_task(const AsyncRuntime& runtime, scheduler::Executor& main, WeakApp app, Work work,
                        Continuation continuation, std::source_location location = std::source_location::current()) {
  using R = detail::TaskValue<Work>;
  return scheduler::spawn_task(main,
                               detail::run_continuation<R>(spawn_runtime(runtime, std::move(work), location),
                                                           std::move(app), std::move(continuation), location),
                               scheduler::Priority::Medium, location);
}

// The application's forms: the runtime is the AsyncRuntime global, the
// bridge runs on the background executor, the continuation on the main
// thread with the application reached through its WeakApp.
template <class F>
auto spawn_runtime(loom::app::App& app, F f, std::source_location location = std::source_location::current()) {
  return spawn_runtime(global_runtime(app), app.background_executor().executor(), std::move(f), location);
}

template <class Work, class Continuation>
auto spawn_runtime_task(loom::app::App& app, Work work, Continuation continuation,
                        std::source_location location = std::source_location::current()) {
  using R = detail::TaskValue<Work>;
  return app.foreground_executor().spawn(
      detail::run_continuation<R>(spawn_runtime(app, std::move(work), location), app.to_async(),
                                  std::move(continuation), location),
      location);
}

}  // namespace xruntime
