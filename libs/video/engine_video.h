#pragma once
// EngineVideo: the loom::platform::VideoPlayback of this platform over a MediaEngine. It
// keeps the playback state machine (stopped, playing, paused), the
// colour-matrix rule, the metadata step that makes the render planes once,
// and the frame-transfer rules; the engine's events reach the same shared
// state from the engine's thread, under its one mutex.

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "loom/platform/video_playback.h"
#include "video/media_engine.h"

namespace video {

// Shared between the player (main thread) and the engine's notify callback;
// one mutex guards every field.
struct SharedPlaybackState {
  std::mutex mutex;
  std::optional<double> duration;
  std::optional<std::pair<double, double>> video_size;
  std::optional<RenderTexture> render_texture;
  float volume { 1.0f };
  std::uint32_t frame_width { 0 };
  std::uint32_t frame_height { 0 };
  bool loop { false };
  bool muted { false };
  std::uint8_t color_matrix_type { 1 };
  bool frame_ready { false };
  loom::platform::PlaybackState state { loom::platform::PlaybackState::Stopped };
  bool failed { false };
};

// The engine's callback: logs every event; an error or the end stops.
EngineNotify make_engine_notify(std::shared_ptr<SharedPlaybackState> state);

class EngineVideo final : public loom::platform::VideoPlayback {
 public:
  EngineVideo(std::shared_ptr<SharedPlaybackState> state, std::unique_ptr<MediaEngine> engine);
  ~EngineVideo() override;
  EngineVideo(const EngineVideo&) = delete;
  EngineVideo& operator=(const EngineVideo&) = delete;

  void play() override;
  void pause() override;
  void stop() override;
  void seek(double seconds) override;
  void set_loop(bool loop) override;
  bool is_looping() const override;
  void set_volume(float volume) override;
  float volume() const override;
  void set_muted(bool muted) override;
  bool is_muted() const override;
  loom::platform::PlaybackState playback_state() const override;
  bool is_playing() const override;
  std::optional<std::pair<double, double>> video_size() override;
  std::optional<double> duration() override;
  double current_time() override;
  std::optional<loom::platform::VideoFrame> transfer_frame() override;
  bool has_failed() const override;

 private:
  enum class Metadata { Ready, NotReady };
  // Makes the render planes once the engine knows the video.
  xstd::Result<Metadata> ensure_render_texture();
  MediaEngine& engine() const;

  std::shared_ptr<SharedPlaybackState> m_state;
  std::unique_ptr<MediaEngine> m_engine;
};

}  // namespace video
