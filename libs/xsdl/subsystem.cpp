/*
 * Pairs each successful SDL subsystem start with one stop, both made under one process-wide mutex.
 * That mutex is not recursive, so a thread holding lock() must not acquire, assign over or destroy
 * a live Subsystem.
 */
#include "xsdl/subsystem.h"

#include <SDL.h>

#include <string>
#include <utility>

namespace xsdl {

std::unique_lock<std::mutex> lock() {
  static std::mutex mutex;
  return std::unique_lock(mutex);
}

xstd::Result<Subsystem> Subsystem::acquire(std::uint32_t flags) {
  auto held = lock();
  if (SDL_InitSubSystem(flags) != 0) return xstd::error(std::string(SDL_GetError()));
  return Subsystem(flags);
}

Subsystem& Subsystem::operator=(Subsystem&& other) noexcept {
  if (this != &other) {
    release();
    m_flags = std::exchange(other.m_flags, 0);
  }
  return *this;
}

void Subsystem::release() {
  if (m_flags == 0) return;
  // Cleared first, so a later release does nothing.
  const std::uint32_t flags = std::exchange(m_flags, 0);
  auto held = lock();
  SDL_QuitSubSystem(flags);
}

void release_thread_state() { SDL_TLSCleanup(); }

}  // namespace xsdl
