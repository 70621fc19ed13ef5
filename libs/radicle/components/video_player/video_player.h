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
#include "headless/components/video_player/kit_video_player.h"
#include "theme/theme.h"

namespace radicle::components::video_player {

class VideoPlayer : public headless::components::video_player::KitVideoPlayer<VideoPlayer> {
 public:
  static constexpr const char* kComponentName = "radicle::components::video_player::video_player::VideoPlayer";
  // The dressed buttons the player takes when it has none of its own.
  static headless::components::button::Button play_button(const theme::Theme& theme);
  static headless::components::button::Button pause_button(const theme::Theme& theme);
};

// The two buttons before the recipe, each keyed by its place in this
// file, so the two keep their own states.
headless::components::button::Button radicle_video_play_button();
headless::components::button::Button radicle_video_pause_button();

}  // namespace radicle::components::video_player
