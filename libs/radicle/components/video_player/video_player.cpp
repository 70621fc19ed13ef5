#include "radicle/components/video_player/video_player.h"

#include "loom/app/app.h"
#include "radicle/components/button/button.h"
#include "radicle/components/icon/icon.h"

namespace radicle::components::video_player {

namespace {

using HeadlessButton = headless::components::button::Button;

constexpr const char* kComponentName = "radicle::components::video_player::video_player::VideoPlayer";

HeadlessButton control(loom::element::ElementId id, radix_icons::RadixIcon icon) {
  auto b = HeadlessButton::make(std::move(id));
  b.size = headless::components::button::ButtonSize::Size4;
  b.radius = theme::RadiusKind::Full;
  b.role = theme::ColorRole::Primary;
  b.variant = headless::components::button::ButtonVariant::Solid;
  b.icon_only = true;
  b.children.push_back(icon::radicle_icon(icon, button::kIconSide));
  return b;
}

}  // namespace

HeadlessButton radicle_video_play_button() {
  return control(loom::element::ElementId::code_location(), radix_icons::RadixIcon::Play);
}

HeadlessButton radicle_video_pause_button() {
  return control(loom::element::ElementId::code_location(), radix_icons::RadixIcon::Pause);
}

VideoPlayer VideoPlayer::make(loom::element::ElementId id) {
  VideoPlayer v;
  v.player = headless::components::video_player::VideoPlayer::make(std::move(id));
  return v;
}

loom::element::AnyElement VideoPlayer::into_element() && { return loom::element::make_element(std::move(*this)); }

std::optional<loom::element::ElementId> VideoPlayer::id() const { return loom::element::ElementId::name(kComponentName); }

std::pair<loom::element::LayoutId, VideoPlayer::RequestLayoutState> VideoPlayer::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const auto& theme = app.global<theme::Theme>();
  auto& props = player.props;
  if (!props.play_button) props.play_button = button::radicle_button_styles(radicle_video_play_button(), theme);
  if (!props.pause_button) props.pause_button = button::radicle_button_styles(radicle_video_pause_button(), theme);
  return layout_child(std::move(player).into_element(), window, app);
}

}  // namespace radicle::components::video_player
