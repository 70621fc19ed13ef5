#pragma once
// RwLock: a reader-writer lock with shared, upgradable and exclusive modes.
// Shared holders run together; one upgradable holder may run beside them
// and upgrade to exclusive once they are gone.

#include <atomic>
#include <cstdint>

namespace loom {

class RwLock {
 public:
  void lock_shared();
  void unlock_shared() { m_state.fetch_sub(kReader, std::memory_order_release); }
  void lock_upgradable();
  void unlock_upgradable() { m_state.fetch_and(~kUpgradable, std::memory_order_release); }
  // From upgradable to exclusive.
  void upgrade();
  void lock() {
    std::uint32_t expected = 0;
    if (!m_state.compare_exchange_weak(expected, kWriter, std::memory_order_acquire, std::memory_order_relaxed)) {
      lock_contended();
    }
  }
  // A plain store: while the writer holds the lock no one else changes the
  // state (every other change expects the writer bit clear).
  void unlock() { m_state.store(0, std::memory_order_release); }

 private:
  void lock_contended();

  static constexpr std::uint32_t kWriter = 1;
  static constexpr std::uint32_t kUpgradable = 2;
  static constexpr std::uint32_t kReader = 4;
  std::atomic<std::uint32_t> m_state { 0 };
};

template <void (RwLock::*Lock)(), void (RwLock::*Unlock)()>
class RwGuard {
 public:
  explicit RwGuard(RwLock& lock) : m_lock(&lock) { (lock.*Lock)(); }
  ~RwGuard() {
    if (m_lock) (m_lock->*Unlock)();
  }
  RwGuard(const RwGuard&) = delete;
  RwGuard& operator=(const RwGuard&) = delete;

 private:
  RwLock* m_lock;
};

using SharedGuard = RwGuard<&RwLock::lock_shared, &RwLock::unlock_shared>;
using ExclusiveGuard = RwGuard<&RwLock::lock, &RwLock::unlock>;

}  // namespace loom
