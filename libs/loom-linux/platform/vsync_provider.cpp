/*
 * Paces painting and brings rendering back after a device loss, reaching the platform through
 * VSyncPorts. A pass waits for a request, sleeps out the interval, recovers if needed and then
 * queues a paint. A false result from a wait or from recovery travels up through pass() and ends
 * run().
 */
#include "loom-linux/platform/vsync_provider.h"

#include "loom-linux/platform/device_recovery.h"
#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {
constexpr std::string_view kVSyncLog = "loom_linux::vsync";
}  // namespace

std::chrono::nanoseconds vsync_interval(int refresh_rate_hz) {
  if (refresh_rate_hz <= 0) return kDefaultVSyncInterval;
  // Integer division drops the fraction: 60 Hz gives 16,666,666 ns.
  return std::chrono::nanoseconds(1'000'000'000LL / refresh_rate_hz);
}

bool VSyncProvider::pass() {
  if (!m_ports.wait_for_request()) return false;
  if (!wait_for_refresh()) return false;
  if (auto lost = m_ports.device_lost()) {
    XLOG_ERROR(kPlatformLog, "GL device lost detected: {}", *lost);
    if (!recover()) return false;
  } else if (m_devices_invalid->exchange(false)) {
    if (!recover()) return false;
  }
  // The loop may have ended during the waits above, so this is checked again before a paint is
  // queued.
  if (!m_ports.running()) return false;
  m_ports.request_paint();
  return true;
}

bool VSyncProvider::wait_for_refresh() {
  const auto last = m_ports.last_paint();
  if (!last) return true;
  const auto since = m_ports.now() - *last;
  if (since >= m_interval) return true;
  XLOG_TRACE(kVSyncLog, "VSyncProvider::wait_for_vsync() took less time than expected");
  // With an interval of 16 ms and 10 ms gone since the last paint, this sleeps 6 ms.
  return m_ports.sleep(m_interval - since);
}

bool VSyncProvider::recover() {
  using std::chrono::milliseconds;
  if (!m_ports.sleep(milliseconds(350))) return false;
  bool stopping = false;
  // Once a sleep reports the end, later pauses return at once and the flag carries the stop out of
  // the retry helper.
  const SleepFor sleep = [&](milliseconds pause) {
    if (!stopping && !m_ports.sleep(pause)) stopping = true;
  };
  auto created = retry_recovery<void>([&] { return m_ports.recreate_devices(); }, sleep,
                                      "Failed to recreate new GL devices after device lost");
  if (stopping) return false;
  if (!created) stop_after_failed_recovery(std::move(created).error());
  XLOG_DEBUG(kPlatformLog, "GL devices successfully recreated.");
  // Glyphs are rasterised on the CPU: no text-system GPU state to rebuild.
  auto windows = m_ports.window_ids();
  if (!windows) return false;
  for (std::uint32_t window : *windows) m_ports.rebuild_renderer(window);
  if (!m_ports.sleep(milliseconds(200))) return false;
  // Windows may have opened or closed during the pause, so the list is fetched again.
  windows = m_ports.window_ids();
  if (!windows) return false;
  for (std::uint32_t window : *windows) m_ports.force_draw(window);
  return true;
}

}  // namespace loom_linux::platform
