#include "radicle/components/video_player/video_player.h"

namespace radicle::components::video_player {

namespace {
button::Button control(loom::element::ElementId id, radix_icons::RadixIcon icon) {
  auto b = button::Button::make(std::move(id));
  b.button.size = button::ButtonSize::Size4;
  b.button.radius = theme::RadiusKind::Full;
  b.button.role = theme::ColorRole::Primary;
  b.button.variant = button::ButtonVariant::Solid;
  return std::move(b).icon(icon);
}
}  // namespace

button::Button radicle_video_play_button() {
  return control(loom::element::ElementId::code_location(), radix_icons::RadixIcon::Play);
}

button::Button radicle_video_pause_button() {
  return control(loom::element::ElementId::code_location(), radix_icons::RadixIcon::Pause);
}

}  // namespace radicle::components::video_player
