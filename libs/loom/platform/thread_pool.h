#pragma once
// ThreadPool and TimerThread: the background side of a real dispatcher.
// The pool runs runnables on a fixed set of worker threads, high before
// medium before low; the timer thread runs each delayed runnable itself once
// its deadline on the monotonic clock has passed. ThreadedPorts joins them
// to a wake poster for QueueDispatcher.
//
// Either may be destroyed on one of its own threads (a task's last
// reference can go there): that thread is then detached and leaves on its
// own, its state kept alive by a shared handle.

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "loom/platform/queue_dispatcher.h"

namespace loom::platform {

class ThreadPool {
 public:
  explicit ThreadPool(std::size_t threads);
  // Stops the workers; queued runnables are dropped (their tasks cancelled).
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void run(Runnable runnable, Priority priority);
  std::size_t thread_count() const { return m_threads.size(); }

  struct State;

 private:
  std::shared_ptr<State> m_state;
  std::vector<std::thread> m_threads;
};

class TimerThread {
 public:
  TimerThread();
  ~TimerThread();  // pending timers are dropped
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  void run_after(Duration delay, Runnable runnable);

  struct State;

 private:
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

class ThreadedPorts final : public DispatcherPorts {
 public:
  ThreadedPorts(std::size_t pool_threads, xstd::UniqueFunction<bool(std::uint64_t)> post_wake);
  bool post_wake(std::uint64_t validation_number) override { return m_post_wake(validation_number); }
  void run_on_pool(Runnable runnable, Priority priority) override { m_pool.run(std::move(runnable), priority); }
  void run_after(Duration delay, Runnable runnable) override { m_timers.run_after(delay, std::move(runnable)); }

 private:
  xstd::UniqueFunction<bool(std::uint64_t)> m_post_wake;
  ThreadPool m_pool;
  TimerThread m_timers;
};

}  // namespace loom::platform
