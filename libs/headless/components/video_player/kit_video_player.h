#pragma once
// KitVideoPlayer: what the styled kits' video players share: the headless
// player they dress, and the rule that only the buttons the owner has not
// given are filled, from the kit's own builders, at each layout (so a kit
// or mode switch shows on the next frame).
//
//   class VideoPlayer : public KitVideoPlayer<VideoPlayer> {
//    public:
//     static constexpr const char* kComponentName = "kit::VideoPlayer";
//     static Button play_button(const theme::Theme&);
//     static Button pause_button(const theme::Theme&);
//   };

#include <optional>
#include <utility>

#include "headless/components/button/button.h"
#include "headless/components/video_player/video_player.h"
#include "loom/app/app.h"
#include "loom/components/delegating_element.h"
#include "theme/theme.h"

namespace headless::components::video_player {

template <class Self>
class KitVideoPlayer : public loom::components::DelegatingElement {
 public:
  VideoPlayer player;

  static Self make(loom::element::ElementId id) {
    Self v;
    v.player = VideoPlayer::make(std::move(id));
    return v;
  }
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(static_cast<Self&>(*this))); }

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(Self::kComponentName); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
    const auto& theme = app.global<theme::Theme>();
    auto& props = player.props;
    if (!props.play_button) props.play_button = Self::play_button(theme);
    if (!props.pause_button) props.pause_button = Self::pause_button(theme);
    return layout_child(std::move(player).into_element(), window, app);
  }
};

}  // namespace headless::components::video_player
