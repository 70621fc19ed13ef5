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
#include "headless/components/video_player/kit_video_player.h"
#include "theme/theme.h"

namespace shadow_ui::components::video_player {

class VideoPlayer : public headless::components::video_player::KitVideoPlayer<VideoPlayer> {
 public:
  static constexpr const char* kComponentName = "shadow_ui::components::video_player::video_player::VideoPlayer";
  // The dressed buttons the player takes when it has none of its own.
  static headless::components::button::Button play_button(const theme::Theme& theme);
  static headless::components::button::Button pause_button(const theme::Theme& theme);
};

// The two buttons, dressed, each keyed by its place in this file, so the
// two keep their own states.
headless::components::button::Button shadow_ui_video_play_button(const theme::Theme& theme);
headless::components::button::Button shadow_ui_video_pause_button(const theme::Theme& theme);

}  // namespace shadow_ui::components::video_player
