#include "loom-linux/platform/vsync_thread.h"

#include <SDL2/SDL.h>
#include <pthread.h>

#include "loom-linux/gpu/gpu_devices.h"
#include "loom-linux/platform/messages.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/vsync_provider.h"

namespace loom_linux::platform {

class VSyncThread::Ports final : public VSyncPorts {
 public:
  Ports(SdlPlatform& platform, std::atomic<bool>& paint_pending) : m_platform(platform), m_paint_pending(paint_pending) {}

  void stop() {
    {
      std::lock_guard guard(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
  }

  bool sleep(std::chrono::nanoseconds duration) override {
    std::unique_lock lock(m_lock);
    return !m_wake.wait_for(lock, duration, [&] { return m_stop; });
  }

  std::optional<std::string> device_lost() override {
    std::optional<std::string> lost;
    m_platform.send_to_main_thread([&] {
      const auto& devices = m_platform.shared()->gpu_devices;
      if (devices && devices->make_current().ok() && devices->reset_reported())
        lost = "the GL reset status reports a lost context";
    });
    return lost;
  }

  xstd::Result<void> recreate_devices() override {
    xstd::Result<void> result = xstd::error("the loop has ended");
    m_platform.send_to_main_thread([&] {
      auto created = gpu::GpuDevices::create_for_windows();
      if (!created) {
        result = std::move(created).error();
        return;
      }
      m_platform.shared()->gpu_devices = std::move(created).value();
      result = xstd::ok();
    });
    return result;
  }

  std::optional<std::vector<std::uint32_t>> window_ids() override {
    if (stopping()) return std::nullopt;
    std::vector<std::uint32_t> ids;
    if (!m_platform.send_to_main_thread([&] {
          for (const auto& [id, window] : m_platform.shared()->windows) ids.push_back(id);
        }))
      return std::nullopt;
    return ids;
  }

  void rebuild_renderer(std::uint32_t id) override {
    m_platform.send_to_main_thread([&] {
      if (SdlWindow* window = m_platform.window_by_id(id)) window->rebuild_renderer(m_platform.shared()->gpu_devices);
    });
  }

  void force_draw(std::uint32_t id) override {
    m_platform.send_to_main_thread([&] {
      if (SdlWindow* window = m_platform.window_by_id(id)) window->request_frame(true);
    });
  }

  void request_paint(const std::vector<std::uint32_t>& windows) override {
    // One frame event paints every window; at most one waits in the queue.
    if (windows.empty()) return;
    if (!m_paint_pending.exchange(true) && !push_frame_tick()) m_paint_pending = false;
  }

 private:
  bool stopping() {
    std::lock_guard guard(m_lock);
    return m_stop;
  }

  SdlPlatform& m_platform;
  std::atomic<bool>& m_paint_pending;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop { false };
};

VSyncThread::VSyncThread(SdlPlatform& platform, std::chrono::nanoseconds interval)
    : m_ports(std::make_unique<Ports>(platform, m_paint_pending)) {
  auto devices_invalid = platform.shared()->devices_invalid;
  m_thread = std::thread([this, devices_invalid, interval] {
    pthread_setname_np(pthread_self(), "VSyncProvider");
    VSyncProvider(*m_ports, devices_invalid, interval).run();
  });
}

VSyncThread::~VSyncThread() {
  stop();
  if (m_thread.joinable()) m_thread.join();
}

void VSyncThread::stop() { m_ports->stop(); }

std::chrono::nanoseconds VSyncThread::display_interval() {
  SDL_DisplayMode mode {};
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return kDefaultVSyncInterval;
  return vsync_interval(mode.refresh_rate);
}

}  // namespace loom_linux::platform
