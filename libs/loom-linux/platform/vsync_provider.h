#pragma once
// VSyncProvider: the body of the "VSyncProvider" thread. Each pass waits one
// refresh interval (X11 offers no compositor blank to wait on), checks the
// shared GL device, and asks every window for one paint. A lost device, or
// a window whose renderer resize failed, makes the pass rebuild the
// devices and every window's renderer first. Everything GL runs on the
// main thread through the ports' sent messages; the thread itself only
// sleeps and sends.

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
  // False when the thread is to end while sleeping (the loop is stopping).
  virtual bool sleep(std::chrono::nanoseconds duration) = 0;
  // Main thread: the error text when the device reports a loss.
  virtual std::optional<std::string> device_lost() = 0;
  // Main thread: new shared devices, installed for the windows to take.
  virtual xstd::Result<void> recreate_devices() = 0;
  // The open windows; nothing when the platform is gone.
  virtual std::optional<std::vector<std::uint32_t>> window_ids() = 0;
  // Main thread, waited for: the window rebuilds its renderer from the new
  // devices and skips draws (the first message of a recovery).
  virtual void rebuild_renderer(std::uint32_t window) = 0;
  // Main thread, waited for: the window draws with force, which clears its
  // skip flag (the second message of a recovery).
  virtual void force_draw(std::uint32_t window) = 0;
  // One paint request for each window (posted, not waited for).
  virtual void request_paint(const std::vector<std::uint32_t>& windows) = 0;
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

  VSyncPorts& m_ports;
  std::shared_ptr<std::atomic<bool>> m_devices_invalid;
  std::chrono::nanoseconds m_interval;
};

}  // namespace loom_linux::platform
