/*
 * Runs VSyncProvider on a thread of its own and connects it to the SDL platform. Ports answers
 * waiting and timing from the shared FrameRequests, and hands GL work and window access to the
 * main thread as sent closures. Stopping goes through the same FrameRequests, which is how a
 * waiting thread learns that it has to end.
 */
#include "loom-linux/platform/vsync_thread.h"

#include <SDL2/SDL.h>
#include <pthread.h>

#include "loom-linux/gpu/gpu_devices.h"
#include "loom-linux/platform/frame_requests.h"
#include "loom-linux/platform/messages.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/vsync_provider.h"

namespace loom_linux::platform {

class VSyncThread::Ports final : public VSyncPorts {
 public:
  Ports(SdlPlatform& platform, std::chrono::nanoseconds interval)
      : m_platform(platform), m_requests(platform.shared()->frame_requests) {
    // Runs while Ports is being constructed, so the requests are started before the thread makes
    // its first wait.
    m_requests->start(interval);
  }

  void stop() { m_requests->stop(); }

  bool wait_for_request() override { return m_requests->wait_for_ask(); }
  bool sleep(std::chrono::nanoseconds duration) override { return m_requests->sleep(duration); }
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
  std::optional<std::chrono::steady_clock::time_point> last_paint() override { return m_requests->last_tick(); }

  // The main thread checks the device at each frame tick.
  std::optional<std::string> device_lost() override {
    // The exchange clears the flag while reading it, so one reported loss starts one recovery.
    if (!m_platform.shared()->device_lost->exchange(false)) return std::nullopt;
    return "the GL reset status reports a lost context";
  }

  xstd::Result<void> recreate_devices() override {
    // This error stays in place if the closure is not run, so an ended loop is not mistaken for
    // success.
    xstd::Result<void> result = xstd::error("the loop has ended");
    m_platform.send_to_main_thread([&] {
      auto created = gpu::GpuDevices::create_for_windows();
      if (!created) {
        result = std::move(created).error();
        return;
      }
      // Replaced on the main thread, where rebuild_renderer() later reads the same field to hand
      // the devices to the windows.
      m_platform.shared()->gpu_devices = std::move(created).value();
      result = xstd::ok();
    });
    return result;
  }

  std::optional<std::vector<std::uint32_t>> window_ids() override {
    if (m_requests->stopped()) return std::nullopt;
    std::vector<std::uint32_t> ids;
    // The closure fills a local through a reference, and a failed send gives no list instead of an
    // empty one, which would look like a platform without windows.
    if (!m_platform.send_to_main_thread([&] {
          for (const auto& [id, window] : m_platform.shared()->windows) ids.push_back(id);
        }))
      return std::nullopt;
    return ids;
  }

  bool running() override { return !m_requests->stopped(); }

  void rebuild_renderer(std::uint32_t id) override {
    m_platform.send_to_main_thread([&] {
      // Looked up by id on the main thread, because the window may have closed since the list was
      // made; a missing one is skipped.
      if (SdlWindow* window = m_platform.window_by_id(id)) window->rebuild_renderer(m_platform.shared()->gpu_devices);
    });
  }

  void force_draw(std::uint32_t id) override {
    m_platform.send_to_main_thread([&] {
      if (SdlWindow* window = m_platform.window_by_id(id)) window->request_frame(true);
    });
  }

  void request_paint() override {
    // One frame event paints the windows that asked; the next pass waits
    // until the main thread took it.
    m_requests->tick_queued();
    // The tick is recorded before the push, since the main thread may take the event at once. A
    // refused push is reported back because no event will arrive to complete that tick.
    if (!push_frame_tick()) m_requests->tick_refused();
  }

 private:
  SdlPlatform& m_platform;
  std::shared_ptr<FrameRequests> m_requests;
};

VSyncThread::VSyncThread(SdlPlatform& platform, std::chrono::nanoseconds interval)
    : m_ports(std::make_unique<Ports>(platform, interval)) {
  auto devices_invalid = platform.shared()->devices_invalid;
  // The ports exist before the thread starts, as they are made in the initializer list. The
  // closure holds its own reference to the invalid flag but reaches the ports through this, so the
  // object must outlive the thread.
  m_thread = std::thread([this, devices_invalid, interval] {
    pthread_setname_np(pthread_self(), "VSyncProvider");
    VSyncProvider(*m_ports, devices_invalid, interval).run();
  });
}

// The stop has to come before the join, which would otherwise wait on a thread still blocked for a
// request.
VSyncThread::~VSyncThread() {
  stop();
  if (m_thread.joinable()) m_thread.join();
}

void VSyncThread::stop() { m_ports->stop(); }

std::chrono::nanoseconds VSyncThread::display_interval() {
  SDL_DisplayMode mode {};
  // Reads the first display only. SDL reports an unspecified rate as 0, which vsync_interval()
  // turns into the default.
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return kDefaultVSyncInterval;
  return vsync_interval(mode.refresh_rate);
}

}  // namespace loom_linux::platform
