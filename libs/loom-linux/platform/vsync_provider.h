#pragma once
// VSyncProvider: the body of the "VSyncProvider" thread. Each pass waits
// until a window asks for a frame, then for the rest of the refresh
// interval since the last frame (X11 offers no compositor blank to wait
// on), and queues one paint of the windows that asked. A window that asks
// for nothing gets no frame, and the thread does not wake. A lost device
// (which the main thread finds at its frame ticks), or a window whose
// renderer resize failed, makes the pass rebuild the devices and every
// window's renderer first. Everything GL runs on the main thread, through
// the ports' sent messages during a recovery; a plain pass sends nothing,
// so a paced frame wakes the main thread once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xstd/result.h"

namespace loom_linux::platform {

// The default interval when the display reports no refresh rate: 60 Hz.
inline constexpr std::chrono::nanoseconds kDefaultVSyncInterval { 16'666'000 };

// 1 s / refresh rate; a rate of 0 or less (unknown) gives the default.
std::chrono::nanoseconds vsync_interval(int refresh_rate_hz);

class VSyncPorts {
 public:
  virtual ~VSyncPorts() = default;
  // Blocks until a window asked for a frame; false when the thread is to
  // end (the loop is stopping).
  virtual bool wait_for_request() = 0;
  // False when the thread is to end while sleeping (the loop is stopping).
  virtual bool sleep(std::chrono::nanoseconds duration) = 0;
  // The monotonic clock.
  virtual std::chrono::steady_clock::time_point now() = 0;
  // When the last paint was queued, by this thread or by an ask answered
  // at once; none before the first.
  virtual std::optional<std::chrono::steady_clock::time_point> last_paint() = 0;
  // The error text when the device reported a loss since last asked.
  virtual std::optional<std::string> device_lost() = 0;
  // Main thread: new shared devices, installed for the windows to take.
  virtual xstd::Result<void> recreate_devices() = 0;
  // The open windows; nothing when the platform is gone.
  virtual std::optional<std::vector<std::uint32_t>> window_ids() = 0;
  // False once the platform is gone (its loop ended).
  virtual bool running() = 0;
  // Main thread, waited for: the window rebuilds its renderer from the new
  // devices and skips draws (the first message of a recovery).
  virtual void rebuild_renderer(std::uint32_t window) = 0;
  // Main thread, waited for: the window draws with force, which clears its
  // skip flag (the second message of a recovery).
  virtual void force_draw(std::uint32_t window) = 0;
  // One paint of the windows that asked (posted, not waited for); it
  // becomes the last paint.
  virtual void request_paint() = 0;
};

class VSyncProvider {
 public:
  VSyncProvider(VSyncPorts& ports, std::shared_ptr<std::atomic<bool>> devices_invalid,
                std::chrono::nanoseconds interval)
      : m_ports(ports), m_devices_invalid(std::move(devices_invalid)), m_interval(interval) {}

  // One pass; false when the thread is to end.
  bool pass();
  void run() {
    while (pass()) {}
  }

 private:
  bool recover();
  // Keeps one frame per refresh: sleeps out what is left of the interval
  // since the last paint.
  bool wait_for_refresh();

  VSyncPorts& m_ports;
  std::shared_ptr<std::atomic<bool>> m_devices_invalid;
  std::chrono::nanoseconds m_interval;
};

}  // namespace loom_linux::platform
