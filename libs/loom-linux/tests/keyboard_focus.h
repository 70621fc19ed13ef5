#pragma once
// Gives a test's SDL window the keyboard, as a click would: SDL's text
// input, and the rectangle of the input method's windows, belong to the
// window that has it. Shows the window first; waits (bounded) until the
// X server has handed the focus over.

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "loom-linux/platform/sdl_window.h"

namespace loom_linux::testing_focus {

inline bool give_keyboard(const platform::SdlWindow& window) {
  SDL_Window* sdl = SDL_GetWindowFromID(window.sdl_id());
  if (!sdl) return false;
  SDL_ShowWindow(sdl);
  SDL_RaiseWindow(sdl);
  SDL_SetWindowInputFocus(sdl);
  // Up to 10 s: on a machine running every test at once the hand-over can
  // take seconds. The request is made again every 200 ms: one that reaches
  // the server before the window is mapped is refused, and not retried.
  for (int i = 0; i < 2000 && SDL_GetKeyboardFocus() != sdl; ++i) {
    if (i % 40 == 39) {
      SDL_RaiseWindow(sdl);
      SDL_SetWindowInputFocus(sdl);
    }
    SDL_PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return SDL_GetKeyboardFocus() == sdl;
}

}  // namespace loom_linux::testing_focus
