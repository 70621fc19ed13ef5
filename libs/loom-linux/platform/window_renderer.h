#pragma once
// WindowRenderer: the drawing side of one SDL window. Frames draw into the
// renderer's offscreen frame buffer, which is blitted to the window's back
// buffer and swapped (swap interval 0: the VSync thread paces frames).
// Main thread only.

#include <atomic>
#include <memory>

#include "loom-linux/platform/device_recovery.h"
#include "loom-linux/renderer/gl_renderer.h"

struct SDL_Window;

namespace loom_linux::platform {

// The compositor switch read from "DIZI_DISABLE_DIRECT_COMPOSITION": set
// by "true" or "1". X11 has no composition tree, so both settings draw the
// same; only the log says which was asked for.
bool direct_composition_disabled(const char* value);

class WindowRenderer {
 public:
  static xstd::Result<std::unique_ptr<WindowRenderer>> create(std::shared_ptr<gpu::GpuDevices> devices,
                                                              SDL_Window* window,
                                                              text::TextRenderingParams params);

  // The renderer part of a resize: device sizes below 1 become 1 and the
  // current size does nothing. A failure is logged and sets
  // `devices_invalid`, so the VSync thread rebuilds the devices.
  void resize(std::uint32_t width, std::uint32_t height, std::atomic<bool>& devices_invalid);
  // Draws the scene, blits it to the window and swaps; a failure is logged
  // and nothing is presented.
  void draw(const loom::scene::Scene& scene, bool transparent);
  void mark_drawable() { m_renderer->mark_drawable(); }
  // Rebuilds the renderer from new devices: five attempts with the recovery
  // pauses, then the program stops.
  void handle_device_lost(std::shared_ptr<gpu::GpuDevices> devices, const SleepFor& sleep);

  renderer::GlRenderer& renderer() { return *m_renderer; }
  const renderer::GlRenderer& renderer() const { return *m_renderer; }
  std::size_t frames_presented() const { return m_presented; }

 private:
  WindowRenderer() = default;

  SDL_Window* m_window { nullptr };
  std::unique_ptr<renderer::GlRenderer> m_renderer;
  std::size_t m_presented { 0 };
};

}  // namespace loom_linux::platform
