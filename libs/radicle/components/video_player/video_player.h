#pragma once
// The play and pause buttons of the "Radicle" video player: Solid Primary
// size-4 buttons with full corners and the radix icon as their only child,
// so they are drawn as 40 px circles. The player shows one or the other.

#include "radicle/components/button/button.h"

namespace radicle::components::video_player {

// Each keyed by its place in this file, so the two keep their own states.
button::Button radicle_video_play_button();
button::Button radicle_video_pause_button();

}  // namespace radicle::components::video_player
