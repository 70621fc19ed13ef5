#pragma once
// WindowRenderer: the drawing side of one SDL window: frames drawn straight
// into its back buffer where the surface keeps it through a swap, else into
// the renderer's offscreen frame buffer and blitted, then swapped (swap
// interval 0: the VSync thread paces frames). Main thread only.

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
  // Draws the scene and presents it, telling the swap what changed where
  // the driver takes it; nothing is presented when nothing changed. A
  // failure is logged and nothing is presented.
  void draw(const loom::scene::Scene& scene, bool transparent);
  // The next draw presents the whole frame, changed or not (the window was
  // uncovered).
  void present_whole_next() { m_present_whole = true; }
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
  bool m_present_whole { true };
};

}  // namespace loom_linux::platform
