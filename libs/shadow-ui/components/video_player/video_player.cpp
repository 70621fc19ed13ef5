/*
 * Builds the play and pause buttons through one helper, so they differ in id and icon alone. The
 * VideoPlayer's two static methods hand them to the kit's player.
 */
#include "shadow-ui/components/video_player/video_player.h"

#include "headless/components/kit_style.h"
#include "lucide-icons/lucide_icon.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/icon/icon.h"

namespace shadow_ui::components::video_player {

namespace {

using HeadlessButton = headless::components::button::Button;
namespace ks = headless::components::kit_style;

// The caller makes the id, because code_location stands for the place where it is written; made in
// here, both buttons would get the same one.
HeadlessButton control(loom::element::ElementId id, lucide_icons::LucideIcon icon, const theme::Theme& t) {
  auto b = HeadlessButton::make(std::move(id));
  // With the icon-only flag, this size makes the layout a square of 40 px without side padding.
  b.size = headless::components::button::ButtonSize::Size4;
  b.icon_only = true;
  b.children.push_back(icon::lucide_icon(icon, button::kIconSide).into_element());
  // Set on the base style itself, as the layout recipe pushed below brings shape and no colours.
  b.base->base_style->glass_type = loom::style::GlassType::Frosted;
  loom::style::push_modifier(b.base_modifiers, ks::refining_in_place([&](loom::style::StyleRefinement& r) {
                               r = button::shadow_ui_button_layout_style(std::move(r), b, t);
                             }));
  return b;
}

}  // namespace

HeadlessButton shadow_ui_video_play_button(const theme::Theme& t) {
  return control(loom::element::ElementId::code_location(), lucide_icons::LucideIcon::Play, t);
}

HeadlessButton shadow_ui_video_pause_button(const theme::Theme& t) {
  return control(loom::element::ElementId::code_location(), lucide_icons::LucideIcon::Pause, t);
}

HeadlessButton VideoPlayer::play_button(const theme::Theme& theme) { return shadow_ui_video_play_button(theme); }

HeadlessButton VideoPlayer::pause_button(const theme::Theme& theme) { return shadow_ui_video_pause_button(theme); }

}  // namespace shadow_ui::components::video_player
