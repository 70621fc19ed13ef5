#include "loom/executor/executor.h"

#include "scheduler/block_on.h"
#include "xstd/panic.h"

namespace loom::executor {

namespace {
// The executor behind timers: only delayed runs, through dispatch_after.
class TimerRunner final : public scheduler::Executor {
 public:
  explicit TimerRunner(std::weak_ptr<platform::PlatformDispatcher> dispatcher) : m_dispatcher(std::move(dispatcher)) {}
  void schedule(Runnable runnable) override {
    if (auto dispatcher = m_dispatcher.lock()) dispatcher->dispatch(std::move(runnable), Priority::Medium);
  }
  void schedule_after(std::int64_t delay_ns, Runnable runnable) override {
    if (auto dispatcher = m_dispatcher.lock()) dispatcher->dispatch_after(Duration(delay_ns), std::move(runnable));
  }

 private:
  std::weak_ptr<platform::PlatformDispatcher> m_dispatcher;
};

Task<void> wait_timer(scheduler::Timer timer) { co_await timer; }
}  // namespace

PlatformScheduler::PlatformScheduler(std::shared_ptr<platform::PlatformDispatcher> dispatcher)
    : m_dispatcher(std::move(dispatcher)), m_timers(std::make_shared<TimerRunner>(m_dispatcher)) {}

bool PlatformScheduler::block(std::optional<std::uint16_t>, Task<void> future, std::optional<Duration> timeout) {
  if (!timeout) {
    scheduler::block_on(std::move(future));
    return true;
  }
  return scheduler::block_on_for(future, *timeout);
}

void PlatformScheduler::schedule_foreground(std::optional<std::uint16_t>, Runnable runnable) {
  m_dispatcher->dispatch_on_main_thread(std::move(runnable), Priority::Medium);
}

void PlatformScheduler::schedule_background_with_priority(Runnable runnable, Priority priority) {
  m_dispatcher->dispatch(std::move(runnable), priority);
}

void PlatformScheduler::spawn_realtime(xstd::UniqueFunction<void()> work) { m_dispatcher->spawn_realtime(std::move(work)); }

scheduler::Timer PlatformScheduler::timer(Duration delay) { return scheduler::timer(*m_timers, delay); }

Task<void> BackgroundExecutor::timer(Duration delay, std::source_location) const {
  if (delay.count() <= 0) return Task<void>::ready();
  // NOTE: not spawned: the wait runs inside the task that awaits it, so the
  // expiry wakes that task straight from the timer thread. Spawned on the
  // pool it woke a pool thread first, twice per timer (a caret's blink).
  return wait_timer(m_runner->scheduler()->timer(delay));
}

Executors make_executors(std::shared_ptr<platform::PlatformDispatcher> dispatcher) {
  auto shared = std::make_shared<PlatformScheduler>(std::move(dispatcher));
  Executors executors;
  executors.scheduler = shared;
  executors.foreground = ForegroundExecutor(shared);
  executors.background = BackgroundExecutor(shared);
  return executors;
}

}  // namespace loom::executor
