// SdlPlatform's handling of the X events SDL copies into its queue: only
// presses of keycodes remapped for them are read here.

#include <SDL2/SDL.h>

#include "loom-linux/platform/keycode_remaps.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"

// Last: it brings Xlib's macros.
#include <SDL2/SDL_syswm.h>

namespace loom_linux::platform {

void SdlPlatform::handle_x_event(const SDL_Event& event) {
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (!message || message->subsystem != SDL_SYSWM_X11 || !m_shared->keycode_remaps) return;
  const XEvent& x = message->msg.x11.event;
  if (x.type != KeyPress || x.xkey.keycode == 0) return;
  const auto keysyms = m_shared->keycode_remaps->keysyms_at(x.xkey.keycode, static_cast<std::uint32_t>(x.xkey.time));
  if (!keysyms) return;
  SDL_Window* focused = SDL_GetKeyboardFocus();
  if (SdlWindow* window = focused ? window_by_id(SDL_GetWindowID(focused)) : nullptr)
    window->type_remapped_key(x.xkey.keycode, x.xkey.state, *keysyms);
}

}  // namespace loom_linux::platform
