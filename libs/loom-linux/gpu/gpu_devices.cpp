/*
 * Creates one OpenGL 3.3 core context, checks what the driver offers and passes current, swap and
 * surface calls on to the backend that owns the context. Both creation paths build a backend, note
 * whether its context is robust and end in finish(), which makes the context current, reads the
 * limits and texts, and refuses a driver that lacks a feature. The surfaceless EGL backend lives
 * here and the SDL one comes from make_sdl_backend(). Any early return destroys the backend, so
 * its destructor must cope with a half-built one.
 */
#include "loom-linux/gpu/gpu_devices.h"

#include <cstring>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "xlog/xlog.h"

namespace loom_linux::gpu {

namespace {
constexpr const char* kTarget = "loom_linux::gpu_devices";

xstd::Error missing_feature(std::string_view name) {
  return xstd::error(fmt::format("Required feature {} is not supported by GPU/driver", name));
}

// glGetString answers null on an error, and a std::string must not be built from null, so that
// case becomes an empty text.
std::string gl_string(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? std::string(text) : std::string();
}
}  // namespace

// The checks run in a fixed order and stop at the first failure: 65536 texels with 2 samples
// reports Multisample4x, whatever the dual-source limit is. A limit still at 0 fails its check.
xstd::Result<void> check_required_features(const GlLimits& limits) {
  if (limits.max_texture_buffer_size < kRequiredTextureBufferTexels) return missing_feature("TextureBuffer");
  if (limits.max_samples < 4) return missing_feature("Multisample4x");
  if (limits.max_dual_source_draw_buffers < 1) return missing_feature("DualSourceBlending");
  return xstd::ok();
}

namespace {
// create_headless() fills the two handles step by step; their "none" values tell the destructor
// how far it got.
class EglBackend final : public GpuDevices::Backend {
 public:
  EGLDisplay display { EGL_NO_DISPLAY };
  EGLContext context { EGL_NO_CONTEXT };

  // NOTE: the display is not terminated: EGL gives one surfaceless display
  // per process, and ending it would end every other context on it (the
  // driver warm-up's, another renderer's).
  ~EglBackend() override {
    if (display == EGL_NO_DISPLAY) return;
    // EGL puts off destroying a context while it is current on a thread, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  }
  xstd::Result<void> make_current(SDL_Window* window) override {
    if (window) return xstd::error("a surfaceless context draws into no window");
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
      return xstd::error(fmt::format("eglMakeCurrent failed: 0x{:x}", eglGetError()));
    return xstd::ok();
  }
  xstd::Result<void> swap(SDL_Window*, std::span<const GpuDevices::SurfaceRect>) override {
    return xstd::error("a surfaceless context draws into no window");
  }
  bool draws_to_windows() const override { return false; }
};
}  // namespace

GpuDevices::GpuDevices(std::unique_ptr<Backend> backend) : m_backend(std::move(backend)) {}
GpuDevices::~GpuDevices() = default;

xstd::Result<std::shared_ptr<GpuDevices>> GpuDevices::create_headless() {
  auto egl = std::make_unique<EglBackend>();
  // NOTE: the client extension form; libepoxy offers the EGL 1.5 entry only
  // once a display exists.
  const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!client_extensions || !std::strstr(client_extensions, "EGL_MESA_platform_surfaceless") ||
      !std::strstr(client_extensions, "EGL_EXT_platform_base"))
    return xstd::error("EGL offers no surfaceless platform");
  egl->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (egl->display == EGL_NO_DISPLAY) return xstd::error("no surfaceless EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(egl->display, &major, &minor)) {
    // An uninitialised display must not reach the destructor's EGL calls, so the handle goes back
    // to none.
    egl->display = EGL_NO_DISPLAY;
    return xstd::error(fmt::format("eglInitialize failed: 0x{:x}", eglGetError()));
  }
  // eglCreateContext makes a context for the API bound on this thread, and EGL starts out with
  // OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) return xstd::error("the EGL display offers no desktop OpenGL");

