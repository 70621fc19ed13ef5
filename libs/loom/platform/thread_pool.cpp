#include "loom/platform/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "loom/platform/task_timings.h"

namespace loom::platform {

namespace {
void join_or_detach(std::thread& thread) {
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
    m_state->stopping = true;
  }
  m_state->ready.notify_all();
  for (auto& thread : m_threads) join_or_detach(thread);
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
    auto& queue = priority == Priority::High ? m_state->high : (priority == Priority::Low ? m_state->low : m_state->medium);
    queue.push_back(std::move(runnable));
  }
  m_state->ready.notify_one();
}

struct TimerThread::State {
  struct Entry {
    std::chrono::steady_clock::time_point due;
    std::uint64_t sequence;
    Runnable runnable;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Entry> entries;
  std::uint64_t sequence { 0 };
  bool stopping { false };

  static void work(std::shared_ptr<State> self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      if (self->stopping) return;
      if (self->entries.empty()) {
        self->changed.wait(lock);
        continue;
      }
      auto next = std::min_element(self->entries.begin(), self->entries.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
      });
      if (next->due > std::chrono::steady_clock::now()) {
        self->changed.wait_until(lock, next->due);
        continue;
      }
      Runnable runnable = std::move(next->runnable);
      self->entries.erase(next);
      lock.unlock();
      run_with_timing(std::move(runnable));
      lock.lock();
    }
  }
};

TimerThread::TimerThread() : m_state(std::make_shared<State>()), m_thread(&State::work, m_state) {}

TimerThread::~TimerThread() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->stopping = true;
  }
  m_state->changed.notify_all();
  join_or_detach(m_thread);
  std::vector<State::Entry> dropped;
  {
    std::lock_guard lock(m_state->mutex);
    dropped.swap(m_state->entries);
  }
}

void TimerThread::run_after(Duration delay, Runnable runnable) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping) return;
    m_state->entries.push_back({std::chrono::steady_clock::now() + delay, m_state->sequence++, std::move(runnable)});
  }
  m_state->changed.notify_one();
}

ThreadedPorts::ThreadedPorts(std::size_t pool_threads, xstd::UniqueFunction<bool(std::uint64_t)> post_wake)
    : m_post_wake(std::move(post_wake)), m_pool(pool_threads) {}

}  // namespace loom::platform
