/*
 * Every mode lives in one atomic word: 1 for the writer, 2 for the upgradable holder, and 4 added
 * per reader. The loops retry until the word admits their mode; the acquire exchange then pairs
 * with the release in the unlock calls.
 */
#include "loom/util/rw_lock.h"

#include <thread>

namespace loom {

namespace {
void backoff(unsigned& spins) {
  if (++spins > 32) std::this_thread::yield();
}
}  // namespace

void RwLock::lock_shared() {
  unsigned spins = 0;
  auto state = m_state.load(std::memory_order_relaxed);
  for (;;) {
    // An upgradable holder does not keep readers out: 2 becomes 6.
    if (!(state & kWriter) &&
        m_state.compare_exchange_weak(state, state + kReader, std::memory_order_acquire, std::memory_order_relaxed))
      return;
    backoff(spins);
    state = m_state.load(std::memory_order_relaxed);
  }
}

void RwLock::lock_upgradable() {
  unsigned spins = 0;
  auto state = m_state.load(std::memory_order_relaxed);
  for (;;) {
    if (!(state & (kWriter | kUpgradable)) &&
        m_state.compare_exchange_weak(state, state | kUpgradable, std::memory_order_acquire,
                                      std::memory_order_relaxed))
      return;
    backoff(spins);
    state = m_state.load(std::memory_order_relaxed);
  }
}

void RwLock::upgrade() {
  unsigned spins = 0;
  std::uint32_t expected = kUpgradable;
  // Only exactly 2 will do: at 6 one reader remains. The exchange drops the upgradable bit, so
  // unlock() releases the lock afterwards.
  while (!m_state.compare_exchange_weak(expected, kWriter, std::memory_order_acquire, std::memory_order_relaxed)) {
    expected = kUpgradable;
    backoff(spins);
  }
}

void RwLock::lock_contended() {
  unsigned spins = 0;
  std::uint32_t expected = 0;
  while (!m_state.compare_exchange_weak(expected, kWriter, std::memory_order_acquire, std::memory_order_relaxed)) {
    // A failed exchange overwrites expected with the value it saw.
    expected = 0;
    backoff(spins);
  }
}

}  // namespace loom
