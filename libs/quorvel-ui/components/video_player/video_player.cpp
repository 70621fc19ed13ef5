/*
 * Draws a video through the kit the Theme selects at layout. The element itself only carries props
 * and an optional renderer; request_layout moves both into a newly made kit player and lays that
 * out as its child, so one VideoPlayer serves a single layout.
 */
#include "quorvel-ui/components/video_player/video_player.h"

#include "loom/app/app.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/video_player/video_player.h"
#include "shadow-ui/components/video_player/video_player.h"
#include "xstd/panic.h"

namespace quorvel_ui::components::video_player {

namespace {

// Both kits' types are reached through the same `player` member, so one template fills either. It
// moves out of `from`, which must not be laid out again.
template <class Kit>
loom::element::AnyElement kit_player(VideoPlayer& from) {
  Kit kit;
  kit.player.props = std::move(from.props);
  kit.player.renderer = std::move(from.renderer);
  return std::move(kit).into_element();
}

}  // namespace

VideoPlayer VideoPlayer::make(loom::element::ElementId id) {
  VideoPlayer v;
  v.props.base.emplace();
  v.props.base->element_id = std::move(id);
  return v;
}

VideoPlayer&& VideoPlayer::src(std::string source) && {
  props.source = std::move(source);
  return std::move(*this);
}

loom::style::StyleRefinement& VideoPlayer::style_mut() {
  if (!props.base) xstd::panic("default option value must be present");
  return *props.base->base_style;
}

loom::element::AnyElement VideoPlayer::into_element() && { return loom::element::make_element(std::move(*this)); }

// The same id for all instances; the caller's own id travels in props.base to the kit's player.
std::optional<loom::element::ElementId> VideoPlayer::id() const { return loom::element::ElementId::name(kComponentName); }

std::pair<loom::element::LayoutId, VideoPlayer::RequestLayoutState> VideoPlayer::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  loom::element::AnyElement kit = shadow_ui_kit(app) ? kit_player<shadow_ui::components::video_player::VideoPlayer>(*this)
                                                     : kit_player<radicle::components::video_player::VideoPlayer>(*this);
  return layout_child(std::move(kit), window, app);
}

}  // namespace quorvel_ui::components::video_player
