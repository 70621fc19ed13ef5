#pragma once
// FfmpegEngine: the MediaEngine of this platform. A decode thread opens the
// source with libavformat (only the file, http and https protocols),
// decodes with libavcodec, converts to NV12 with libswscale and paces the
// frames against the media clock, which the sound (through xaudio) drives.
// It keeps the newest frame and one pending, so memory stays flat. An
// interrupt callback with time limits ends a stalled open or read, and
// dropping the engine ends its thread promptly.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "video/media_engine.h"
#include "xstd/result.h"

namespace video::ffmpeg {

struct FfmpegOptions {
  // Opening (connecting, reading the head, probing) must end within this.
  std::chrono::milliseconds open_limit { 15000 };
  // A single read that brings nothing for this long fails the source.
  std::chrono::milliseconds read_limit { 15000 };
  // Off: no audio device is opened (the video plays silent).
  bool audio { true };
  // Off: frames are shown as soon as they are decoded (for measuring the
  // decoder's own speed).
  bool paced { true };
};

// What libavformat is asked to open for a source: a "file:" input for a
// local file ("file:" URLs with an empty or "localhost" host, or absolute
// paths) or the http or https URL itself, with the protocols it may use.
struct FfmpegInput {
  std::string url;
  std::string protocols;
};
xstd::Result<FfmpegInput> ffmpeg_input(std::string_view source);

// Starts loading `source` on a new decode thread; events go to `notify`.
xstd::Result<std::unique_ptr<MediaEngine>> open_ffmpeg_engine(std::string_view source, EngineNotify notify,
                                                               FfmpegOptions options = {});

}  // namespace video::ffmpeg
