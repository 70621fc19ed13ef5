#pragma once
// SDL's side of key translation: the physical key of an SDL scancode as an
// X keycode, the modifiers SDL reports, and which keys are modifiers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "loom/keyboard/keystroke.h"
#include "loom-linux/platform/xkb_keyboard.h"

namespace loom_linux::platform {

// SDL_Keymod bits as the framework's modifiers.
loom::keyboard::Modifiers modifiers_of(unsigned sdl_mod);
// SDL_Keymod bits as the key translation reads them. SDL reports AltGr
// (ISO_Level3_Shift) as the mode key.
HeldModifiers held_modifiers_of(unsigned sdl_mod);

// The X keycode (evdev + 8) of an SDL scancode; SDL's scancodes name USB
// usages. None for a key without one.
std::optional<std::uint32_t> keycode_of_scancode(int sdl_scancode);

enum class ModifierKey : std::uint8_t { None, Modifier, CapsLock };
ModifierKey modifier_key_of(int sdl_scancode);

}  // namespace loom_linux::platform

namespace loom_linux::platform {

// Typed text without its control characters (below 32, 127 to 159).
std::string typed_text(std::string_view text);
// The byte offset of the character at `characters` (SDL counts an editing
// cursor in characters); past the end, the text's length.
std::size_t utf8_offset_of_character(std::string_view text, std::int32_t characters);

}  // namespace loom_linux::platform
