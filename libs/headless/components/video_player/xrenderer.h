#pragma once
// VideoPlayerRenderer: the state behind one video player. It owns the
// platform player of the current source and the controls' state, draws the
// box (the video surface, or the slash-pattern placeholder without a
// player), the play or pause button over it, and toggles playback. The
// controls show on every mouse move over the box and hide 2 s after the
// last one while the video plays.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "headless/components/button/button.h"
#include "loom/components/interactivity.h"
#include "loom/entity/any_entity.h"
#include "loom/executor/executor.h"
#include "xstd/result.h"

namespace loom::platform {
class VideoPlayback;
}

namespace loom::app {
class App;
template <class T>
class Context;
}  // namespace loom::app

namespace headless::components::video_player {

struct VideoPlayerProps {
  std::optional<loom::components::Interactivity> base;
  // Shown while the video is not playing, and while it plays.
  std::optional<button::Button> play_button;
  std::optional<button::Button> pause_button;
  // A URL or a file path.
  std::optional<std::string> source;
};

class VideoPlayerRenderer {
 public:
  VideoPlayerRenderer() = default;
  VideoPlayerRenderer(VideoPlayerRenderer&&) noexcept = default;
  VideoPlayerRenderer& operator=(VideoPlayerRenderer&&) noexcept = default;
  // Pauses the player it still holds.
  ~VideoPlayerRenderer();

  VideoPlayerProps props;
  std::optional<std::string> current_source;
  std::shared_ptr<loom::platform::VideoPlayback> player;
  bool is_playing { false };
  bool controls_visible { false };
  std::optional<loom::executor::Task<void>> hide_task;
  loom::entity::WeakEntity<VideoPlayerRenderer> self;

  // Replaces the player when the source changed; opens a new source.
  void apply_source(loom::app::App& app);
  void toggle_playback();
  void show_controls(loom::app::Context<VideoPlayerRenderer>& cx);
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// Opens a source the way the player does: normalised, then through the
// platform's video playback.
xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> open_source(std::string_view source, loom::app::App& app);

}  // namespace headless::components::video_player
