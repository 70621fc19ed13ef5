#pragma once
// The Xlib display and window behind an SDL window, for the few requests
// SDL has no call for.

#include <X11/Xlib.h>

#include <optional>

struct SDL_Window;

namespace loom_linux::platform {

struct X11WindowHandle {
  Display* display;
  Window window;
};

// None on another video driver, or for no window.
std::optional<X11WindowHandle> x11_window_handle(SDL_Window* window);

}  // namespace loom_linux::platform
