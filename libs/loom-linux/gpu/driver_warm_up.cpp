#include "loom-linux/gpu/driver_warm_up.h"

#include <dlfcn.h>

#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "xlog/xlog.h"

namespace loom_linux::gpu {

// NOTE: libEGL is reached here by its own entries, not through libepoxy:
// epoxy's lazy set-up is not safe from two threads, and the main thread
// uses it meanwhile.
struct DriverWarmUp::State {
  void* library { nullptr };
  EGLDisplay display { EGL_NO_DISPLAY };
};

namespace {
// A surfaceless display, initialised: the driver is loaded. None without
// libEGL or the platform, or when the driver cannot start.
void initialise(DriverWarmUp::State& state) {
  state.library = ::dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!state.library) return;
  auto query = reinterpret_cast<PFNEGLQUERYSTRINGPROC>(::dlsym(state.library, "eglQueryString"));
  auto get_proc = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(::dlsym(state.library, "eglGetProcAddress"));
  auto initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(::dlsym(state.library, "eglInitialize"));
  auto release = reinterpret_cast<PFNEGLRELEASETHREADPROC>(::dlsym(state.library, "eglReleaseThread"));
  if (!query || !get_proc || !initialize || !release) return;
  const char* client_extensions = query(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!client_extensions || !std::strstr(client_extensions, "EGL_MESA_platform_surfaceless") ||
      !std::strstr(client_extensions, "EGL_EXT_platform_base"))
    return;
  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(get_proc("eglGetPlatformDisplayEXT"));
  if (!get_display) return;
  EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display != EGL_NO_DISPLAY && initialize(display, &major, &minor)) {
    state.display = display;
  } else {
    XLOG_DEBUG("loom_linux::gpu_devices", "the driver warm-up found no driver");
  }
  release();
}
}  // namespace

DriverWarmUp::DriverWarmUp(std::function<void()> then) : m_state(std::make_shared<State>()) {
  m_thread = std::thread([state = m_state, then = std::move(then)] {
    initialise(*state);
    if (then && state->display != EGL_NO_DISPLAY) then();
  });
}

// NOTE: the display is left initialised, and libEGL loaded, for the life
// of the process: EGL gives one surfaceless display per process, so ending
// it would end the one any offscreen context uses; beyond the driver the
// windows load anyway it holds a few MB.
DriverWarmUp::~DriverWarmUp() {
  if (m_thread.joinable()) m_thread.join();
}

bool DriverWarmUp::loaded() {
  if (m_thread.joinable()) m_thread.join();
  return m_state->display != EGL_NO_DISPLAY;
}

}  // namespace loom_linux::gpu
