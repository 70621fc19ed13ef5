#pragma once
// GpuDevices: the process's one OpenGL 3.3 core context, shared by every
// window's renderer and made current before each GL step. GL is used from
// the main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "xstd/result.h"

namespace loom_windows::gpu {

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

  ~GpuDevices();
  GpuDevices(const GpuDevices&) = delete;
  GpuDevices& operator=(const GpuDevices&) = delete;

  // Makes the context current on the calling thread without a surface.
  xstd::Result<void> make_current() const;
  const GlLimits& limits() const { return m_limits; }
  // GL_RENDERER and GL_VERSION as the driver reports them.
  const std::string& renderer_text() const { return m_renderer; }
  const std::string& version_text() const { return m_version; }
  // True when the driver reports a lost context (GL reset status); main thread.
  bool reset_reported() const;

 private:
  struct Egl;
  explicit GpuDevices(std::unique_ptr<Egl> egl);

  std::unique_ptr<Egl> m_egl;
  GlLimits m_limits;
  std::string m_renderer;
  std::string m_version;
  bool m_robust { false };
};

}  // namespace loom_windows::gpu
