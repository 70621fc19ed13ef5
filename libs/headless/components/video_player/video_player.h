#pragma once
// VideoPlayer: a video from a URL or a file path inside a box, with a
// centred play or pause button over it. The element moves its settings into
// a VideoPlayerRenderer at every layout (kept in element state under
// "renderer", or given by the owner), which opens the source when it
// changes and draws the box. Opening loads the video without playing it;
// the play button starts it.
//
//   auto v = VideoPlayer::make(ElementId::name("clip"));
//   v.props.source = "https://example.org/a.mp4";
//   v.props.play_button = play; v.props.pause_button = pause;
//   parent.child(std::move(v).into_element());

#include <optional>

#include "headless/components/video_player/xrenderer.h"
#include "loom/components/delegating_element.h"
#include "loom/element/drawable.h"

namespace headless::components::video_player {

class VideoPlayer : public loom::components::DelegatingElement {
 public:
  VideoPlayerProps props;
  std::optional<loom::entity::Entity<VideoPlayerRenderer>> renderer;

  static VideoPlayer make(loom::element::ElementId id);
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

// A renderer the owner keeps (instead of element state).
loom::entity::Entity<VideoPlayerRenderer> new_video_player_renderer(loom::app::App& app);

}  // namespace headless::components::video_player
