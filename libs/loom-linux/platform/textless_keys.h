#pragma once
// TextlessKeys: the key presses SDL read while its text input was off, so
// that no text event follows them. SDL turns X events into its own all at
// once when it reads the display's queue: keys typed right after a click on
// a field, while the program is busy, are read before the click has focused
// the field and switched text input on. Their text is then typed from the
// key itself when the key-down is handled.
//
//   TextlessKeys keys;             // watches SDL's events while it lives
//   if (keys.take(event.key)) ...  // at the key-down, in queue order

#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <mutex>

namespace loom_linux::platform {

class TextlessKeys {
 public:
  TextlessKeys();
  ~TextlessKeys();
  TextlessKeys(const TextlessKeys&) = delete;
  TextlessKeys& operator=(const TextlessKeys&) = delete;

  // Whether SDL's text input was off when it read this key-down; forgets
  // it, and any older one never handled.
  bool take(const SDL_KeyboardEvent& event);

 private:
  struct Key {
    std::uint32_t window;
    std::uint32_t timestamp;
    SDL_Scancode scancode;
  };
  static int watch(void* self, SDL_Event* event);

  std::mutex m_lock;
  std::deque<Key> m_keys;
};

}  // namespace loom_linux::platform
