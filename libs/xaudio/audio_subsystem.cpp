/*
 * Takes a use of SDL's audio through xsdl and wraps it, so that its lifetime follows the object
 * that holds it.
 */
#include "xaudio/audio_subsystem.h"

#include <SDL.h>

#include <string>

namespace xaudio {

xstd::Result<AudioSubsystem> AudioSubsystem::acquire() {
  auto use = xsdl::Subsystem::acquire(SDL_INIT_AUDIO);
  if (!use) return xstd::error("audio output is unavailable: " + use.error().message());
  return AudioSubsystem(std::move(use).value());
}

void release_thread_state() { xsdl::release_thread_state(); }

}  // namespace xaudio
