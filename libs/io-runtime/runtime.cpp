/*
 * Runs two asio contexts, each with its own threads: one for tasks and timers, one for blocking
 * jobs. Jobs pass through Shared, whose mutex and `closed` flag decide whether they are queued or
 * dropped. Shutdown closes Shared, stops both contexts, joins the threads and only then destroys
 * the contexts. Apart from the queues, WorkGuard counts the work that `drain` waits for before it
 * shuts down.
 */
#include "io-runtime/runtime.h"

#include <pthread.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>

#include "io-runtime/runtime_shared.h"

namespace io_runtime {
namespace {

// Set by each pool thread around its run loop; on other threads it stays null.
thread_local Runtime* t_current = nullptr;

void name_thread(const std::string& base, const char* suffix) {
  std::string name = base + suffix;
  // Linux allows 15 characters and a terminator, and a longer name is refused as a whole.
  // "runtime" + "-blocking" has 16, so it becomes "runtime-blockin".
  if (name.size() > 15) name.resize(15);
  pthread_setname_np(pthread_self(), name.c_str());
}

// Runs each runnable on a worker; a runnable that arrives after the runtime
// stopped is dropped, which cancels its task.
class RuntimeExecutor final : public scheduler::Executor {
 public:
  // Holds Shared and not the Runtime, so an executor that outlives the runtime still finds the
  // closed flag and drops what it is given.
  explicit RuntimeExecutor(std::shared_ptr<Runtime::Shared> shared) : m_shared(std::move(shared)) {}

  void schedule(scheduler::Runnable runnable) override {
    m_shared->post(Job([runnable = std::move(runnable)]() mutable { runnable.run(); }));
  }
  void schedule_after(std::int64_t delay_ns, scheduler::Runnable runnable) override {
    m_shared->post_after(std::chrono::nanoseconds(delay_ns),
                         Job([runnable = std::move(runnable)]() mutable { runnable.run(); }));
  }

