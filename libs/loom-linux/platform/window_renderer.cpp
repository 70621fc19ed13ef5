/*
 * Binds one SDL window to a GlRenderer and puts scenes on its screen. Creation makes the window
 * current on the devices before it builds the renderer, and a draw makes it current again before
 * it renders. The draw then decides whether the frame is new as a whole, in parts or not at all,
 * and blits and swaps it or skips the swap. Failures in resize and draw are logged here, not
 * returned to the caller.
 */
#include "loom-linux/platform/window_renderer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <utility>
#include <vector>
#include <string_view>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {
}

bool direct_composition_disabled(const char* value) {
  return value && (std::string_view(value) == "true" || std::string_view(value) == "1");
}

xstd::Result<std::unique_ptr<WindowRenderer>> WindowRenderer::create(std::shared_ptr<gpu::GpuDevices> devices,
                                                                    SDL_Window* window,
                                                                    text::TextRenderingParams params) {
  if (direct_composition_disabled(std::getenv("DIZI_DISABLE_DIRECT_COMPOSITION")))
    XLOG_DEBUG("loom_linux::directx_renderer", "Direct Composition is disabled.");
  std::unique_ptr<WindowRenderer> r(new WindowRenderer());
  r->m_window = window;
  TRY(devices->make_current(window));
  // Asked before the next line moves `devices` away.
  const bool in_window = devices->keep_back_buffer();
  r->m_renderer = TRY(renderer::GlRenderer::create(std::move(devices), params));
  if (in_window) TRY(r->m_renderer->set_frame_surface(renderer::FrameSurface::Window));
  return r;
}

void WindowRenderer::resize(std::uint32_t width, std::uint32_t height, std::atomic<bool>& devices_invalid) {
  auto resized = m_renderer->resize(width, height);
  if (resized) return;
  XLOG_ERROR(kEventsLog, "Failed to resize renderer, invalidating devices: {}", resized.error().display_chain());
  devices_invalid = true;
}

void WindowRenderer::draw(const loom::scene::Scene& scene, bool transparent) {
  // Leaves before m_present_whole is consumed, so a whole presentation asked for meanwhile waits
  // for the first draw that runs.
  if (m_renderer->skips_draws()) return;
  auto presented = [&]() -> xstd::Result<bool> {
    const auto& devices = *m_renderer->devices();
    TRY(devices.make_current(m_window));
    // A window resized before its size event came has a new back buffer,
    // which holds nothing: the frame is drawn whole at the new size.
    if (const renderer::FrameTarget* target = m_renderer->frame_target(); target && target->in_window()) {
      if (const auto size = devices.surface_size();
          size && size->first > 0 && size->second > 0 &&
          (std::uint32_t(size->first) != target->size().width || std::uint32_t(size->second) != target->size().height)) {
        TRY(m_renderer->resize(std::uint32_t(size->first), std::uint32_t(size->second)));
        m_present_whole = true;
      }
    }
    TRY(m_renderer->draw(scene, transparent));
    const renderer::FrameTarget* target = m_renderer->frame_target();
    if (!target) return xstd::error("missing render target view");
    // The exchange stands on the left so that it always runs and clears the flag; behind
    // `drew_whole_frame()` it could be short-circuited, and a later unchanged frame would be
    // presented.
    const bool whole = std::exchange(m_present_whole, false) || m_renderer->drew_whole_frame();
    if (!whole && m_renderer->changed_rects().empty()) return false;
    // In the surface's rows, the bottom one first.
    std::vector<gpu::GpuDevices::SurfaceRect> changed;
    // `changed` stays empty for a whole frame. Otherwise the rows are flipped: at a height of 600,
    // a rect from (5, 10) to (25, 30) becomes x 5, y 570, 20 wide and 20 high.
    if (!whole) {
      const auto height = std::int32_t(target->size().height);
      for (const auto& r : m_renderer->changed_rects())
        changed.push_back({r.x0, height - r.y1, r.x1 - r.x0, r.y1 - r.y0});
    }
    target->blit_to_default_framebuffer();
    TRY(devices.swap(m_window, changed).context("Presenting swap chain failed"));
    return true;
  }();
  if (!presented) {
    XLOG_ERROR(kEventsLog, "{}", presented.error().display_chain());
    return;
  }
  if (*presented) ++m_presented;
}

void WindowRenderer::handle_device_lost(std::shared_ptr<gpu::GpuDevices> devices, const SleepFor& sleep) {
  auto rebuilt = retry_recovery<void>(
      [&]() -> xstd::Result<void> {
        TRY(devices->make_current(m_window));
        // `devices` is passed without a move, because a further attempt needs it again.
        return m_renderer->handle_device_lost(devices);
      },
      sleep, "GlRenderer handling device lost");
  if (!rebuilt) stop_after_failed_recovery(std::move(rebuilt).error());
}

}  // namespace loom_linux::platform
