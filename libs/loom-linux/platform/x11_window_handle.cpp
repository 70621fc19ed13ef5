/*
 * Gets the Xlib display and window out of SDL's window-manager info.
 */
#include "loom-linux/platform/x11_window_handle.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace loom_linux::platform {

std::optional<X11WindowHandle> x11_window_handle(SDL_Window* window) {
  SDL_SysWMinfo info;
  // Must be filled in before the call, which checks it for compatibility.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return X11WindowHandle {info.info.x11.display, info.info.x11.window};
}

}  // namespace loom_linux::platform
