/*
 * Makes the player's play and pause buttons in two steps: control sets the shared size, corners,
 * role, variant and icon, and the VideoPlayer functions then run the Radicle button recipe over
 * the result.
 */
#include "radicle/components/video_player/video_player.h"

#include "radicle/components/button/button.h"
#include "radicle/components/icon/icon.h"

namespace radicle::components::video_player {

namespace {

using HeadlessButton = headless::components::button::Button;

HeadlessButton control(loom::element::ElementId id, radix_icons::RadixIcon icon) {
  auto b = HeadlessButton::make(std::move(id));
  b.size = headless::components::button::ButtonSize::Size4;
  b.radius = theme::RadiusKind::Full;
  b.role = theme::ColorRole::Primary;
  b.variant = headless::components::button::ButtonVariant::Solid;
  // Marks the icon as the sole content, for which the button recipe sets no side padding or gap.
  b.icon_only = true;
  b.children.push_back(icon::radicle_icon(icon, button::kIconSide));
  return b;
}

}  // namespace

HeadlessButton radicle_video_play_button() {
  // The location key is taken here and not inside control, where both buttons would get the same
  // one.
  return control(loom::element::ElementId::code_location(), radix_icons::RadixIcon::Play);
}

HeadlessButton radicle_video_pause_button() {
  return control(loom::element::ElementId::code_location(), radix_icons::RadixIcon::Pause);
}

HeadlessButton VideoPlayer::play_button(const theme::Theme& theme) {
  HeadlessButton b = radicle_video_play_button();
  button::radicle_button_styles(b, theme);
  return b;
}

HeadlessButton VideoPlayer::pause_button(const theme::Theme& theme) {
  HeadlessButton b = radicle_video_pause_button();
  button::radicle_button_styles(b, theme);
  return b;
}

}  // namespace radicle::components::video_player
