#pragma once
// SpinLock: a one-word lock for the few-instruction critical sections of the
// task headers and channels (a Waker swap, a queue push). Backs off to a
// thread yield when the holder was preempted.

#include <atomic>

namespace scheduler {

namespace detail {
void yield_thread();
}

class SpinLock {
 public:
  void lock() {
    for (unsigned spins = 0; m_flag.test_and_set(std::memory_order_acquire);) {
      while (m_flag.test(std::memory_order_relaxed)) {
        if (++spins > 64) detail::yield_thread();
      }
    }
  }
  void unlock() { m_flag.clear(std::memory_order_release); }

 private:
  std::atomic_flag m_flag {};
};

// Scoped holder of a SpinLock.
class SpinGuard {
 public:
  explicit SpinGuard(SpinLock& lock) : m_lock(lock) { m_lock.lock(); }
  ~SpinGuard() { m_lock.unlock(); }
  SpinGuard(const SpinGuard&) = delete;
  SpinGuard& operator=(const SpinGuard&) = delete;

 private:
  SpinLock& m_lock;
};

}  // namespace scheduler
