#pragma once
// ManualExecutor: an executor whose runnables run only when its owner asks,
// on the owner's thread. Tests and `block_on` drive it; schedule() and
// schedule_after() may be called from any thread.
//
//   auto executor = std::make_shared<scheduler::ManualExecutor>();
//   auto task = scheduler::spawn(*executor, [] () -> scheduler::Task<int> { co_return 1; });
//   executor->run_until_idle();

#include <cstddef>
#include <cstdint>
#include <memory>

#include "scheduler/task.h"

namespace scheduler {

class ManualExecutor : public Executor {
 public:
  // A local executor checks that its tasks run on the thread that spawned them.
  explicit ManualExecutor(bool local = false);
  ~ManualExecutor() override;  // drops queued work, which cancels its tasks
  ManualExecutor(const ManualExecutor&) = delete;
  ManualExecutor& operator=(const ManualExecutor&) = delete;

  void schedule(Runnable runnable) override;
  void schedule_after(std::int64_t delay_ns, Runnable runnable) override;
  bool is_local() const override { return m_local; }

  // Runs one ready runnable (due timers count); false when none is ready.
  bool run_one();
  // Runs until nothing is ready; returns how many runnables ran.
  std::size_t run_until_idle();
  // Waits up to `timeout_ns` (negative: without limit) for work, then runs
  // one runnable; false when the wait ended with nothing to run.
  bool wait_and_run_one(std::int64_t timeout_ns);
  // Drops all queued and delayed work; later schedules drop their runnable
  // at once.
  void shutdown();
  // Queued runnables, not counting timers that are not due yet.
  std::size_t ready_count() const;
  std::size_t timer_count() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
  bool m_local { false };
};

}  // namespace scheduler
