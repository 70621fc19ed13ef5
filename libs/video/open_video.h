#pragma once
// Opening a player: FFmpeg for real sources, and a fake engine that needs no
// decoding, for tests of what drives a player.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "loom/platform/video_playback.h"
#include "video/ffmpeg/ffmpeg_engine.h"
#include "xstd/result.h"

namespace video {

// Starts loading `source` (an http or https URL, a "file:" URL or an
// absolute path) without playing it; a source FFmpeg may not open fails
// here, a source that fails to load reports it through the player's events.
xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> open_video(std::string_view source,
                                                                        ffmpeg::FfmpegOptions options = {});

// What a fake player's engine was asked, in order ("play", "pause",
// "seek 0", ...), and how it answers.
struct FakeEngineScript {
  std::uint32_t width { 640 };
  std::uint32_t height { 480 };
  double duration { 10.0 };
  // The colour of every frame, as full-range Y, U, V.
  std::uint8_t y { 128 }, u { 128 }, v { 128 };
  // False: the engine never gets its metadata (a source still loading).
  bool loads { true };
  std::vector<std::string> calls;
};

// A player over a scripted engine; `script` is read when the engine answers
// and receives its calls.
std::shared_ptr<loom::platform::VideoPlayback> open_fake_video(std::shared_ptr<FakeEngineScript> script);

}  // namespace video
