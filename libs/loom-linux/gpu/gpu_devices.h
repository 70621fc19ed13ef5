#pragma once
// GpuDevices: the process's one OpenGL 3.3 core context, shared by every
// window's renderer and made current before each GL step. GL is used from
// the main thread only. Two backends: surfaceless EGL (tests, offscreen)
// and SDL's GL context for windows.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "xstd/result.h"

struct SDL_Window;

namespace loom_linux::gpu {

// What device creation requires of the driver, read from the context.
struct GlLimits {
  std::int64_t max_texture_buffer_size { 0 };  // texels
  std::int64_t max_samples { 0 };
  std::int64_t max_dual_source_draw_buffers { 0 };
};

// The texels a texture buffer must hold at least: GL 3.3's guaranteed minimum,
// enough for a frame of 65536 words per pipeline batch upload.
inline constexpr std::int64_t kRequiredTextureBufferTexels = 65536;

// Success, or "Required feature <name> is not supported by GPU/driver" for the
// first missing one (TextureBuffer, Multisample4x, DualSourceBlending).
xstd::Result<void> check_required_features(const GlLimits& limits);

class GpuDevices {
 public:
  // A context without any window surface (EGL, surfaceless platform): for
  // tests and for drawing offscreen. Fails when no GL 3.3 core context can be
  // made or a required feature is missing.
  static xstd::Result<std::shared_ptr<GpuDevices>> create_headless();
  // A context for SDL windows. Sets SDL's GL attributes, so it must come
  // before the windows it draws into are created; a hidden 1 × 1 window
  // stands in as the surface when no window is current. SDL video must be
  // initialised.
  static xstd::Result<std::shared_ptr<GpuDevices>> create_for_windows();

  ~GpuDevices();
  GpuDevices(const GpuDevices&) = delete;
  GpuDevices& operator=(const GpuDevices&) = delete;

  // Makes the context current on the calling thread without a surface.
  xstd::Result<void> make_current() const;
  // Makes the context current on a window's surface (windows backend only;
  // the first time also turns its swap interval to 0: the VSync thread
  // paces the frames).
  xstd::Result<void> make_current(SDL_Window* window) const;
  // A part of a window's surface in GL's rows (the bottom one first).
  struct SurfaceRect {
    std::int32_t x, y, width, height;
  };
  // Presents the window's back buffer; the context must be current on it.
  // `changed`, when the driver takes it, names the parts that changed since
  // the last present (all of it when empty).
  xstd::Result<void> swap(SDL_Window* window, std::span<const SurfaceRect> changed = {}) const;
  // Asks that the window's back buffer keep its pixels through a swap
  // (EGL_BUFFER_PRESERVED), where its surface allows it; the context must be
  // current on the window. False when it will not.
  bool keep_back_buffer() const;
  // The size of the surface the context is current on, as the driver has
  // it now (it follows the window before the window's size event comes);
  // none where it cannot be asked.
  std::optional<std::pair<std::int32_t, std::int32_t>> surface_size() const;
  bool draws_to_windows() const;
  const GlLimits& limits() const { return m_limits; }
  // GL_VENDOR, GL_RENDERER and GL_VERSION as the driver reports them.
  const std::string& vendor_text() const { return m_vendor; }
  const std::string& renderer_text() const { return m_renderer; }
  const std::string& version_text() const { return m_version; }
  // True when the driver reports a lost context (GL reset status) or the
  // test hook below was used; main thread.
  bool reset_reported() const;
  // Test hook: the next reset_reported() answers true, as a lost device would.
  void inject_loss_for_testing() { m_injected_loss = true; }

  struct Backend;

 private:
  explicit GpuDevices(std::unique_ptr<Backend> backend);
  static xstd::Result<std::shared_ptr<GpuDevices>> finish(std::unique_ptr<Backend> backend, bool robust);

  std::unique_ptr<Backend> m_backend;
  GlLimits m_limits;
  std::string m_vendor;
  std::string m_renderer;
  std::string m_version;
  bool m_robust { false };
  std::atomic<bool> m_injected_loss { false };
};

// The two context kinds behind GpuDevices.
struct GpuDevices::Backend {
  virtual ~Backend() = default;
  // Null: no surface.
  virtual xstd::Result<void> make_current(SDL_Window* window) = 0;
  virtual xstd::Result<void> swap(SDL_Window* window, std::span<const GpuDevices::SurfaceRect> changed) = 0;
  virtual bool keep_back_buffer() { return false; }
  virtual std::optional<std::pair<std::int32_t, std::int32_t>> surface_size() { return std::nullopt; }
  virtual bool draws_to_windows() const = 0;
};

// SDL's backend, in its own file to keep SDL out of the EGL one.
xstd::Result<std::unique_ptr<GpuDevices::Backend>> make_sdl_backend(bool& robust);

}  // namespace loom_linux::gpu
