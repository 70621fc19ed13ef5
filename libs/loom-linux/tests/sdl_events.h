#pragma once
// Input as SDL delivers it, fed to the SDL platform of a test: the pointer,
// the left button, keys and committed or composed text, each addressed to
// one window.
//
//   send_click(*platform, *window, 40, 12);
//   send_text_input(*platform, *window, "hello");
//   send_key(*platform, *window, SDL_SCANCODE_RETURN, KMOD_LSHIFT);

#include <SDL2/SDL.h>

#include <cstring>

#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"

namespace loom_linux::testing_gl {

inline void send_pointer_move(platform::SdlPlatform& platform, const platform::SdlWindow& window, int x, int y) {
  SDL_Event e {};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window.sdl_id();
  e.motion.x = x;
  e.motion.y = y;
  platform.handle_event(e);
}

// SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP of the left button.
inline void send_left_button(platform::SdlPlatform& platform, const platform::SdlWindow& window, Uint32 type, int x, int y) {
  SDL_Event e {};
  e.type = type;
  e.button.windowID = window.sdl_id();
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  platform.handle_event(e);
}

// The pointer moved to the point, then the left button pressed and let go.
inline void send_click(platform::SdlPlatform& platform, const platform::SdlWindow& window, int x, int y) {
  send_pointer_move(platform, window, x, y);
  send_left_button(platform, window, SDL_MOUSEBUTTONDOWN, x, y);
  send_left_button(platform, window, SDL_MOUSEBUTTONUP, x, y);
}

// A key pressed and let go with the modifiers held.
inline void send_key(platform::SdlPlatform& platform, const platform::SdlWindow& window, SDL_Scancode scancode,
                     Uint16 mod = KMOD_NONE) {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e {};
    e.type = type;
    e.key.windowID = window.sdl_id();
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    platform.handle_event(e);
  }
}

// Committed text.
inline void send_text_input(platform::SdlPlatform& platform, const platform::SdlWindow& window, const char* text) {
  SDL_Event e {};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = window.sdl_id();
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  platform.handle_event(e);
}

// A composition step: the marked text with its selection in characters.
inline void send_text_editing(platform::SdlPlatform& platform, const platform::SdlWindow& window, const char* text,
                              int start, int length) {
  SDL_Event e {};
  e.type = SDL_TEXTEDITING;
  e.edit.windowID = window.sdl_id();
  std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
  e.edit.start = start;
  e.edit.length = length;
  platform.handle_event(e);
}

}  // namespace loom_linux::testing_gl
