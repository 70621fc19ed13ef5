/*
 * Turns SDL key presses and releases into the framework's input events. Both directions take the
 * same path: a modifier key becomes a ModifiersChangedEvent read from SDL's current keyboard
 * state, while another key goes through keystroke_of, which takes its name and modifiers from the
 * event itself. A key that SDL has no name for yields nullopt, so callers must expect no event.
 */
#include "loom-windows/platform/sdl_keys.h"

#include <SDL2/SDL.h>

#include <cctype>

namespace loom_windows::platform {

namespace {
bool is_modifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_CAPSLOCK:
      return true;
    default: return false;
  }
}

std::optional<loom::keyboard::Keystroke> keystroke_of(const SDL_KeyboardEvent& event) {
  const char* name = SDL_GetKeyName(event.keysym.sym);
  if (!name || !*name) return std::nullopt;
  std::string key;
  // "Keypad Enter" becomes "keypad_enter". The cast to unsigned char matters because std::tolower
  // is undefined for negative values, which bytes of a UTF-8 name can be.
  for (const char* c = name; *c; ++c) key.push_back(*c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
  if (key == "return") key = "enter";
  loom::keyboard::Keystroke stroke;
  stroke.key = std::move(key);
  stroke.modifiers = modifiers_of(event.keysym.mod);
  return stroke;
}
}  // namespace

loom::keyboard::Modifiers modifiers_of(unsigned sdl_mod) {
  loom::keyboard::Modifiers m;
  // Each KMOD mask joins the left and right bits, so the test is for nonzero, not equality.
  m.control = (sdl_mod & KMOD_CTRL) != 0;
  m.alt = (sdl_mod & KMOD_ALT) != 0;
  m.shift = (sdl_mod & KMOD_SHIFT) != 0;
  m.platform = (sdl_mod & KMOD_GUI) != 0;
  return m;
}

std::optional<loom::window::PlatformInput> key_down_input(const SDL_KeyboardEvent& event) {
  if (is_modifier(event.keysym.sym)) {
    return loom::window::ModifiersChangedEvent {modifiers_of(SDL_GetModState()), (SDL_GetModState() & KMOD_CAPS) != 0};
  }
  auto stroke = keystroke_of(event);
  if (!stroke) return std::nullopt;
  return loom::window::KeyDownEvent {std::move(*stroke), event.repeat != 0, false};
}

std::optional<loom::window::PlatformInput> key_up_input(const SDL_KeyboardEvent& event) {
  if (is_modifier(event.keysym.sym)) {
    return loom::window::ModifiersChangedEvent {modifiers_of(SDL_GetModState()), (SDL_GetModState() & KMOD_CAPS) != 0};
  }
  auto stroke = keystroke_of(event);
  if (!stroke) return std::nullopt;
  return loom::window::KeyUpEvent {std::move(*stroke)};
}

}  // namespace loom_windows::platform
