#pragma once
// SDL's subsystems as the whole program shares them. SDL counts the uses of
// a subsystem and keeps that count, and its audio device table, without a
// lock, so two threads that start or stop a subsystem, or open or close an
// audio device, at once race. Every such call in the program goes through
// `lock()`; a use of subsystems is a `Subsystem` value, which may be taken
// and dropped on any thread. This is the only place that starts or stops
// SDL.
//
//   auto video = TRY(xsdl::Subsystem::acquire(SDL_INIT_VIDEO | SDL_INIT_EVENTS));
//   {
//     auto held = xsdl::lock();
//     device = SDL_OpenAudioDevice(...);
//   }
//   // the last use of a subsystem to go stops it

#include <cstdint>
#include <mutex>

#include "xstd/result.h"

namespace xsdl {

// The one lock of SDL's global tables (subsystem counts, audio devices).
std::unique_lock<std::mutex> lock();

class Subsystem {
 public:
  // Starts the subsystems of `flags` (SDL_INIT_*), or counts one more use of
  // each; fails with SDL's own text.
  static xstd::Result<Subsystem> acquire(std::uint32_t flags);

  Subsystem(Subsystem&& other) noexcept : m_flags(other.m_flags) { other.m_flags = 0; }
  Subsystem& operator=(Subsystem&& other) noexcept;
  Subsystem(const Subsystem&) = delete;
  Subsystem& operator=(const Subsystem&) = delete;
  ~Subsystem() { release(); }

 private:
  explicit Subsystem(std::uint32_t flags) : m_flags(flags) {}
  void release();

  std::uint32_t m_flags { 0 };
};

// Frees what SDL keeps for the calling thread (its error text), which SDL
// would otherwise lose when a thread it did not start ends. Only for threads
// that use SDL for sound alone: never on the UI thread, whose SDL state
// includes the current GL context.
void release_thread_state();

}  // namespace xsdl