  // Robust access first, so that a lost device shows in the reset status;
  // drivers without it still get a plain core context.
  const bool robust_offered = epoxy_has_egl_extension(egl->display, "EGL_EXT_create_context_robustness");
  const EGLint robust_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY,
                                      EGL_LOSE_CONTEXT_ON_RESET, EGL_NONE};
  const EGLint plain_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
  bool robust = false;
  if (robust_offered) {
    // The context is bound to no config, since it is only made current without surfaces.
    egl->context = eglCreateContext(egl->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, robust_attributes);
    // True only for a context really made with reset notification; an extension that is offered
    // but refused here falls through to the plain attributes.
    robust = egl->context != EGL_NO_CONTEXT;
  }
  if (egl->context == EGL_NO_CONTEXT)
    egl->context = eglCreateContext(egl->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, plain_attributes);
  if (egl->context == EGL_NO_CONTEXT)
    return xstd::error(fmt::format("Creating an OpenGL 3.3 core context failed: 0x{:x}", eglGetError()));
  return finish(std::move(egl), robust);
}

xstd::Result<std::shared_ptr<GpuDevices>> GpuDevices::create_for_windows() {
  bool robust = false;
  // The backend is made in a statement of its own because the call writes `robust`, which finish()
  // then takes by value.
  auto backend = TRY(make_sdl_backend(robust));
  return finish(std::move(backend), robust);
}

xstd::Result<std::shared_ptr<GpuDevices>> GpuDevices::finish(std::unique_ptr<Backend> backend, bool robust) {
  // The constructor is private, so std::make_shared cannot reach it. From here on a failed step
  // frees the context with `devices`.
  std::shared_ptr<GpuDevices> devices(new GpuDevices(std::move(backend)));
  devices->m_robust = robust;
  // The glGet calls below need a current context.
  TRY(devices->make_current());

  GLint value = 0;
  glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &value);
  devices->m_limits.max_texture_buffer_size = value;
  // glGetIntegerv leaves its output alone on an error. Without the zero, a failed sample query
  // would keep the texel count, say 65536, and pass the check for 4.
  value = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &value);
  devices->m_limits.max_samples = value;
  value = 0;
  glGetIntegerv(GL_MAX_DUAL_SOURCE_DRAW_BUFFERS, &value);
  devices->m_limits.max_dual_source_draw_buffers = value;
  devices->m_vendor = gl_string(GL_VENDOR);
  devices->m_renderer = gl_string(GL_RENDERER);
  devices->m_version = gl_string(GL_VERSION);
  TRY(check_required_features(devices->m_limits));
  XLOG_DEBUG(kTarget, "Using GPU: {}", devices->m_renderer);
  return devices;
}

xstd::Result<void> GpuDevices::make_current() const { return m_backend->make_current(nullptr); }

xstd::Result<void> GpuDevices::make_current(SDL_Window* window) const {
  // A backend takes null to mean "no surface", so a missing window is stopped here and not quietly
  // turned into an offscreen context.
  if (!window) return xstd::error("no window to draw into");
  return m_backend->make_current(window);
}

xstd::Result<void> GpuDevices::swap(SDL_Window* window, std::span<const SurfaceRect> changed) const {
  return m_backend->swap(window, changed);
}

bool GpuDevices::keep_back_buffer() const { return m_backend->keep_back_buffer(); }

std::optional<std::pair<std::int32_t, std::int32_t>> GpuDevices::surface_size() const {
  return m_backend->surface_size();
}

bool GpuDevices::draws_to_windows() const { return m_backend->draws_to_windows(); }

bool GpuDevices::reset_reported() const {
  // An injected loss is answered before any GL call and stays set, so later calls answer true as
  // well.
  if (m_injected_loss) return true;
  // A context made without reset notification has no loss to report, so the driver is not asked.
  if (!m_robust) return false;
  return glGetGraphicsResetStatus() != GL_NO_ERROR;
}

}  // namespace loom_linux::gpu
