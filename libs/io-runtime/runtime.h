#pragma once
// Runtime: a multi-threaded asynchronous I/O runtime. A fixed set of worker
// threads runs one Asio I/O context (sockets, timers, queued work); a
// separate pool runs blocking calls. The runtime is a scheduler executor, so
// tasks run on its workers. Code running on a worker or a blocking thread
// finds its runtime through `Runtime::current()`.
//
//   auto runtime = TRY(Runtime::create({.workers = 5}));
//   auto task = runtime->spawn([]() -> scheduler::Task<int> { co_return 1; });
//   auto bytes = co_await runtime->spawn_blocking([] { return read_file(); });
//
// Destroying the runtime stops its threads; work still queued is dropped
// without running (which cancels its tasks), and tasks woken later are
// dropped too. `drain` does the same in two steps: it first gives the work
// in flight a bounded time to finish.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <source_location>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "scheduler/oneshot.h"
#include "scheduler/task.h"
#include "scheduler/timer.h"
#include "io-runtime/job.h"
#include "xstd/panic.h"
#include "xstd/result.h"

namespace asio {
class io_context;
}

namespace io_runtime {

struct RuntimeOptions {
  std::size_t workers { 5 };
  std::size_t blocking_threads { 16 };
  // Thread names: `name` and "-worker" or "-blocking", cut to 15 bytes.
  std::string name { "xruntime" };
};

class Runtime {
 public:
  static xstd::Result<std::unique_ptr<Runtime>> create(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime whose worker or blocking thread is running the caller.
  static Runtime* current();

  std::size_t worker_count() const { return m_workers.size(); }
  // The I/O context that the workers run; for I/O objects bound to them.
  asio::io_context& io_context() { return *m_io; }

  // The executor of the workers. Tasks spawned on it keep it (not the
  // runtime) alive.
  scheduler::Executor& executor() { return *m_executor; }

  template <class F>
  auto spawn(F&& f, std::source_location location = std::source_location::current()) {
    return scheduler::spawn(*m_executor, std::forward<F>(f), location);
  }

  // Runs `f` on the blocking pool; the task yields its result. A call that
  // the shutdown drops unrun (also one asked for by work still running when
  // the shutdown came) cuts off the task awaiting it, as a bridge is.
  template <class F>
  auto spawn_blocking(F f) -> scheduler::Task<std::invoke_result_t<F&>>;

  // Queues a job on the workers, or drops it once the runtime is stopping.
  void post(Job job);
  // Queues a job on the blocking pool, or drops it once the runtime is stopping.
  void post_blocking(Job job);

  struct Tracker;
  // Counts one piece of work as in flight for as long as it lives.
  class WorkGuard {
   public:
    explicit WorkGuard(std::shared_ptr<Tracker> tracker);
    WorkGuard(WorkGuard&&) noexcept = default;
    WorkGuard& operator=(WorkGuard&&) noexcept = default;
    ~WorkGuard();

   private:
    std::shared_ptr<Tracker> m_tracker;
  };
  WorkGuard track_work();
  std::size_t work_in_flight() const;

  // Set once the runtime has begun to shut down; outlives the runtime. Work
  // cancelled from then on was cut off by the shutdown, not lost by a fault.
  std::shared_ptr<const std::atomic<bool>> stopped_flag() const;

  // Waits until no tracked work is in flight or `limit` has passed, then
  // shuts down. Gives how much tracked work was still in flight (and was
  // cancelled).
  std::size_t drain(std::chrono::milliseconds limit);
  // Refuses new work, stops and joins the threads and drops what is queued.
  // Once only; the destructor calls it.
  void shutdown();

  struct Shared;

 private:
  explicit Runtime(RuntimeOptions options);

  RuntimeOptions m_options;
  std::unique_ptr<asio::io_context> m_io;
  std::shared_ptr<Shared> m_shared;
  std::shared_ptr<Tracker> m_tracker;
  std::shared_ptr<scheduler::Executor> m_executor;
  std::vector<std::thread> m_workers;
  std::vector<std::thread> m_blocking;
};

namespace detail {
template <class R>
scheduler::Task<R> await_blocking(scheduler::Receiver<std::conditional_t<std::is_void_v<R>, scheduler::Unit, R>> rx,
                                  std::shared_ptr<const std::atomic<bool>> stopped) {
  auto value = co_await rx;
  if (!value) {
    // Nobody waits for work the shutdown cut off.
    if (stopped->load(std::memory_order_acquire)) co_await scheduler::cancel_current();
    xstd::panic("a blocking call was dropped unrun: its runtime shut down");
  }
  if constexpr (!std::is_void_v<R>) co_return std::move(*value);
}
}  // namespace detail

// Runs blocking work where blocking is allowed: on the blocking pool of the
// runtime that runs the caller, or at once on the calling thread when none
// does. `f` gets the runtime's stopped flag (null on the calling thread),
// which turns true at a shutdown, so that long work can end early.
//
//   auto copied = co_await io_runtime::run_blocking([=](const std::atomic<bool>*) { return copy_file(from, to); });
template <class F>
auto run_blocking(F f) -> scheduler::Task<std::invoke_result_t<F&, const std::atomic<bool>*>> {
  Runtime* runtime = Runtime::current();
  if (!runtime) co_return f(nullptr);
  // NOTE: named, not temporaries of the co_await: g++ 12 destroys such
  // temporaries twice.
  auto job = [f = std::move(f), stopped = runtime->stopped_flag()]() mutable { return f(stopped.get()); };
  auto blocking = runtime->spawn_blocking(std::move(job));
  co_return co_await blocking;
}

template <class F>
auto Runtime::spawn_blocking(F f) -> scheduler::Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  using Slot = std::conditional_t<std::is_void_v<R>, scheduler::Unit, R>;
  auto channel = scheduler::oneshot<Slot>();
  post_blocking(Job([tx = std::move(channel.first), f = std::move(f)]() mutable {
    if constexpr (std::is_void_v<R>) {
      f();
      tx.send(scheduler::Unit{});
    } else {
      tx.send(f());
    }
  }));
  return detail::await_blocking<R>(std::move(channel.second), stopped_flag());
}

}  // namespace io_runtime
