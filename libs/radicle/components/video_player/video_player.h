#pragma once
// The "Radicle" video player: the headless player with its play and pause
// buttons dressed by the button recipe: Solid Primary size-4 buttons with
// full corners and the radix icon as their only child, drawn as 40 px
// circles. The player shows one or the other.
//
//   auto v = radicle::components::video_player::VideoPlayer::make(ElementId::name("clip"));
//   v.player.props.source = "https://example.org/a.mp4";
//   parent.child(std::move(v).into_element());

#include <optional>

#include "headless/components/button/button.h"
#include "headless/components/video_player/video_player.h"
#include "loom/components/delegating_element.h"

namespace radicle::components::video_player {

class VideoPlayer : public loom::components::DelegatingElement {
 public:
  headless::components::video_player::VideoPlayer player;

  static VideoPlayer make(loom::element::ElementId id);
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  // Dresses the buttons the player has not been given.
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

// The two buttons before the recipe, each keyed by its place in this
// file, so the two keep their own states.
headless::components::button::Button radicle_video_play_button();
headless::components::button::Button radicle_video_pause_button();

}  // namespace radicle::components::video_player
