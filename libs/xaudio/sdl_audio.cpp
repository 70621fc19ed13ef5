/*
 * Pairs each successful start of SDL's audio subsystem with one quit, both under a single
 * process-wide mutex.
 */
#include "xaudio/sdl_audio.h"

#include <SDL.h>

#include <string>

namespace xaudio {

std::unique_lock<std::mutex> lock_sdl_audio() {
  static std::mutex mutex;
  return std::unique_lock(mutex);
}

void release_thread_state() { SDL_TLSCleanup(); }

xstd::Result<SdlAudio> SdlAudio::acquire() {
  auto lock = lock_sdl_audio();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return xstd::error(std::string("audio output is unavailable: ") + SDL_GetError());
  return SdlAudio();
}

SdlAudio& SdlAudio::operator=(SdlAudio&& other) noexcept {
  if (this != &other) {
    // Our use is given back first; if the other value holds one, its count keeps the subsystem
    // running meanwhile.
    release();
    m_held = other.m_held;
    other.m_held = false;
  }
  return *this;
}

void SdlAudio::release() {
  // A moved-from value returns before locking. The mutex is not recursive, so a held value must
  // not be released by a thread that already has the lock.
  if (!m_held) return;
  m_held = false;
  auto lock = lock_sdl_audio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace xaudio
