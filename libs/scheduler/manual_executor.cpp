/*
 * Keeps ready runnables in a first-in, first-out queue and delayed ones in a timer list, both
 * behind one mutex, and runs them on the thread that calls run_one or wait_and_run_one. Those two
 * first move due timers to the back of the queue, then take from its front. Runnables run, and are
 * dropped at shutdown, with the mutex released, so they can schedule more work without locking it
 * twice.
 */
#include "scheduler/manual_executor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace scheduler {

namespace {
using Clock = std::chrono::steady_clock;

struct Delayed {
  Clock::time_point due;
  // Breaks ties between equal due times in the order of scheduling.
  std::uint64_t sequence;
  Runnable runnable;
};
}  // namespace

struct ManualExecutor::State {
  mutable std::mutex mutex;
  std::condition_variable ready;
  std::deque<Runnable> queue;
  std::vector<Delayed> timers;  // unordered; small in practice
  std::uint64_t next_sequence { 0 };
  bool shut_down { false };

  // Moves due timers to the queue, in due order. Needs the mutex.
  void promote_due(Clock::time_point now) {
    // Each pass moves the earliest due timer and scans again, as erasing shifts the indexes; best
    // equal to the size means none is due. With timers due at 5, 3 and 3 and now at 4, the two at
    // 3 move in sequence order and the first stays.
    for (;;) {
      std::size_t best = timers.size();
      for (std::size_t i = 0; i < timers.size(); ++i) {
        if (timers[i].due > now) continue;
        if (best == timers.size() || timers[i].due < timers[best].due ||
            (timers[i].due == timers[best].due && timers[i].sequence < timers[best].sequence))
          best = i;
      }
      if (best == timers.size()) return;
      queue.push_back(std::move(timers[best].runnable));
      timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(best));
    }
  }
  std::optional<Clock::time_point> next_due() const {
    std::optional<Clock::time_point> due;
    for (const auto& timer : timers)
      if (!due || timer.due < *due) due = timer.due;
    return due;
  }
};

ManualExecutor::ManualExecutor(bool local) : m_state(std::make_unique<State>()), m_local(local) {}

ManualExecutor::~ManualExecutor() { shutdown(); }

void ManualExecutor::schedule(Runnable runnable) {
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->shut_down) {
      m_state->queue.push_back(std::move(runnable));
      m_state->ready.notify_one();
      return;
    }
  }
  // Shut down: `runnable` is dropped here, outside the lock.
}

void ManualExecutor::schedule_after(std::int64_t delay_ns, Runnable runnable) {
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->shut_down) {
      m_state->timers.push_back({Clock::now() + std::chrono::nanoseconds(delay_ns), m_state->next_sequence++,
                                 std::move(runnable)});
      m_state->ready.notify_one();
      return;
    }
  }
}

bool ManualExecutor::run_one() {
  Runnable next(nullptr);
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->timers.empty()) m_state->promote_due(Clock::now());
    if (m_state->queue.empty()) return false;
    next = std::move(m_state->queue.front());
    m_state->queue.pop_front();
  }
  next.run();
  return true;
}

// A runnable that keeps queueing another keeps this going; timers not yet due do not.
std::size_t ManualExecutor::run_until_idle() {
  std::size_t count = 0;
  while (run_one()) ++count;
  return count;
}

bool ManualExecutor::wait_and_run_one(std::int64_t timeout_ns) {
  {
    std::unique_lock lock(m_state->mutex);
    const auto deadline = Clock::now() + std::chrono::nanoseconds(timeout_ns < 0 ? 0 : timeout_ns);
    for (;;) {
      auto now = Clock::now();
      if (!m_state->timers.empty()) m_state->promote_due(now);
      if (!m_state->queue.empty()) break;
      // Tested after the queue, so a timeout of 0 still runs work that is ready.
      if (timeout_ns >= 0 && now >= deadline) return false;
      auto until = m_state->next_due();
      // Sleeps to the earlier of the next timer and the deadline: with a 10 ms timeout and a timer
      // due in 4 ms it wakes after 4 and promotes it.
      if (timeout_ns >= 0 && (!until || *until > deadline)) until = deadline;
      if (until) {
        m_state->ready.wait_until(lock, *until);
      } else {
        m_state->ready.wait(lock);
      }
    }
  }
  return run_one();
}

void ManualExecutor::shutdown() {
  std::deque<Runnable> queue;
  std::vector<Delayed> timers;
  {
    std::lock_guard lock(m_state->mutex);
    // Set under the same lock as the swaps, so no schedule can slip work in between.
    m_state->shut_down = true;
    queue.swap(m_state->queue);
    timers.swap(m_state->timers);
  }
  // Dropped outside the lock: dropping a runnable may schedule or wake.
}

std::size_t ManualExecutor::ready_count() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->queue.size();
}

// A due timer still counts here until a run call moves it to the queue.
std::size_t ManualExecutor::timer_count() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->timers.size();
}

}  // namespace scheduler
