#include "shadow-ui/components/video_player/video_player.h"

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "lucide-icons/lucide_icon.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/icon/icon.h"

namespace shadow_ui::components::video_player {

namespace {

using HeadlessButton = headless::components::button::Button;
namespace ks = headless::components::kit_style;

constexpr const char* kComponentName = "shadow_ui::components::video_player::video_player::VideoPlayer";

HeadlessButton control(loom::element::ElementId id, lucide_icons::LucideIcon icon, const theme::Theme& t) {
  auto b = HeadlessButton::make(std::move(id));
  b.size = headless::components::button::ButtonSize::Size4;
  b.icon_only = true;
  b.children.push_back(icon::lucide_icon(icon, button::kIconSide).into_element());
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
  if (!props.play_button) props.play_button = shadow_ui_video_play_button(theme);
  if (!props.pause_button) props.pause_button = shadow_ui_video_pause_button(theme);
  return layout_child(std::move(player).into_element(), window, app);
}

}  // namespace shadow_ui::components::video_player
