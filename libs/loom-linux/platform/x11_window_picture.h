#pragma once
// A window's background picture on X11: what the X server paints the
// window with the moment it maps it, before any frame reaches it. Set from
// a window's first frame just before it is mapped, it keeps the window
// from ever showing the black the server shows otherwise; cleared right
// after, so that later exposures are left as they are (SDL's setting).

#include <cstdint>
#include <span>

struct SDL_Window;

namespace loom_linux::platform {

// The picture: RGBA rows, top row first, `width` × `height` device
// pixels (the window's size). False when it cannot be set: another video
// driver, a visual other than true colour, or a picture of another size.
bool set_window_background_picture(SDL_Window* window, std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba);

// No background again.
void clear_window_background(SDL_Window* window);

}  // namespace loom_linux::platform
