/*
 * Runs runnables on a fixed set of worker threads by priority, and delayed ones on a single timer
 * thread that sleeps on file descriptors. Each thread holds a shared reference to its
 * mutex-guarded state, so the state outlives an owner that is destroyed from one of its own
 * threads. Both destructors go the same way: set the stop flag, wake the threads, join them, then
 * drop what is still queued without running it.
 */
#include "loom/platform/thread_pool.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "loom/platform/task_timings.h"
#include "xstd/panic.h"

namespace loom::platform {

namespace {
void join_or_detach(std::thread& thread) {
  // A thread cannot join itself, which would come up when a task running on it destroys the owner;
  // it is detached and ends on its own after the task.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else if (thread.joinable()) {
    thread.join();
  }
}
}  // namespace

struct ThreadPool::State {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Runnable> high, medium, low;
  bool stopping { false };

  static void work(std::shared_ptr<State> self) {
    for (;;) {
      Runnable next(nullptr);
      {
        std::unique_lock lock(self->mutex);
        self->ready.wait(lock, [&] {
          return self->stopping || !self->high.empty() || !self->medium.empty() || !self->low.empty();
        });
        if (self->stopping) return;
        // Strict priority: a low runnable is taken only while high and medium are empty.
        auto& queue = !self->high.empty() ? self->high : (!self->medium.empty() ? self->medium : self->low);
        next = std::move(queue.front());
        queue.pop_front();
      }
      run_with_timing(std::move(next));
    }
  }
};

ThreadPool::ThreadPool(std::size_t threads) : m_state(std::make_shared<State>()) {
  if (threads == 0) threads = 1;
  for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back(&State::work, m_state);
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(m_state->mutex);
    // Set under the mutex: a worker that has just found nothing to do could otherwise miss the
    // notification and sleep on.
    m_state->stopping = true;
  }
  m_state->ready.notify_all();
  for (auto& thread : m_threads) join_or_detach(thread);
  // The runnables are destroyed with these locals, after the mutex is released, so code run by
  // their destruction can take the mutex again.
  std::deque<Runnable> high, medium, low;
  {
    std::lock_guard lock(m_state->mutex);
    high.swap(m_state->high);
    medium.swap(m_state->medium);
    low.swap(m_state->low);
  }
}

void ThreadPool::run(Runnable runnable, Priority priority) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping) return;  // dropped outside the lock
    // Any priority other than High and Low goes to the medium queue.
    auto& queue = priority == Priority::High ? m_state->high : (priority == Priority::Low ? m_state->low : m_state->medium);
    queue.push_back(std::move(runnable));
  }
  m_state->ready.notify_one();
}

namespace {
timespec timespec_of(std::chrono::steady_clock::time_point at) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  // A zero time disarms the clock: the earliest instant that does not.
  if (ns <= 0) return {0, 1};
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}
}  // namespace

// NOTE: the thread sleeps on a timerfd set to the earliest deadline (the
// steady clock is CLOCK_MONOTONIC), so that a new timer is armed by the
// thread that adds it: a condition variable woke the thread for each one
// only to start a timed wait, twice per timer.
struct TimerThread::State {
  struct Entry {
    std::chrono::steady_clock::time_point due;
    std::uint64_t sequence;
    Runnable runnable;
  };
  std::mutex mutex;
  std::vector<Entry> entries;
  std::uint64_t sequence { 0 };
  bool stopping { false };
  int clock_fd { ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK) };
  int stop_fd { ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) };
  std::optional<std::chrono::steady_clock::time_point> armed;  // what clock_fd is set to

  State() {
    if (clock_fd < 0 || stop_fd < 0) xstd::panic("unable to make the timer thread's clock");
  }
  ~State() {
    ::close(clock_fd);
    ::close(stop_fd);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  std::vector<Entry>::iterator earliest() {
    return std::min_element(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      // Equal deadlines run in the order they were added.
      return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
  }
  // Lock held: the clock set to the earliest deadline, or disarmed.
  void arm() {
    std::optional<std::chrono::steady_clock::time_point> due;
    if (!entries.empty()) due = earliest()->due;
    // A timer later than the earliest changes nothing: with one due in 50 ms, adding 80 ms makes
    // no system call, while adding 20 ms sets the clock anew.
    if (due == armed) return;
    itimerspec spec {};
    if (due) spec.it_value = timespec_of(*due);
    ::timerfd_settime(clock_fd, TFD_TIMER_ABSTIME, &spec, nullptr);
    armed = due;
  }

  static void work(std::shared_ptr<State> self) {
    pollfd waits[2] = {{self->clock_fd, POLLIN, 0}, {self->stop_fd, POLLIN, 0}};
    std::unique_lock lock(self->mutex);
    for (;;) {
      if (self->stopping) return;
      auto next = self->earliest();
      if (next != self->entries.end() && next->due <= std::chrono::steady_clock::now()) {
        Runnable runnable = std::move(next->runnable);
        self->entries.erase(next);
        // Unlocked so that the task can add timers itself; the loop then looks for the earliest
        // entry afresh.
        lock.unlock();
        run_with_timing(std::move(runnable));
        lock.lock();
        continue;
      }
      self->arm();
      lock.unlock();
      (void)::poll(waits, 2, -1);
      std::uint64_t expirations = 0;
      // The descriptor is non-blocking, so the read fails at once when the stop event or a signal
      // ended the poll.
      const bool fired = ::read(self->clock_fd, &expirations, sizeof expirations) == sizeof expirations;
      lock.lock();
      // Left set, a new timer with the same deadline would look already armed and the thread would
      // not wake for it.
      if (fired) self->armed.reset();  // a fired clock is disarmed
    }
  }
};

TimerThread::TimerThread() : m_state(std::make_shared<State>()), m_thread(&State::work, m_state) {}

TimerThread::~TimerThread() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->stopping = true;
  }
  // The event is never read back, so it still ends the poll if the thread only gets there after
  // the write.
  const std::uint64_t one = 1;
  (void)::write(m_state->stop_fd, &one, sizeof one);
  join_or_detach(m_thread);
  std::vector<State::Entry> dropped;
  {
    std::lock_guard lock(m_state->mutex);
    dropped.swap(m_state->entries);
  }
}

void TimerThread::run_after(Duration delay, Runnable runnable) {
  std::lock_guard lock(m_state->mutex);
  if (m_state->stopping) return;
  m_state->entries.push_back({std::chrono::steady_clock::now() + delay, m_state->sequence++, std::move(runnable)});
  // The clock takes absolute times, so a deadline already past, as with a zero delay, fires at
  // once.
  m_state->arm();
}

ThreadedPorts::ThreadedPorts(std::size_t pool_threads, xstd::UniqueFunction<bool(std::uint64_t)> post_wake)
    : m_post_wake(std::move(post_wake)), m_pool(pool_threads) {}

}  // namespace loom::platform
