#pragma once
// SDL's audio subsystem as every part of the program shares it. SDL counts
// the uses of a subsystem and keeps its device table without a lock, so two
// threads that start audio, open or close a device at once race. Every such
// call in the program goes through `lock_sdl_audio()`; a use of the
// subsystem is an `SdlAudio` value, which may be taken on any thread.
//
//   auto audio = TRY(SdlAudio::acquire());   // SDL_InitSubSystem(SDL_INIT_AUDIO), counted
//   {
//     auto lock = lock_sdl_audio();
//     device = SDL_OpenAudioDevice(...);
//   }
//   // the last SdlAudio to go quits the subsystem

#include <mutex>

#include "xstd/result.h"

namespace xaudio {

// The one lock of SDL's audio globals (subsystem count, device table).
std::unique_lock<std::mutex> lock_sdl_audio();

// Frees what SDL keeps for the calling thread (its error text), which SDL
// would otherwise lose when a thread it did not start ends. Only for threads
// that use SDL for sound alone: never on the UI thread, whose SDL state
// includes the current GL context.
void release_thread_state();

class SdlAudio {
 public:
  // Starts SDL's audio subsystem (or counts one more use of it); fails with
  // "audio output is unavailable: " and SDL's text, for example when no
  // audio driver can be started.
  static xstd::Result<SdlAudio> acquire();

  SdlAudio(SdlAudio&& other) noexcept : m_held(other.m_held) { other.m_held = false; }
  SdlAudio& operator=(SdlAudio&& other) noexcept;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio() { release(); }

 private:
  SdlAudio() : m_held(true) {}
  void release();

  bool m_held { false };
};

}  // namespace xaudio
