#pragma once
// Executors of the UI framework. A foreground task runs on the main thread
// between platform messages and may touch the application context; a
// background task runs on the platform's thread pool and may not. Both hand
// their runnables to the Scheduler, whose only implementation,
// PlatformScheduler, forwards them to the platform dispatcher.
//
//   auto task = app.background_executor().spawn([]() -> Task<int> { co_return heavy(); });
//   int value = co_await task;   // from a foreground task

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <utility>

#include "loom/platform/dispatcher.h"
#include "xstd/unique_function.h"
#include "scheduler/task.h"
#include "scheduler/timer.h"

namespace loom::executor {

using Priority = scheduler::Priority;
using Runnable = scheduler::Runnable;
using Duration = std::chrono::nanoseconds;
template <class T>
using Task = scheduler::Task<T>;

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs `future` on the calling thread until it finishes (true) or the
  // timeout passes (false; the future is then cancelled). Nothing else runs
  // on the thread meanwhile.
  virtual bool block(std::optional<std::uint16_t> executor_id, Task<void> future,
                     std::optional<Duration> timeout) = 0;
  virtual void schedule_foreground(std::optional<std::uint16_t> executor_id, Runnable runnable) = 0;
  virtual void schedule_background_with_priority(Runnable runnable, Priority priority) = 0;
  virtual void spawn_realtime(xstd::UniqueFunction<void()> work) = 0;
  virtual void schedule_background(Runnable runnable) {
    schedule_background_with_priority(std::move(runnable), Priority::Medium);
  }
  // Completes once `delay` has passed.
  virtual scheduler::Timer timer(Duration delay) = 0;
  virtual platform::Instant now() const = 0;
  virtual std::uint16_t next_executor_id() = 0;
  virtual const std::shared_ptr<platform::PlatformDispatcher>& dispatcher() const = 0;
};

class PlatformScheduler final : public Scheduler {
 public:
  explicit PlatformScheduler(std::shared_ptr<platform::PlatformDispatcher> dispatcher);

  bool block(std::optional<std::uint16_t> executor_id, Task<void> future, std::optional<Duration> timeout) override;
  void schedule_foreground(std::optional<std::uint16_t> executor_id, Runnable runnable) override;
  void schedule_background_with_priority(Runnable runnable, Priority priority) override;
  void spawn_realtime(xstd::UniqueFunction<void()> work) override;
  scheduler::Timer timer(Duration delay) override;
  platform::Instant now() const override { return m_dispatcher->now(); }
  std::uint16_t next_executor_id() override { return m_next_executor_id.fetch_add(1); }
  const std::shared_ptr<platform::PlatformDispatcher>& dispatcher() const override { return m_dispatcher; }

 private:
  std::shared_ptr<platform::PlatformDispatcher> m_dispatcher;
  std::shared_ptr<scheduler::Executor> m_timers;
  std::atomic<std::uint16_t> m_next_executor_id { 0 };
};

namespace detail {
class ForegroundRunner final : public scheduler::Executor {
 public:
  explicit ForegroundRunner(std::shared_ptr<Scheduler> scheduler)
      : m_scheduler(std::move(scheduler)), m_id(m_scheduler->next_executor_id()) {}
  void schedule(Runnable runnable) override { m_scheduler->schedule_foreground(m_id, std::move(runnable)); }
  bool is_local() const override { return true; }
  const std::shared_ptr<Scheduler>& scheduler() const { return m_scheduler; }
  std::uint16_t id() const { return m_id; }

 private:
  std::shared_ptr<Scheduler> m_scheduler;
  std::uint16_t m_id;
};

class BackgroundRunner final : public scheduler::Executor {
 public:
  explicit BackgroundRunner(std::shared_ptr<Scheduler> scheduler) : m_scheduler(std::move(scheduler)) {}
  void schedule(Runnable runnable) override {
    auto priority = runnable.priority();
    m_scheduler->schedule_background_with_priority(std::move(runnable), priority);
  }
  void schedule_after(std::int64_t delay_ns, Runnable runnable) override {
    m_scheduler->dispatcher()->dispatch_after(Duration(delay_ns), std::move(runnable));
  }
  const std::shared_ptr<Scheduler>& scheduler() const { return m_scheduler; }

 private:
  std::shared_ptr<Scheduler> m_scheduler;
};
}  // namespace detail

// Spawns on the main thread. Tasks run only on the thread that spawned them.
class ForegroundExecutor {
 public:
  ForegroundExecutor() = default;
  explicit ForegroundExecutor(std::shared_ptr<Scheduler> scheduler)
      : m_runner(std::make_shared<detail::ForegroundRunner>(std::move(scheduler))) {}

  template <class F>
  auto spawn(F&& f, std::source_location location = std::source_location::current()) const {
    return scheduler::spawn(*m_runner, std::forward<F>(f), location);
  }
  // Blocks the calling thread on `future` (with a timeout: until then).
  bool block(Task<void> future, std::optional<Duration> timeout) const {
    return m_runner->scheduler()->block(m_runner->id(), std::move(future), timeout);
  }
  scheduler::Executor& executor() const { return *m_runner; }
  const std::shared_ptr<Scheduler>& scheduler() const { return m_runner->scheduler(); }
  explicit operator bool() const { return m_runner != nullptr; }

 private:
  std::shared_ptr<detail::ForegroundRunner> m_runner;
};

// Spawns on the thread pool.
class BackgroundExecutor {
 public:
  BackgroundExecutor() = default;
  explicit BackgroundExecutor(std::shared_ptr<Scheduler> scheduler)
      : m_runner(std::make_shared<detail::BackgroundRunner>(std::move(scheduler))) {}

  template <class F>
  auto spawn(F&& f, std::source_location location = std::source_location::current()) const {
    return scheduler::spawn_with_priority(*m_runner, Priority::Medium, std::forward<F>(f), location);
  }
  template <class F>
  auto spawn_with_priority(Priority priority, F&& f,
                           std::source_location location = std::source_location::current()) const {
    return scheduler::spawn_with_priority(*m_runner, priority, std::forward<F>(f), location);
  }
  // A task that completes after `delay`, to be awaited (or run by
  // block_on): it runs inside the awaiting task, whose executor the expiry
  // wakes. A zero delay is ready at once and touches no scheduler.
  Task<void> timer(Duration delay, std::source_location location = std::source_location::current()) const;
  bool block(Task<void> future, std::optional<Duration> timeout) const {
    return m_runner->scheduler()->block(std::nullopt, std::move(future), timeout);
  }
  platform::Instant now() const { return m_runner->scheduler()->now(); }
  scheduler::Executor& executor() const { return *m_runner; }
  const std::shared_ptr<Scheduler>& scheduler() const { return m_runner->scheduler(); }
  explicit operator bool() const { return m_runner != nullptr; }

 private:
  std::shared_ptr<detail::BackgroundRunner> m_runner;
};

struct Executors {
  std::shared_ptr<Scheduler> scheduler;
  ForegroundExecutor foreground;
  BackgroundExecutor background;
};
// The scheduler and both executors over one dispatcher.
Executors make_executors(std::shared_ptr<platform::PlatformDispatcher> dispatcher);

}  // namespace loom::executor
