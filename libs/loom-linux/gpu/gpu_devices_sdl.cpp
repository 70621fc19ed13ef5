/*
 * Runs the OpenGL context for SDL windows, with a hidden window as the surface when no other is
 * wanted. make_sdl_backend() sets the GL attributes, creates that window and then the context, and
 * tries again without robust access if the first context fails. Swapping, keeping the back buffer
 * and reading the surface size work on whatever EGL surface is current, so make_current() on the
 * window must come first. Where EGL has no current surface, swap() leaves the work to SDL and the
 * other two decline.
 */
#include <SDL2/SDL.h>
#include <epoxy/egl.h>

#include <optional>
#include <set>
#include <vector>
#include <string>

#include <fmt/format.h>

#include "loom-linux/gpu/gpu_devices.h"

namespace loom_linux::gpu {

namespace {
xstd::Error sdl_error(std::string_view what) { return xstd::error(fmt::format("{}: {}", what, SDL_GetError())); }

// SDL keeps these as global state and reads them when a window or a context is created. The reset
// first drops values left from an earlier call, so the second attempt starts from the defaults.
void set_core_attributes(bool robust) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Frames are drawn offscreen and blitted: the windows need no depth,
  // stencil or samples of their own.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                      robust ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
}

class SdlBackend final : public GpuDevices::Backend {
 public:
  SDL_Window* anchor { nullptr };
  SDL_GLContext context { nullptr };

  ~SdlBackend() override {
    if (context) {
      // The context is released and deleted before the window it was created on goes away. Either
      // handle may be null after a failed start.
      SDL_GL_MakeCurrent(nullptr, nullptr);
      SDL_GL_DeleteContext(context);
    }
    if (anchor) SDL_DestroyWindow(anchor);
  }
  xstd::Result<void> make_current(SDL_Window* window) override {
    // Without a window any surface does: frames draw into frame buffers.
    if (!window && SDL_GL_GetCurrentContext() == context) return xstd::ok();
    // A null window gets this far only when the context is not current yet; the hidden window then
    // lends its surface.
    SDL_Window* target = window ? window : anchor;
    if (SDL_GL_MakeCurrent(target, context) != 0) return sdl_error("making the GL context current failed");
    // The insert succeeds once per window id, so the interval is set on the first use only, and a
    // failure is not retried. It must follow SDL_GL_MakeCurrent because the interval applies to
    // what is current.
    if (window && m_paced.insert(SDL_GetWindowID(window)).second && SDL_GL_SetSwapInterval(0) != 0)
      SDL_ClearError();  // drivers without swap control present at once anyway
    return xstd::ok();
  }
  xstd::Result<void> swap(SDL_Window* window, std::span<const GpuDevices::SurfaceRect> changed) override {
    // SDL draws through EGL (the platform asks it to), whose swap may be
    // told what changed.
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    // An empty list means the whole surface changed, which a plain swap already says.
    if (!changed.empty() && display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE && damage_swaps(display)) {
      std::vector<EGLint> rects;
      // Each rectangle becomes four integers, while the call takes the number of rectangles: two
      // give 8 integers and a count of 2. EGL counts rows from the bottom as SurfaceRect does, so
      // nothing is flipped.
      for (const auto& r : changed) rects.insert(rects.end(), {r.x, r.y, r.width, r.height});
      if (eglSwapBuffersWithDamageKHR(display, surface, rects.data(), EGLint(changed.size()))) return xstd::ok();
    }
    // Also reached when the damage swap fails, so the frame still gets a present call. SDL returns
    // no result here, hence the plain success.
    SDL_GL_SwapWindow(window);
    return xstd::ok();
  }
  bool keep_back_buffer() override {
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint config_id = 0, count = 0, types = 0;
    EGLConfig config {};
    // The surface gives only its config's id; the handle needed to read the surface type is looked
    // up from that id below.
    if (!eglQuerySurface(display, surface, EGL_CONFIG_ID, &config_id)) return false;
    const EGLint wanted[] = {EGL_CONFIG_ID, config_id, EGL_NONE};
    // With EGL_CONFIG_ID in the list EGL ignores other criteria, so one match is expected.
    // Preserved swaps may be asked for only if the config carries this bit; otherwise EGL rejects
    // the attribute.
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count != 1 ||
        !eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &types) || !(types & EGL_SWAP_BEHAVIOR_PRESERVED_BIT))
      return false;
    return eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE;
  }
  std::optional<std::pair<std::int32_t, std::int32_t>> surface_size() override {
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint width = 0, height = 0;
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE || !eglQuerySurface(display, surface, EGL_WIDTH, &width) ||
        !eglQuerySurface(display, surface, EGL_HEIGHT, &height))
      return std::nullopt;
    return std::pair {std::int32_t(width), std::int32_t(height)};
  }
  bool draws_to_windows() const override { return true; }

 private:
  // Windows whose swap interval was set; ids are never reused by SDL.
  std::set<std::uint32_t> m_paced;
  // Empty until the first swap with a change list; that answer then serves all later swaps.
  std::optional<bool> m_damage_swaps;
  bool damage_swaps(EGLDisplay display) {
    if (!m_damage_swaps) m_damage_swaps = epoxy_has_egl_extension(display, "EGL_KHR_swap_buffers_with_damage");
    return *m_damage_swaps;
  }
};
}  // namespace

xstd::Result<std::unique_ptr<GpuDevices::Backend>> make_sdl_backend(bool& robust) {
  auto backend = std::make_unique<SdlBackend>();
  // Robust access first, so that a lost device shows in the reset status.
  // The attributes stay set: every later window gets the same visual.
  set_core_attributes(true);
  // The window comes after the attributes, as SDL picks its visual from them, and before the
  // context, which needs a window to be created on.
  backend->anchor = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!backend->anchor) return sdl_error("creating the GL context's window failed");
  backend->context = SDL_GL_CreateContext(backend->anchor);
  robust = backend->context != nullptr;
  if (!backend->context) {
    // The window is kept for the second attempt: only the context's robustness flags differ, not
    // the pixel format.
    set_core_attributes(false);
    backend->context = SDL_GL_CreateContext(backend->anchor);
  }
  // The error text is read before the backend's destructor makes further SDL calls.
  if (!backend->context) return sdl_error("Creating an OpenGL 3.3 core context failed");
  return std::unique_ptr<GpuDevices::Backend>(std::move(backend));
}

}  // namespace loom_linux::gpu
