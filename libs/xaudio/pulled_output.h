#pragma once
// PulledOutput: the system's default output device playing samples it asks
// for, as a video's sound needs: `fill` runs on the device's own thread with
// room for `count` interleaved float samples and must fill every one of
// them. The device starts paused.
//
//   auto output = TRY(PulledOutput::open(48000, 2, [&](float* out, std::size_t count) { take(out, count); }));
//   output->set_paused(false);
//   output.reset();  // closes, waiting for a fill that is running

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "xaudio/audio_subsystem.h"
#include "xstd/result.h"

namespace xaudio {

class PulledOutput {
 public:
  using Fill = std::function<void(float* out, std::size_t count)>;

  // Fails with "audio output is unavailable: " and SDL's text when there is
  // no sound output, or with SDL's text when the device does not open.
  static xstd::Result<std::unique_ptr<PulledOutput>> open(int rate, int channels, Fill fill);
  ~PulledOutput();
  PulledOutput(const PulledOutput&) = delete;
  PulledOutput& operator=(const PulledOutput&) = delete;

  void set_paused(bool paused);

 private:
  PulledOutput(AudioSubsystem audio, Fill fill) : m_audio(std::move(audio)), m_fill(std::move(fill)) {}
  static void callback(void* self, std::uint8_t* stream, int length);

  AudioSubsystem m_audio;
  Fill m_fill;
  std::uint32_t m_device { 0 };
};

}  // namespace xaudio