 private:
  std::shared_ptr<Runtime::Shared> m_shared;
};

}  // namespace

// Owned jointly by the runtime, its work guards and the stopped flags handed out, so each of these
// may outlive the runtime.
struct Runtime::Tracker {
  std::atomic<bool> stopped { false };
  mutable std::mutex mutex;
  std::condition_variable idle;
  std::size_t in_flight { 0 };
};

Runtime::WorkGuard::WorkGuard(std::shared_ptr<Tracker> tracker) : m_tracker(std::move(tracker)) {
  std::lock_guard lock(m_tracker->mutex);
  ++m_tracker->in_flight;
}

Runtime::WorkGuard::~WorkGuard() {
  if (!m_tracker) return;  // moved from
  std::lock_guard lock(m_tracker->mutex);
  // Only the step to zero wakes the waiters, since zero is what `drain` waits for.
  if (--m_tracker->in_flight == 0) m_tracker->idle.notify_all();
}

Runtime::WorkGuard Runtime::track_work() { return WorkGuard(m_tracker); }

std::size_t Runtime::work_in_flight() const {
  std::lock_guard lock(m_tracker->mutex);
  return m_tracker->in_flight;
}

std::shared_ptr<const std::atomic<bool>> Runtime::stopped_flag() const {
  // Points at the flag but shares ownership of the whole Tracker, so the flag can be read after
  // the runtime is gone.
  return std::shared_ptr<const std::atomic<bool>>(m_tracker, &m_tracker->stopped);
}

std::size_t Runtime::drain(std::chrono::milliseconds limit) {
  std::size_t left = 0;
  {
    // The lock ends with this block, before shutdown: jobs that finish or are dropped there may
    // release work guards, which take the same mutex.
    std::unique_lock lock(m_tracker->mutex);
    m_tracker->idle.wait_for(lock, limit, [&] { return m_tracker->in_flight == 0; });
    // Not zero when the limit ran out first; shutdown follows either way.
    left = m_tracker->in_flight;
  }
  shutdown();
  return left;
}

Runtime::Runtime(RuntimeOptions options)
    : m_options(std::move(options)),
      m_io(std::make_unique<asio::io_context>()),
      m_shared(std::make_shared<Shared>()),
      m_tracker(std::make_shared<Tracker>()),
      m_executor(std::make_shared<RuntimeExecutor>(m_shared)) {
  // A borrowed pointer: close() bars its use before shutdown destroys the context.
  m_shared->io = m_io.get();
  m_shared->blocking = std::make_unique<asio::io_context>();
}

xstd::Result<std::unique_ptr<Runtime>> Runtime::create(RuntimeOptions options) {
  if (options.workers == 0) return xstd::error("a runtime needs at least one worker thread");
  if (options.blocking_threads == 0) return xstd::error("a runtime needs at least one blocking thread");
  std::unique_ptr<Runtime> runtime(new Runtime(std::move(options)));
  // Moving the unique_ptr to the caller does not move the Runtime, so the threads can keep this
  // pointer.
  Runtime* self = runtime.get();
  Shared* shared = runtime->m_shared.get();
  // Both guards are in place before a thread starts, because run() on a context without work
  // returns at once and the thread would end.
  shared->io_guard.emplace(asio::make_work_guard(*runtime->m_io));
  shared->blocking_guard.emplace(asio::make_work_guard(*shared->blocking));
  try {
    for (std::size_t i = 0; i < runtime->m_options.workers; ++i) {
      runtime->m_workers.emplace_back([self] {
        t_current = self;
        name_thread(self->m_options.name, "-worker");
        self->m_io->run();
        t_current = nullptr;
      });
    }
    for (std::size_t i = 0; i < runtime->m_options.blocking_threads; ++i) {
      runtime->m_blocking.emplace_back([self, shared] {
        t_current = self;
        name_thread(self->m_options.name, "-blocking");
        shared->blocking->run();
        t_current = nullptr;
      });
    }
  } catch (const std::system_error& e) {
    // The destructor stops and joins the threads that did start.
    return xstd::error(std::string("cannot start runtime threads: ") + e.what());
  }
  return runtime;
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
  // The first caller does the work; a later call returns at once, without waiting for it. Do not
  // call this from a pool thread, since the threads are joined below and one cannot join itself.
  if (m_tracker->stopped.exchange(true, std::memory_order_acq_rel)) return;
  m_shared->close();
  // Handlers already running finish, and the joins wait for them; queued ones are not started.
  m_io->stop();
  m_shared->blocking->stop();
  for (auto& thread : m_workers) thread.join();
  for (auto& thread : m_blocking) thread.join();
  // Queued work is dropped here, before the contexts go. Dropping a job can
  // run destructors that queue more work; closed, the runtime drops that too.
  m_shared->blocking.reset();
  m_io.reset();
}

Runtime* Runtime::current() { return t_current; }

void Runtime::post(Job job) { m_shared->post(std::move(job)); }

void Runtime::post_blocking(Job job) { m_shared->post_blocking(std::move(job)); }

void Runtime::Shared::close() {
  std::lock_guard lock(mutex);
  closed = true;
  io_guard.reset();
  blocking_guard.reset();
}

void Runtime::Shared::post(Job job) {
  {
    // The lock is held through the post, so close() cannot come between the check and the use of
    // the context. asio::post never runs the job before it returns, so a job that posts again does
    // not meet this lock.
    std::lock_guard lock(mutex);
    if (!closed) {
      asio::post(*io, std::move(job));
      return;
    }
  }
  // Dropped outside the lock: its destructors may post again.
  job = Job();
}

void Runtime::Shared::post_after(std::chrono::nanoseconds delay, Job job) {
  {
    std::lock_guard lock(mutex);
    if (!closed) {
      auto timer = std::make_unique<asio::steady_timer>(*io, delay);
      // Taken first, because the capture below moves `timer` into its own handler, which keeps the
      // timer alive until it fires or the context is destroyed.
      auto* raw = timer.get();
      raw->async_wait([timer = std::move(timer), job = std::move(job)](const asio::error_code&) mutable { job(); });
      return;
    }
  }
  job = Job();
}

void Runtime::Shared::post_blocking(Job job) {
  {
    std::lock_guard lock(mutex);
    if (!closed) {
      asio::post(*blocking, std::move(job));
      return;
    }
  }
  job = Job();
}

}  // namespace io_runtime
