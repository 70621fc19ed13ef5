/*
 * Collects the windows that want a frame and passes them on in rounds, with one lock over the
 * list, the tick mark and the last tick's time. ask either tells its caller to queue a tick at
 * once or wakes the thread in wait_for_ask. tick_queued marks a tick as pending; take empties the
 * list and clears the mark, which opens the next round.
 */
#include "loom-linux/platform/frame_requests.h"

#include <algorithm>

namespace loom_linux::platform {

bool FrameRequests::add(std::uint32_t window) {
  if (std::find(m_asked.begin(), m_asked.end(), window) != m_asked.end()) return false;
  m_asked.push_back(window);
  return true;
}

bool FrameRequests::ask(std::uint32_t window) {
  bool wake = false;
  {
    std::lock_guard guard(m_lock);
    const bool first = m_asked.empty();
    // add runs first, so a new window is recorded even while a tick is pending; only the first ask
    // of a round goes further.
    if (!add(window) || m_tick_queued || !first) return false;
    const auto now = m_now();
    // With an interval of 16 ms and the last tick 10 ms ago, this fails and the waiting thread is
    // woken instead.
    if (m_interval && !m_stopped && (!m_last_tick || now - *m_last_tick >= *m_interval)) {
      m_tick_queued = true;
      m_last_tick = now;
      return true;
    }
    wake = true;
  }
  if (wake) m_wake.notify_all();
  return false;
}

void FrameRequests::ask_paced(std::uint32_t window) {
  bool wake = false;
  {
    std::lock_guard guard(m_lock);
    // Read before add, which would make the list non-empty.
    wake = m_asked.empty() && !m_tick_queued;
    if (!add(window)) return;
  }
  if (wake) m_wake.notify_all();
}

bool FrameRequests::wait_for_ask() {
  std::unique_lock lock(m_lock);
  m_wake.wait(lock, [&] { return m_stopped || (!m_asked.empty() && !m_tick_queued); });
  return !m_stopped;
}

bool FrameRequests::sleep(std::chrono::nanoseconds duration) {
  std::unique_lock lock(m_lock);
  // Only a stop cuts the sleep short: a wake from ask finds the predicate false and waiting goes
  // on.
  return !m_wake.wait_for(lock, duration, [&] { return m_stopped; });
}

void FrameRequests::tick_queued() {
  std::lock_guard guard(m_lock);
  m_tick_queued = true;
  m_last_tick = m_now();
}

void FrameRequests::tick_refused() {
  {
    std::lock_guard guard(m_lock);
    m_tick_queued = false;
  }
  // The windows are still listed, so a waiter can go on at once.
  m_wake.notify_all();
}

std::optional<FrameRequests::Clock::time_point> FrameRequests::last_tick() {
  std::lock_guard guard(m_lock);
  return m_last_tick;
}

std::vector<std::uint32_t> FrameRequests::take() {
  std::vector<std::uint32_t> asked;
  {
    std::lock_guard guard(m_lock);
    asked.swap(m_asked);
    m_tick_queued = false;
  }
  return asked;
}

void FrameRequests::stop() {
  {
    std::lock_guard guard(m_lock);
    m_stopped = true;
  }
  m_wake.notify_all();
}

void FrameRequests::start(std::optional<std::chrono::nanoseconds> interval) {
  std::lock_guard guard(m_lock);
  // Windows asked for before the stop, the tick mark and the last tick's time all carry over.
  m_stopped = false;
  m_interval = interval;
}

bool FrameRequests::stopped() {
  std::lock_guard guard(m_lock);
  return m_stopped;
}

}  // namespace loom_linux::platform
