/*
 * Ties a caller's fill function to SDL's audio thread: the object itself is the callback's
 * userdata, and its destructor closes the device before the fill function and the subsystem hold
 * go.
 */
#include "xaudio/pulled_output.h"

#include <SDL.h>

#include <string>

#include "xsdl/subsystem.h"

namespace xaudio {

xstd::Result<std::unique_ptr<PulledOutput>> PulledOutput::open(int rate, int channels, Fill fill) {
  auto audio = TRY(AudioSubsystem::acquire());
  // Created before the device opens, since its heap address becomes the callback's userdata and
  // must stay put.
  std::unique_ptr<PulledOutput> out(new PulledOutput(std::move(audio), std::move(fill)));
  SDL_AudioSpec want {};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = std::uint8_t(channels);
  want.samples = 1024;
  want.callback = &PulledOutput::callback;
  want.userdata = out.get();
  SDL_AudioSpec have {};
  {
    auto held = xsdl::lock();
    // With no changes allowed, SDL converts for the device itself, so fill gets the requested rate
    // and channels.
    out->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (out->m_device == 0) return xstd::error(std::string(SDL_GetError()));
  return out;
}

PulledOutput::~PulledOutput() {
  // Closing waits for a running callback, so `fill` is never called after.
  if (m_device == 0) return;
  auto held = xsdl::lock();
  SDL_CloseAudioDevice(m_device);
}

void PulledOutput::callback(void* self, std::uint8_t* stream, int length) {
  // The length is in bytes: 1024 stereo frames are 8192 bytes, so a count of 2048.
  static_cast<PulledOutput*>(self)->m_fill(reinterpret_cast<float*>(stream), std::size_t(length) / sizeof(float));
}

void PulledOutput::set_paused(bool paused) { SDL_PauseAudioDevice(m_device, paused ? 1 : 0); }

}  // namespace xaudio
