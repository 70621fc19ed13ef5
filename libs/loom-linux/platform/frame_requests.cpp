#include "loom-linux/platform/frame_requests.h"

#include <algorithm>

namespace loom_linux::platform {

void FrameRequests::ask(std::uint32_t window) {
  bool wake = false;
  {
    std::lock_guard guard(m_lock);
    if (std::find(m_asked.begin(), m_asked.end(), window) != m_asked.end()) return;
    wake = m_asked.empty() && !m_tick_queued;
    m_asked.push_back(window);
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
  return !m_wake.wait_for(lock, duration, [&] { return m_stopped; });
}

void FrameRequests::set_tick_queued(bool queued) {
  {
    std::lock_guard guard(m_lock);
    m_tick_queued = queued;
  }
  if (!queued) m_wake.notify_all();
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

void FrameRequests::start() {
  std::lock_guard guard(m_lock);
  m_stopped = false;
}

bool FrameRequests::stopped() {
  std::lock_guard guard(m_lock);
  return m_stopped;
}

}  // namespace loom_linux::platform
