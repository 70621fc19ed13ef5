#pragma once
// VideoPlayback: a video player of the platform, as the video player
// component drives it (play, pause, stop, seek, loop, volume, mute, state
// queries, size and duration, and the per-frame transfer). Platform's
// open_video makes one. Every operation runs on the main thread; decoding
// happens elsewhere.
//
//   auto player = TRY(app.platform().open_video("file:///tmp/clip.mp4"));
//   player->play();
//   if (auto frame = player->transfer_frame()) paint(*frame);

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "loom/scene/video_frame.h"

namespace loom::platform {

enum class PlaybackState : std::uint8_t { Stopped = 0, Playing = 1, Paused = 2 };

// The debug form the logs print: "Stopped", "Playing", "Paused".
std::string_view playback_state_name(PlaybackState state);

// 1 (BT.709) when the video is at least 1280 wide or 720 high, else 0
// (BT.601); the surface pipeline converts with that matrix.
constexpr std::uint8_t color_matrix_type(std::uint32_t width, std::uint32_t height) {
  return width >= 1280 || height >= 720 ? 1 : 0;
}

// One frame as the renderer samples it: the luma and chroma planes (shared
// with the player), the frame's pixel size and its colour-matrix type.
struct VideoFrame {
  std::shared_ptr<const scene::VideoPlane> luma;
  std::shared_ptr<const scene::VideoPlane> chroma;
  std::uint32_t width { 0 };
  std::uint32_t height { 0 };
  std::uint8_t color_matrix_type { 1 };
};

class VideoPlayback {
 public:
  virtual ~VideoPlayback() = default;

  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void seek(double seconds) = 0;
  virtual void set_loop(bool loop) = 0;
  virtual bool is_looping() const = 0;
  virtual void set_volume(float volume) = 0;
  virtual float volume() const = 0;
  virtual void set_muted(bool muted) = 0;
  virtual bool is_muted() const = 0;
  virtual PlaybackState playback_state() const = 0;
  virtual bool is_playing() const = 0;
  // Known once the media's metadata has arrived.
  virtual std::optional<std::pair<double, double>> video_size() = 0;
  // None while unknown, and for an endless stream.
  virtual std::optional<double> duration() = 0;
  virtual double current_time() = 0;
  // The newest frame; the last one shown when nothing new came; none before
  // the first frame of a stopped video.
  virtual std::optional<VideoFrame> transfer_frame() = 0;
  // True once the source failed to load or decode (the error was logged).
  virtual bool has_failed() const = 0;
};

}  // namespace loom::platform
