/*
 * Maps a playback state to its log text; a value outside the enum also reads "Stopped".
 */
#include "loom/platform/video_playback.h"

namespace loom::platform {

std::string_view playback_state_name(PlaybackState state) {
  switch (state) {
    case PlaybackState::Playing: return "Playing";
    case PlaybackState::Paused: return "Paused";
    case PlaybackState::Stopped: break;
  }
  return "Stopped";
}

}  // namespace loom::platform
