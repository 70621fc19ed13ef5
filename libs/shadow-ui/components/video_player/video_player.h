#pragma once
// The "Shadow UI" video player: the headless player with its play and
// pause buttons as icon-only 40 px squares of frosted glass: the button
// layout recipe only (corners, smoothing, centring), no colours. The
// player shows one or the other.
//
//   auto v = shadow_ui::components::video_player::VideoPlayer::make(ElementId::name("clip"));
//   v.player.props.source = "https://example.org/a.mp4";
//   parent.child(std::move(v).into_element());

#include <optional>

#include "headless/components/button/button.h"
#include "headless/components/video_player/video_player.h"
#include "loom/components/delegating_element.h"
#include "theme/theme.h"

namespace shadow_ui::components::video_player {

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

// The two buttons, dressed, each keyed by its place in this file, so the
// two keep their own states.
headless::components::button::Button shadow_ui_video_play_button(const theme::Theme& theme);
headless::components::button::Button shadow_ui_video_pause_button(const theme::Theme& theme);

}  // namespace shadow_ui::components::video_player
