/*
 * Translates SDL's keyboard values into the framework's and the X server's terms. Modifier bits
 * are tested one by one into two structs, a short one for the framework and a fuller one for key
 * translation. Scancodes go through ranges, tables and a switch to an evdev code, which becomes an
 * X keycode at one shared exit. The functions keep no state, so they can be called in any order.
 */
#include "loom-linux/platform/sdl_keys.h"

#include <SDL2/SDL.h>

namespace loom_linux::platform {

// Each KMOD mask used here covers the left and right key, so either one sets the flag. AltGr and
// the locks are left out; held_modifiers_of carries them.
loom::keyboard::Modifiers modifiers_of(unsigned sdl_mod) {
  loom::keyboard::Modifiers m;
  m.control = (sdl_mod & KMOD_CTRL) != 0;
  m.alt = (sdl_mod & KMOD_ALT) != 0;
  m.shift = (sdl_mod & KMOD_SHIFT) != 0;
  m.platform = (sdl_mod & KMOD_GUI) != 0;
  return m;
}

HeldModifiers held_modifiers_of(unsigned sdl_mod) {
  HeldModifiers held;
  held.shift = (sdl_mod & KMOD_SHIFT) != 0;
  held.control = (sdl_mod & KMOD_CTRL) != 0;
  held.alt = (sdl_mod & KMOD_ALT) != 0;
  held.platform = (sdl_mod & KMOD_GUI) != 0;
  held.alt_gr = (sdl_mod & KMOD_MODE) != 0;
  // The lock bits tell whether the lock is on, not whether its key is down.
  held.caps_lock = (sdl_mod & KMOD_CAPS) != 0;
  held.num_lock = (sdl_mod & KMOD_NUM) != 0;
  return held;
}

// Runs of scancodes that match a run of evdev codes are mapped by offset, the letters and keypad
// digits by table, and the rest one by one. A new key needs a case in the switch unless it falls
// in one of the ranges.
std::optional<std::uint32_t> keycode_of_scancode(int s) {
  // Letters: the evdev codes of A to Z.
  static constexpr std::uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  std::uint32_t evdev = 0;
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    // SDL numbers letters alphabetically but evdev numbers them by keyboard row, hence the table:
    // C is index 2 and gives 46.
    evdev = kLetters[s - SDL_SCANCODE_A];
  } else if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) {
    // SDL places 0 after 9, as evdev does, so 1 gives 2, 9 gives 10 and 0 gives 11.
    evdev = 2u + static_cast<std::uint32_t>(s - SDL_SCANCODE_1);
  } else if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) {
    // F1 to F10 give 59 to 68. F11 and F12 do not continue that run in evdev, so the switch
    // handles them.
    evdev = 59u + static_cast<std::uint32_t>(s - SDL_SCANCODE_F1);
  } else if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24) {
    evdev = 183u + static_cast<std::uint32_t>(s - SDL_SCANCODE_F13);
  } else if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) {
    // Evdev counts the keypad from its top row down, SDL from 1 up: keypad 5 is index 4 and gives
    // 76, keypad 7 gives 71.
    static constexpr std::uint8_t kKeypad[9] = {79, 80, 81, 75, 76, 77, 71, 72, 73};
    evdev = kKeypad[s - SDL_SCANCODE_KP_1];
  } else {
    switch (s) {
      case SDL_SCANCODE_RETURN: evdev = 28; break;
      case SDL_SCANCODE_ESCAPE: evdev = 1; break;
      case SDL_SCANCODE_BACKSPACE: evdev = 14; break;
      case SDL_SCANCODE_TAB: evdev = 15; break;
      case SDL_SCANCODE_SPACE: evdev = 57; break;
      case SDL_SCANCODE_MINUS: evdev = 12; break;
      case SDL_SCANCODE_EQUALS: evdev = 13; break;
      case SDL_SCANCODE_LEFTBRACKET: evdev = 26; break;
      case SDL_SCANCODE_RIGHTBRACKET: evdev = 27; break;
      case SDL_SCANCODE_BACKSLASH:
      // Both scancodes stand for the same key position on different physical layouts, so they
      // share one code.
      case SDL_SCANCODE_NONUSHASH: evdev = 43; break;
      case SDL_SCANCODE_SEMICOLON: evdev = 39; break;
      case SDL_SCANCODE_APOSTROPHE: evdev = 40; break;
      case SDL_SCANCODE_GRAVE: evdev = 41; break;
      case SDL_SCANCODE_COMMA: evdev = 51; break;
      case SDL_SCANCODE_PERIOD: evdev = 52; break;
      case SDL_SCANCODE_SLASH: evdev = 53; break;
      case SDL_SCANCODE_CAPSLOCK: evdev = 58; break;
      case SDL_SCANCODE_F11: evdev = 87; break;
      case SDL_SCANCODE_F12: evdev = 88; break;
      case SDL_SCANCODE_PRINTSCREEN: evdev = 99; break;
      case SDL_SCANCODE_SCROLLLOCK: evdev = 70; break;
      case SDL_SCANCODE_PAUSE: evdev = 119; break;
      case SDL_SCANCODE_INSERT: evdev = 110; break;
      case SDL_SCANCODE_HOME: evdev = 102; break;
      case SDL_SCANCODE_PAGEUP: evdev = 104; break;
      case SDL_SCANCODE_DELETE: evdev = 111; break;
      case SDL_SCANCODE_END: evdev = 107; break;
      case SDL_SCANCODE_PAGEDOWN: evdev = 109; break;
      case SDL_SCANCODE_RIGHT: evdev = 106; break;
      case SDL_SCANCODE_LEFT: evdev = 105; break;
      case SDL_SCANCODE_DOWN: evdev = 108; break;
      case SDL_SCANCODE_UP: evdev = 103; break;
      case SDL_SCANCODE_NUMLOCKCLEAR: evdev = 69; break;
      case SDL_SCANCODE_KP_DIVIDE: evdev = 98; break;
      case SDL_SCANCODE_KP_MULTIPLY: evdev = 55; break;
      case SDL_SCANCODE_KP_MINUS: evdev = 74; break;
      case SDL_SCANCODE_KP_PLUS: evdev = 78; break;
      case SDL_SCANCODE_KP_ENTER: evdev = 96; break;
      case SDL_SCANCODE_KP_0: evdev = 82; break;
      case SDL_SCANCODE_KP_PERIOD: evdev = 83; break;
      case SDL_SCANCODE_NONUSBACKSLASH: evdev = 86; break;
      case SDL_SCANCODE_APPLICATION: evdev = 127; break;
      case SDL_SCANCODE_INTERNATIONAL1: evdev = 89; break;
      case SDL_SCANCODE_LCTRL: evdev = 29; break;
      case SDL_SCANCODE_LSHIFT: evdev = 42; break;
      case SDL_SCANCODE_LALT: evdev = 56; break;
      case SDL_SCANCODE_LGUI: evdev = 125; break;
      case SDL_SCANCODE_RCTRL: evdev = 97; break;
      case SDL_SCANCODE_RSHIFT: evdev = 54; break;
      case SDL_SCANCODE_RALT: evdev = 100; break;
      case SDL_SCANCODE_RGUI: evdev = 126; break;
      case SDL_SCANCODE_AC_BACK: evdev = 158; break;
      case SDL_SCANCODE_AC_FORWARD: evdev = 159; break;
      // Returns before the conversion, so the initial evdev 0 is not turned into a keycode.
      default: return std::nullopt;
    }
  }
  // A has evdev code 30 and so X keycode 38.
  return XkbKeyboard::keycode_of_evdev(evdev);
}

// Caps Lock is told apart from the held modifiers because it toggles. Num Lock and Scroll Lock
// fall to None, like ordinary keys.
ModifierKey modifier_key_of(int s) {
  switch (s) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    // The mode key counts as a modifier here although keycode_of_scancode has no keycode for it.
    case SDL_SCANCODE_MODE:
      return ModifierKey::Modifier;
    case SDL_SCANCODE_CAPSLOCK: return ModifierKey::CapsLock;
    default: return ModifierKey::None;
  }
}

}  // namespace loom_linux::platform
