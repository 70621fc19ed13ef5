/*
 * Reports a failure first on standard error, flushed, and then in SDL's box, so the text is out
 * before the box blocks or fails.
 */
#include "loom-linux/platform/failure_box.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

namespace loom_linux::platform {

void show_failure_box(std::string_view caption, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(), static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  // SDL needs NUL-terminated strings, which a string_view does not promise.
  const std::string title(caption);
  const std::string text(message);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
    std::fprintf(stderr, "the message box could not be shown: %s\n", SDL_GetError());
}

}  // namespace loom_linux::platform
