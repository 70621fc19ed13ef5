#pragma once
// A first translation of SDL key events into the framework's key events:
// the key's lower-case SDL name and the modifiers. Keymaps, dead keys and
// the prefer-character rule come with the xkbcommon translation.

#include <optional>

#include "loom/keyboard/keystroke.h"
#include "loom/window/input_event.h"

struct SDL_KeyboardEvent;

namespace loom_windows::platform {

// SDL_Keymod bits as the framework's modifiers.
loom::keyboard::Modifiers modifiers_of(unsigned sdl_mod);

std::optional<loom::window::PlatformInput> key_down_input(const SDL_KeyboardEvent& event);
std::optional<loom::window::PlatformInput> key_up_input(const SDL_KeyboardEvent& event);

}  // namespace loom_windows::platform
