#pragma once
// MediaEngine: what a decoding backend offers the player (EngineVideo): the
// transport calls, the metadata queries, the per-frame tick and the hand-over
// of the current frame. A backend reports what happens on its own threads
// through the EngineNotify callback, never while holding its own locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "loom/scene/video_frame.h"
#include "xstd/result.h"

namespace video {

// Engine events, numbered as the player's log prints them.
enum class EngineEvent : std::uint32_t { Error = 5, LoadedMetadata = 10, Ended = 19 };

// (event, first parameter, second parameter); for Error the first is the
// media error code and the second the backend's error number.
using EngineNotify = std::function<void(EngineEvent, std::int64_t, std::int64_t)>;

// Media error codes of an Error event.
inline constexpr std::int64_t kMediaErrNetwork = 2;
inline constexpr std::int64_t kMediaErrDecode = 3;
inline constexpr std::int64_t kMediaErrSrcNotSupported = 4;

// The player's frame target: the two planes the renderer samples.
struct RenderTexture {
  std::shared_ptr<loom::scene::VideoPlane> luma;
  std::shared_ptr<loom::scene::VideoPlane> chroma;
};

class MediaEngine {
 public:
  virtual ~MediaEngine() = default;

  virtual xstd::Result<void> play() = 0;
  virtual xstd::Result<void> pause() = 0;
  virtual xstd::Result<void> set_current_time(double seconds) = 0;
  virtual double current_time() = 0;
  virtual void set_loop(bool loop) = 0;
  virtual xstd::Result<void> set_volume(double volume) = 0;
  virtual void set_muted(bool muted) = 0;
  // 0 while nothing is known; above 0 once the metadata is.
  virtual int ready_state() = 0;
  virtual xstd::Result<std::pair<std::uint32_t, std::uint32_t>> native_video_size() = 0;
  // NaN while unknown, infinite for an endless stream.
  virtual double duration() = 0;
  // Succeeds when the engine holds a frame to hand over.
  virtual xstd::Result<void> on_video_stream_tick() = 0;
  // Makes `target` show the engine's current frame.
  virtual xstd::Result<void> transfer_video_frame(RenderTexture& target) = 0;
};

}  // namespace video
