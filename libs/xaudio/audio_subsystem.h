#pragma once
// AudioSubsystem: one use of the system's sound output (SDL's audio
// subsystem, started and stopped through xsdl, the one place that does), held
// by every open output and by what plays sound through them. It may be taken
// and dropped on any thread.
//
//   auto audio = TRY(AudioSubsystem::acquire());  // counted; the last to go stops it

#include "xsdl/subsystem.h"
#include "xstd/result.h"

namespace xaudio {

class AudioSubsystem {
 public:
  // Fails with "audio output is unavailable: " and SDL's text, for example
  // when no audio driver can be started.
  static xstd::Result<AudioSubsystem> acquire();

 private:
  explicit AudioSubsystem(xsdl::Subsystem use) : m_use(std::move(use)) {}

  xsdl::Subsystem m_use;
};

// Frees what the sound output kept for the calling thread, for threads the
// program made that played sound (see xsdl::release_thread_state).
void release_thread_state();

}  // namespace xaudio
