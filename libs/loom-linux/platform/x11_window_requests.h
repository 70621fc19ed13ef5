#pragma once
// What the desktop needs to know of, or is asked about, one SDL window on
// X11, for which SDL has no call: the window's id, as the desktop portal
// names a dialog's parent, the window manager's window menu, and bringing
// the window forward.

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace loom_linux::platform {

// The X11 window of an SDL window; none on another video driver.
std::optional<std::uint64_t> x11_window_id(SDL_Window* window);

// "x11:" and the window's id in hexadecimal, as the portal names a parent
// window; empty without an X11 window.
std::string portal_parent_window(SDL_Window* window);

// Asks the window manager for its window menu at a point of the screen,
// when the manager names _GTK_SHOW_WINDOW_MENU among the hints it supports;
// false when it does not. The pointer is let go first: the manager grabs
// it for the menu.
bool show_window_menu(SDL_Window* window, int screen_x, int screen_y);

// Shows the window in front, with the keyboard: mapped again when it is
// unmapped (an iconic window returns to normal), then activated through
// the window manager. Reads the server's state, which SDL's flags follow
// only once the loop has read the events: a window minimised a moment ago
// still reads as shown there. False without an X11 window.
bool present_window(SDL_Window* window);

}  // namespace loom_linux::platform
