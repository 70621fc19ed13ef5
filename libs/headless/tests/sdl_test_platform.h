#pragma once
// An SDL platform for the tests that feed a text input from SDL's own
// events: no frame pacing, no desktop portal, one pool thread; and the two
// text events as SDL delivers them.

#include <SDL2/SDL.h>

#include <cstring>
#include <memory>

#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"

namespace headless::tests {

inline xstd::Result<std::shared_ptr<loom_linux::platform::SdlPlatform>> create_sdl_test_platform() {
  loom_linux::platform::SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(0);
  options.use_portal = false;
  options.pool_threads = 1;
  return loom_linux::platform::SdlPlatform::create(options);
}

// Committed text.
inline void send_text_input(loom_linux::platform::SdlPlatform& platform,
                            const loom_linux::platform::SdlWindow& window, const char* text) {
  SDL_Event event {};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = window.sdl_id();
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  platform.handle_event(event);
}

// A composition step: the marked text with its selection in characters.
inline void send_text_editing(loom_linux::platform::SdlPlatform& platform,
                              const loom_linux::platform::SdlWindow& window, const char* text, int start,
                              int length) {
  SDL_Event event {};
  event.type = SDL_TEXTEDITING;
  event.edit.windowID = window.sdl_id();
  std::strncpy(event.edit.text, text, sizeof event.edit.text - 1);
  event.edit.start = start;
  event.edit.length = length;
  platform.handle_event(event);
}

}  // namespace headless::tests
